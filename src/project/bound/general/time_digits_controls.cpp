#include "binding/base/data_consumer.h"
#include "binding/provider/storage/storage.h"
#include "binding/renderer/renderer.h"
#include "project/common.h"

namespace project {

/// Shows a total of seconds as hh:mm digits, with started seconds and minutes counted whole: 3599 s shows 00:60. The
/// total starts at the input time and follows other writers while it stays between 0 and that time.
class DCTimeHourMinute : public WithSourceType<DataControl, Int64> {
  REFLECTED(DCTimeHourMinute);

 private:
  /// In milliseconds.
  Input<Int64> dataProvider;
  Weak<DPStorageForInt64> totalTimeStorage;
  Weak<DPStorageForInt64> minuteUnitsDigitStorage;
  Weak<DPStorageForInt64> minuteTensDigitStorage;
  Weak<DPStorageForInt64> hourUnitsDigitStorage;
  Weak<DPStorageForInt64> hourTensDigitStorage;

  static int64_t CeilDiv(int64_t value, int64_t by) { return value / by + (value % by > 0 ? 1 : 0); }
  int64_t Limit() const { return CeilDiv(std::max<int64_t>(*dataProvider, 0), 1000); }

  void Initialize() override {
    Watch(dataProvider, totalTimeStorage);
    totalTimeStorage->SetValue(Limit());
  }

  void OnEachValueChange(const ValueChange&) override {
    const int64_t total = Cast<Int64>(totalTimeStorage->Value())->Value();
    if (total < 0 || total > Limit()) return;
    const int64_t hourTens = total / 36000;
    const int64_t minutes = CeilDiv(total % 3600, 60);
    const int64_t minuteTens = minutes / 10;
    hourTensDigitStorage->SetValue(hourTens);
    hourUnitsDigitStorage->SetValue(total / 3600 - hourTens * 10);
    minuteTensDigitStorage->SetValue(minuteTens);
    minuteUnitsDigitStorage->SetValue(minutes - minuteTens * 10);
  }
};

DESCRIBE(DCTimeHourMinute, "Project.Tarnwick.DataControl")
    .Menu(" 数据控制器/时间展示-时分模式显示总时间")
    .Relied(FIELD(dataProvider), "时间数据提供器")
    .Relied(FIELD(totalTimeStorage), "总时间暂存器")
    .Relied(FIELD(minuteUnitsDigitStorage), "分钟个位暂存器")
    .Relied(FIELD(minuteTensDigitStorage), "分钟十位暂存器")
    .Relied(FIELD(hourUnitsDigitStorage), "时钟个位暂存器")
    .Relied(FIELD(hourTensDigitStorage), "时钟十位暂存器");

}  // namespace project
