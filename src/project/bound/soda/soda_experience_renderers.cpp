// The soda experience that the player just gained.
#include "binding/base/data_consumer.h"
#include "binding/provider/storage/storage.h"
#include "binding/renderer/renderer.h"
#include "engine/frame/frame.h"
#include "project/common.h"

namespace project {

/// Shows how much soda experience was just gained, until `vanishTime` seconds pass without a further gain.
class DRSodaExpObtain : public SourceRenderer<Int64> {
  REFLECTED(DRSodaExpObtain);

 public:
  Input<Int64> dataProvider;
  Weak<DPStorageForInt64> expChangeStorage;
  Weak<DPStorageForBool> showStatusStorage;
  /// In seconds.
  float vanishTime = 0;

 protected:
  void Initialize() override { Watch(dataProvider); }
  void Execute() override {}
  void OnEachValueChange(const ValueChange& change) override {
    if (!change.value.Is<int64_t>() || !change.oldValue.Is<int64_t>()) return;
    if (const Ptr<DPStorageForInt64> gain = expChangeStorage) {
      gain->SetValue(change.value.int64Value() - change.oldValue.int64Value());
    }
    if (const Ptr<DPStorageForBool> show = showStatusStorage) show->SetValue(true);
    m_TimeCounter = 0;
  }
  void OnUpdate() override {
    if (m_TimeCounter > vanishTime) {
      if (const Ptr<DPStorageForBool> show = showStatusStorage) show->SetValue(false);
    } else {
      m_TimeCounter += Frame::Delta();
    }
  }

 private:
  /// Seconds since the last gain.
  float m_TimeCounter = 0;
};

DESCRIBE(DRSodaExpObtain, "Project.Tarnwick.DataRenderer")
    .Relied(FIELD(dataProvider), "汽水经验")
    .Field(FIELD(expChangeStorage), "经验变化暂存器")
    .Field(FIELD(showStatusStorage), "显示状态暂存器")
    .Field(FIELD(vanishTime), "消失时间");

}  // namespace project
