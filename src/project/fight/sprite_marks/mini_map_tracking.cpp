/*
 * Follows one tracked sprite for the minimap. Start launches a routine that waits for the target,
 * then Follow registers the tracker and subscribes to movement, filter and render events. Those
 * events lead to Measure, which updates the offset, or Reopen, which updates the open state, and
 * both setters stay silent when nothing changed. Stop undoes whatever stage was reached.
 */
#include "project/fight/sprite_marks/mini_map_tracking.h"

#include "orvanta/utility/routine_utility.h"
#include "project/fight/sprite/sprite_base.h"
#include "project/scene/scene_manager.h"

namespace project {

Ptr<SpriteBase> MiniMapTracking::Player() {
  const Ptr<SceneManager> scenes = SceneManager::Instance();
  return scenes ? As<SpriteBase>(scenes->GetPlayer()) : nullptr;
}

void MiniMapTracking::SetTrackerVector(Vec3 vector) {
  // Compared with the last vector that was told, so small steps add up until they count.
  if ((vector - m_TrackerVector).LengthSquared() < 1e-10f) return;
  m_TrackerVector = vector;
  OnPositionChanged(m_Tracker, vector);
}

void MiniMapTracking::SetIsOpen(bool open) {
  if (open == m_IsOpen) return;
  m_IsOpen = open;
  OnOpenStateChanged(m_Tracker, open);
}

void MiniMapTracking::Start(Ptr<IMiniMapTracker> tracker, Measured measured) {
  // Set before the routine starts, because Follow and all handlers read the tracker from here.
  m_Tracker = tracker;
  m_Measured = measured;
  m_TrackerRoutine = RoutineUtility::StartRoutine(tracker->TrackerComponent(), WaitForPlayer(tracker, this));
}

// The routine ends with the component, and the helper lives as long as the component.
Routine MiniMapTracking::WaitForPlayer(Weak<IMiniMapTracker> tracker, MiniMapTracking* self) {
  while (tracker && !tracker->TargetSprite()) co_await Wait::NextFrame();
  if (!tracker) co_return;
  // Forgotten before following, so Stop does not try to stop a routine that has done its work.
  self->m_TrackerRoutine = {};
  self->Follow();
}

void MiniMapTracking::Follow() {
  const Ptr<IMiniMapTracker> tracker = m_Tracker;
  // Registering fires OnMiniMapTrackerAdded at once; measuring first lets its handlers read a
  // current offset and state.
  if (m_Measured == Measured::BeforeRegistering) {
    Measure();
    Reopen(MiniMapTrackerManager::SortType());
  }
  MiniMapTrackerManager::RegisterTracker(tracker);
  const Ptr<Component> owner = tracker->TrackerComponent();
  // The subscriptions are kept in the list, so that Stop can end them all by clearing it.
  m_Subscriptions.push_back(SpriteBase::OnSpritePositionChange.Subscribe(
      owner, [this](Ptr<SpriteBase> sprite, Vec3 position) { OnTrackerChange(sprite, position); }));
  m_Subscriptions.push_back(MiniMapTrackerManager::OnMiniMapSortTypeChanged.Subscribe(
      owner, [this](int64_t sortType) { OnSortTypeChange(sortType); }));
  if (const Ptr<SpriteBase> own = tracker->SelfSprite()) {
    m_Subscriptions.push_back(own->OnRenderStateChange.Subscribe(
        owner, [this](Ptr<SpriteBase> sprite, bool shown) { OnSpriteRenderStateChange(sprite, shown); }));
  }
  if (m_Measured == Measured::AfterRegistering) {
    Measure();
    Reopen(MiniMapTrackerManager::SortType());
  }
}

void MiniMapTracking::OnTrackerChange(Ptr<SpriteBase> sprite, Vec3 position) {
  const Ptr<IMiniMapTracker> self = m_Tracker;
  if (!self || !self->InCurrentScene()) return;
  // The event is static and reports other sprites too, so unrelated ones are filtered out.
  if (Same(sprite, self->TargetSprite()) || Same(sprite, self->SelfSprite())) Measure();
}

void MiniMapTracking::OnSortTypeChange(int64_t sortType) { Reopen(sortType); }

void MiniMapTracking::OnSpriteRenderStateChange(Ptr<SpriteBase> sprite, bool shown) {
  Reopen(MiniMapTrackerManager::SortType());
}

void MiniMapTracking::Measure() {
  const Ptr<IMiniMapTracker> tracker = m_Tracker;
  const Ptr<SpriteBase> own = tracker ? tracker->SelfSprite() : nullptr;
  const Ptr<SpriteBase> player = tracker ? tracker->TargetSprite() : nullptr;
  // Points from the player to the sprite: (5, 2, 0) minus (2, 6, 0) gives (3, -4, 0).
  if (own && player) SetTrackerVector(own->Position() - player->Position());
}

void MiniMapTracking::Reopen(int64_t sortType) {
  const Ptr<IMiniMapTracker> tracker = m_Tracker;
  const Ptr<SpriteBase> own = tracker ? tracker->SelfSprite() : nullptr;
  if (!tracker) return;
  // A tracker without a sprite counts as not rendered and is closed.
  SetIsOpen(MiniMapTrackerManager::OpenRule(own && own->RenderState(), tracker->MapType(), sortType));
}

void MiniMapTracking::Stop() {
  // Does nothing when the wait was still running, as the tracker was not registered yet.
  MiniMapTrackerManager::UnregisterTracker(m_Tracker);
  m_Subscriptions.clear();
  RoutineUtility::StopRoutine(m_TrackerRoutine);
}

}  // namespace project
