/*
 * Plays a three-phase icon effect driven by elapsed milliseconds. Execute reads the tids, lays one
 * pooled icon per tid at the start and computes its place in the fan; OnUpdate then moves the
 * effect through pop, fly and scale. One flag marks the running phase, and the phases share a
 * single start time that is reset at each change. The state storage is pulsed when the scale phase
 * ends, or straight away for an empty list. Disabling the renderer cancels a running effect and
 * returns its icons to the pool.
 */
#include "project/bound/resource/resource_obtain_animation.h"

#include <numbers>

#include "forms/asset/sprite_loading.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/data_structure/list.h"
#include "orvanta/time/time.h"
#include "rules/table/resource.schema.h"

namespace project {

DESCRIBE(DRResourceObtainAnimation, "Project.Tarnwick.DataRenderer")
    .Relied(FIELD(dataProvider))
    .Field(FIELD(startRect))
    .Field(FIELD(targetRect))
    .Field(FIELD(itemAngle))
    .Field(FIELD(radius))
    .Field(FIELD(itemSize))
    .Field(FIELD(popTime))
    .Field(FIELD(flyTime))
    .Field(FIELD(scaleTime))
    .Field(FIELD(targetScale))
    .Field(FIELD(stateStorage));

void DRResourceObtainAnimation::Initialize() {
  if (targetRect) targetRect->Owner()->SetActive(false);
}

void DRResourceObtainAnimation::ReInitializing(Ptr<DataProvider> sourceProvider) {
  AgainAfter([&] { DataRenderer::ReInitializing(sourceProvider); });
}

void DRResourceObtainAnimation::ReDoInitializeFrom(Ptr<DataProvider> sourceProvider) {
  AgainAfter([&] { DataRenderer::ReDoInitializeFrom(sourceProvider); });
}

void DRResourceObtainAnimation::AgainAfter(const std::function<void()>& step) {
  const uint64_t executed = m_Executions;
  step();
  // While listening, the step has already initialised and executed it: a second round would hide the target of the
  // effect it just started, or pulse the storage twice.
  if (m_Executions != executed) return;
  Initialize();
  Execute();
}

void DRResourceObtainAnimation::Execute() {
  // Counted before the early returns, so AgainAfter also sees an execution that found no provider
  // or no value.
  ++m_Executions;
  if (!dataProvider) return;
  const Ptr<Object> value = ProvidedValue(dataProvider);
  if (!value) return dataProvider->RegisterDoInitialize(this);
  m_ResourceTidList.clear();
  for (const Ref<Object>& element : *Cast<ICollectionList>(value))
    m_ResourceTidList.push_back(Cast<Int64>(element)->Value());
  // A new obtain during a running effect is not shown.
  if (m_PopEffectRunning || m_FlyEffectRunning || m_ScaleEffectRunning) return;
  if (m_ResourceTidList.empty()) return PulseState();
  if (!startRect || !targetRect) return;

  const auto n = static_cast<int64_t>(m_ResourceTidList.size());
  for (int64_t i = 0; i < n; ++i) {
    const Ptr<RectTransform> icon = RectTransform::Of(GetFlyItem(m_ResourceTidList[static_cast<size_t>(i)]));
    icon->SetAnchors(startRect->AnchorMin(), startRect->AnchorMax());
    icon->SetAnchoredPosition(startRect->AnchoredPosition());
    icon->SetSizeDelta(itemSize);
    // The same place, now measured from the target's anchors.
    const Vec3 local = icon->LocalPosition();
    // New anchors change what an anchored position means, so the local position is written back
    // after them. From here on the icon and targetRect are measured alike, and OnUpdate can
    // interpolate between their anchored positions.
    icon->SetAnchors(targetRect->AnchorMin(), targetRect->AnchorMax());
    icon->SetLocalPosition(local);
    m_StartPositionRelatedToTarget = icon->AnchoredPosition();
    icon->Owner()->SetActive(true);
    // Centred on straight up, index 0 at the smallest angle.
    const double degrees = static_cast<double>(itemAngle) * static_cast<double>(i) +
                           (180 - static_cast<double>(itemAngle) * static_cast<double>(n - 1)) * 0.5;
    // With three icons and an itemAngle of 30, the first lies at (180 - 60) * 0.5 = 60 degrees and
    // the others at 90 and 120; a single icon lies at 90.
    const double angle = degrees * (std::numbers::pi / 180);
    const Vec2 start = m_StartPositionRelatedToTarget;
    m_ItemFanPositionMap.push_back({icon,
                                    {static_cast<float>(start.x + radius * std::cos(angle)),
                                     static_cast<float>(start.y + radius * std::sin(angle))}});
  }
  m_EffectStartTime = Time::NowMillisecond();
  targetRect->Owner()->SetActive(true);
  m_PopEffectRunning = true;
}

// One branch runs per update, so even a phase without a duration takes an update: with all three
// times at 0 the effect ends in the third.
void DRResourceObtainAnimation::OnUpdate() {
  if (m_ScaleEffectRunning) {
    const float t = Progress(scaleTime);
    if (t >= 1) {
      // The flag falls and the target hides before the pulse, so an Execute reached through the
      // storage could start a new effect without having its target hidden afterwards.
      m_ScaleEffectRunning = false;
      if (targetRect) targetRect->Owner()->SetActive(false);
      PulseState();
    } else if (targetRect) {
      // At t = 0.2 Pop gives 0.5, halfway to targetScale; from 0.8 on the scale is 1 again.
      targetRect->SetLocalScale(Lerp(Vec3{1, 1, 1}, targetScale, Clamp01(Pop(t))));
    }
  } else if (m_FlyEffectRunning) {
    const float t = Progress(flyTime);
    if (t >= 1) {
      for (const FanPosition& fan : m_ItemFanPositionMap)
        if (fan.item) ReclaimFlyItem(fan.item->Owner());
      m_ItemFanPositionMap.clear();
      m_FlyEffectRunning = false;
      m_EffectStartTime = Time::NowMillisecond();
      m_ScaleEffectRunning = true;
    } else if (targetRect) {
      const float e = Clamp01(EaseOut(t));
      // Read at each update, so the icons follow a target that moves during the flight.
      const Vec2 target = targetRect->AnchoredPosition();
      for (const FanPosition& fan : m_ItemFanPositionMap)
        if (fan.item) fan.item->SetAnchoredPosition(Lerp(fan.position, target, e));
    }
  } else if (m_PopEffectRunning) {
    const float t = Progress(popTime);
    if (t >= 1) {
      m_EffectStartTime = Time::NowMillisecond();
      m_PopEffectRunning = false;
      m_FlyEffectRunning = true;
    } else {
      const float e = Clamp01(EaseOut(t));
      for (const FanPosition& fan : m_ItemFanPositionMap)
        if (fan.item) fan.item->SetAnchoredPosition(Lerp(m_StartPositionRelatedToTarget, fan.position, e));
    }
  }
}

void DRResourceObtainAnimation::OnDisabled() {
  DataRenderer::OnDisabled();
  for (const FanPosition& fan : m_ItemFanPositionMap)
    if (fan.item) ReclaimFlyItem(fan.item->Owner());
  m_ItemFanPositionMap.clear();
  // Without this reset, the next Execute would return early as if an effect were still running.
  m_PopEffectRunning = m_FlyEffectRunning = m_ScaleEffectRunning = false;
}

float DRResourceObtainAnimation::Progress(float duration) const {
  if (duration <= 0) return 1;  // a phase without a duration is over at once
  // Subtracted as integers first: a float would lose milliseconds of a large timestamp.
  return static_cast<float>(Time::NowMillisecond() - m_EffectStartTime) / duration;
}

void DRResourceObtainAnimation::PulseState() {
  if (!stateStorage) return;
  // A storage still true from the last pulse must drop to false for the new true to be a change.
  stateStorage->SetValue(false);
  stateStorage->SetValue(true);
}

Ptr<SceneObject> DRResourceObtainAnimation::GetFlyItem(int64_t resourceTid) {
  Ptr<SceneObject> item;
  // The pool holds weak references; icons destroyed meanwhile are dropped here until a living one
  // turns up.
  while (!item && !m_ItemPool.empty()) {
    item = m_ItemPool.back();
    m_ItemPool.pop_back();
  }
  if (!item) {
    item = SceneObject::Create("Item");
    item->SetActive(false);
    item->FindOrAddComponent<RectTransform>();
    item->AddComponent<Image>();
    item->SetParent(Owner(), Keep::LocalPose);
  }
  const auto row = table::ResourceTable::Get(resourceTid);
  const Ref<Sprite> sprite = row ? LoadSprite(row->icon) : nullptr;
  const Ptr<Image> image = item->FindComponent<Image>();
  image->SetSprite(sprite);
  // A tid without a row or sprite keeps its place in the fan but draws nothing.
  image->SetEnabled(static_cast<bool>(sprite));
  return item;
}

void DRResourceObtainAnimation::ReclaimFlyItem(Ptr<SceneObject> item) {
  m_ItemPool.push_back(item);
  item->SetActive(false);
}

}  // namespace project
