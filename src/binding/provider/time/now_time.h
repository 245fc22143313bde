#pragma once

#include "binding/base/data_provider_of.h"
#include "binding/common.h"

namespace binding {

/// The device's clock, or that corrected to the server's.
enum class TimeType : int32_t { Local, Server };
/// How often a time is brought up to date, besides when its data changes.
enum class FlushType : int32_t { None, Frame, Second };

/// In milliseconds. Both throw for what is no enumerator.
int64_t ReadClock(TimeType timeType);
uint32_t FlushInterval(FlushType flushType);

/// A ComputedProvider whose value moves with the time.
template <class T, class Base = DataProvider>
class ClockedProvider : public ComputedProvider<T, Base> {
  REFLECTED(ClockedProvider);
  static void Describe(DescriptionOf<Self> type) {
    type.Field(FIELD(timeType), "时间类型").Field(FIELD(flushType), "时间刷新方式");
  }

 public:
  TimeType timeType = TimeType::Server;
  FlushType flushType = FlushType::None;

 protected:
  int64_t Now() const { return ReadClock(timeType); }

  /// For Subscribe.
  void StartClock(ProfilerTag tag) {
    if (flushType != FlushType::None) this->StartTimer(0, FlushInterval(flushType), 0, &Self::Refresh, tag);
  }
};

class DPNowTime : public ClockedProvider<Int64> {
  REFLECTED(DPNowTime);

 public:
  using TimeType = binding::TimeType;
  using FlushType = binding::FlushType;

 private:
  void Subscribe() override { StartClock("DPNowTime.OnTimer"); }
  int64_t Compute() override { return Now(); }
};

}  // namespace binding
