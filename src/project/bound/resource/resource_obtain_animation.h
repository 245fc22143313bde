// The effect of obtained resources on a screen.
#pragma once

#include "binding/base/data_consumer.h"
#include "binding/provider/storage/storage.h"
#include "display/ui/graphics/image.h"
#include "display/ui/rect_transform.h"
#include "project/common.h"

namespace project {

/// One icon a resource pops out of the start into a fan, the icons fly together to the target, and the target pulses
/// once and hides; then the storage is pulsed. Icons are pooled, so that an effect after the first allocates nothing.
class DRResourceObtainAnimation : public DataRenderer {
  REFLECTED(DRResourceObtainAnimation);

 public:
  /// 1 − (1 − x)².
  static float EaseOut(float x) { return 1 - (1 - x) * (1 - x); }
  /// Up from 0 to 1 over the first 40 %, down to 0 at 80 %, then 0.
  static float Pop(float x) { return x <= 0.4f ? x / 0.4f : std::max(0.8f - x, 0.0f) / 0.4f; }

  /// A list of Int64 resource tids, in display order.
  Weak<DataProvider> dataProvider;
  Weak<RectTransform> startRect;
  /// Shown only during an effect; it is what pulses.
  Weak<RectTransform> targetRect;
  /// Degrees between neighbours of the fan.
  float itemAngle = 0;
  /// From the start to the fan, in UI units.
  float radius = 0;
  Vec2 itemSize;
  // Milliseconds. None ends its phase at once.
  float popTime = 0;
  float flyTime = 0;
  float scaleTime = 0;
  /// Unset, the pulse shrinks the target to nothing at its top.
  Vec3 targetScale;
  Weak<DPStorageForBool> stateStorage;

  Ptr<SceneObject> GetFlyItem(int64_t resourceTid);
  void ReclaimFlyItem(Ptr<SceneObject> item);

 private:
  struct FanPosition {
    Weak<RectTransform> item;
    Vec2 position;
  };

  void Initialize() override;
  void ReInitializing(Ptr<DataProvider> sourceProvider) override;
  void ReDoInitializeFrom(Ptr<DataProvider> sourceProvider) override;
  void Execute() override;
  void OnUpdate() override;
  void OnDisabled() override;
  void Dispose() override { m_ResourceTidList.clear(); }

  /// Runs the binding layer's `step`, then Initialize and Execute unless the step executed already.
  void AgainAfter(const std::function<void()>& step);
  /// Where the phase is, from 0 to 1; past 1 once its time is up.
  float Progress(float duration) const;
  void PulseState();

  std::vector<Weak<SceneObject>> m_ItemPool;
  std::vector<int64_t> m_ResourceTidList;
  std::vector<FanPosition> m_ItemFanPositionMap;
  Vec2 m_StartPositionRelatedToTarget;
  bool m_PopEffectRunning = false;
  bool m_FlyEffectRunning = false;
  bool m_ScaleEffectRunning = false;
  int64_t m_EffectStartTime = 0;
  /// Counts the executions, so that a re-initialisation that executed by itself is not executed twice.
  uint64_t m_Executions = 0;
};

}  // namespace project
