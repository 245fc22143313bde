/*
 * Keeps the process-wide set of minimap trackers and the minimap's filter, and announces changes
 * through static events. Registering and unregistering speak up only when the set really changes,
 * while Reset returns both set and filter to their starting state.
 */
#include "project/fight/sprite_marks/mini_map_tracker.h"

#include "base/system/fresh_start.h"
#include "engine/scene/scene.h"
#include "project/fight/sprite/sprite_scene.h"
#include "rules/table/settings.schema.h"

namespace project {

int64_t MiniMapTrackerManager::s_SortType = MiniMapInfoTypeTableCode::ALL;

ON_FRESH_START(MiniMapTrackerManager) { MiniMapTrackerManager::Reset(); }

Ptr<Component> IMiniMapTracker::TrackerComponent() const {
  // A cross-cast from the interface to the component base of the same object; it gives null when
  // the object is no component.
  return dynamic_cast<Component*>(const_cast<IMiniMapTracker*>(this));
}

bool IMiniMapTracker::InCurrentScene() const {
  const Ptr<Component> component = TrackerComponent();
  const Ptr<Scene> scene = component ? component->GetScene() : nullptr;
  return scene && scene->Handle() == CurrentSpriteScene();
}

void MiniMapTrackerManager::SetSortType(int64_t targetType) {
  s_SortType = targetType;
  OnMiniMapSortTypeChanged(targetType);
}

void MiniMapTrackerManager::RegisterTracker(Ptr<IMiniMapTracker> tracker) {
  if (!tracker) return;
  if (s_MiniMapTrackerSet.Add(tracker)) OnMiniMapTrackerAdded(tracker);
}

void MiniMapTrackerManager::UnregisterTracker(Ptr<IMiniMapTracker> tracker) {
  if (!tracker) return;
  if (s_MiniMapTrackerSet.Remove(tracker)) OnMiniMapTrackerRemoved(tracker);
}

bool MiniMapTrackerManager::OpenRule(bool rendered, int64_t mapType, int64_t sortType) {
  return rendered && (sortType == MiniMapInfoTypeTableCode::ALL || sortType == mapType);
}

// A view or a list that outlives the reset hears of each tracker that leaves the set, and of the filter's return to
// ALL when it was another.
void MiniMapTrackerManager::Reset() {
  // Copied and cleared before anyone is told, so handlers see an empty set and may register again
  // without disturbing this loop. Trackers that have expired leave without an event.
  std::vector<Weak<IMiniMapTracker>> dropped(s_MiniMapTrackerSet.begin(), s_MiniMapTrackerSet.end());
  s_MiniMapTrackerSet.Clear();
  for (const Weak<IMiniMapTracker>& tracker : dropped) {
    if (tracker) OnMiniMapTrackerRemoved(tracker.Get());
  }
  // The filter is already ALL when the handlers run.
  if (std::exchange(s_SortType, MiniMapInfoTypeTableCode::ALL) != MiniMapInfoTypeTableCode::ALL)
    OnMiniMapSortTypeChanged(MiniMapInfoTypeTableCode::ALL);
}

}  // namespace project
