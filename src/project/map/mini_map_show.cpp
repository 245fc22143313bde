/*
 * Places an icon on the minimap for each tracker of the current scene and keeps it in step with
 * the tracker's events. CalcMapScale turns the configured shares into per-band tables, which
 * CalcTrackerInfo reads, so it has to run before icons are placed. Show computes the placement and
 * starts loading the template; when the icon comes, Arrived of the concrete view records it in
 * m_Icons and calls Follow. m_Icons also acts as a gate: without it, arriving icons are destroyed
 * and tracker events are ignored. The three-band view lives from enabling to disabling, while the
 * two-band view is rebuilt on scene changes.
 */
#include "project/map/mini_map_show.h"

#include <cmath>

#include "binding/provider/storage/storage.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/utility/base_utility.h"
#include "orvanta/utility/routine_utility.h"
#include "project/fight/sprite/sprite_alive.h"
#include "project/scene/scene_manager.h"

namespace project {

DESCRIBE(MiniMapItemHelper, "Project.Runtime.MiniMap")
    .Field(FIELD(mapItemTypeStorage))
    .Field(FIELD(spriteTidStorage))
    .Field(FIELD(localScaleStorage));
DESCRIBE(MiniMapViewBase, "Project.Runtime.MiniMap")
    .Field(FIELD(itemTemplate))
    .Field(FIELD(playerMapPos))
    .Field(FIELD(mapMaxRadius))
    .Field(FIELD(segmentSceneDistance))
    .Field(FIELD(mapSegmentScale))
    .Field(FIELD(mapIconScale))
    .Field(FIELD(outOfRangeMapIconScale))
    .Field(FIELD(outOfRangeMapRadius));
DESCRIBE(MiniMapShow, "Project.Runtime.MiniMap");
DESCRIBE(MiniMapSceneShow, "Project.Runtime.MiniMap");

bool MiniMapItemHelper::Ready() const {
  const Ptr<DPStorageForInt64> type = mapItemTypeStorage;
  const Ptr<DPStorageForInt64> tid = spriteTidStorage;
  const Ptr<DPStorageForVector2> scale = localScaleStorage;
  return type && tid && scale && type->Value() && tid->Value() && scale->Value();
}

// Storages that are not assigned are skipped. A sprite that is not a SpriteAlive, or is null,
// leaves the tid storage as it was.
void MiniMapItemHelper::Write(int64_t mapType, Ptr<SpriteBase> sprite, float scale) const {
  if (const Ptr<DPStorageForInt64> type = mapItemTypeStorage) type->SetValue(mapType);
  WriteScale(scale);
  if (const Ptr<SpriteAlive> alive = As<SpriteAlive>(sprite)) {
    if (const Ptr<DPStorageForInt64> tid = spriteTidStorage) tid->SetValue(alive->spriteId);
  }
}

void MiniMapItemHelper::WriteScale(float scale) const {
  if (const Ptr<DPStorageForVector2> storage = localScaleStorage) storage->SetValue(Vector2::New(Vec2{scale, scale}));
}

MiniMapViewBase::MiniMapViewBase(int bands)
    : mapSegmentScale(bands),
      mapIconScale(bands),
      m_Bands(bands),
      m_MapSegmentDistance(bands),
      m_MapSegmentScale(bands) {}

// Splits the radius by share: shares 3, 2, 1 with radius 300 give band widths 150, 100, 50, and
// with 50 scene units a band the factors are 3, 2, 1. The shares must not sum to zero, nor
// segmentSceneDistance be zero, as both are divisors.
void MiniMapViewBase::CalcMapScale() {
  int64_t sum = 0;
  for (int i = 0; i < m_Bands; ++i) sum += At(mapSegmentScale, i);
  const auto radius = static_cast<float>(mapMaxRadius);
  const auto distance = static_cast<float>(segmentSceneDistance);
  for (int i = 0; i < m_Bands; ++i) {
    m_MapSegmentDistance[i] = static_cast<float>(At(mapSegmentScale, i)) / static_cast<float>(sum) * radius;
    m_MapSegmentScale[i] = m_MapSegmentDistance[i] / distance;
  }
}

Vec3 MiniMapViewBase::CalcTrackerInfo(const IMiniMapTracker& tracker, float& scale) const {
  const Vec3 v = tracker.TrackerVector();
  // The direction comes from x and y alone, but the distance below includes z, so a height
  // difference pushes an icon outwards.
  const double angle = std::atan2(static_cast<double>(v.y), static_cast<double>(v.x));
  const float d = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  const auto band = static_cast<float>(segmentSceneDistance);
  const auto second = static_cast<float>(segmentSceneDistance * 2);
  const auto third = static_cast<float>(segmentSceneDistance * 3);
  float r = 0;
  if (d <= band) {
    scale = 1 - d / band * (1 - At(mapIconScale, 0));
    r = d * At(m_MapSegmentScale, 0);
  } else if (d <= second) {
    // Both values continue from the edge of the band before. With bands of 50 scene units, widths
    // 150 and 100 and icon scales 0.8 and 0.6, a distance of 75 gives scale 0.8 - 0.5 * 0.2 = 0.7
    // and r = 150 + 25 * 2 = 200.
    scale = At(mapIconScale, 0) - (d - band) / band * (At(mapIconScale, 0) - At(mapIconScale, 1));
    r = At(m_MapSegmentDistance, 0) + (d - band) * At(m_MapSegmentScale, 1);
  } else if (m_Bands >= 3 && d <= third) {
    scale = At(mapIconScale, 1) - (d - second) / band * (At(mapIconScale, 1) - At(mapIconScale, 2));
    r = At(m_MapSegmentDistance, 0) + At(m_MapSegmentDistance, 1) + (d - second) * At(m_MapSegmentScale, 2);
  } else {
    // Beyond the last band the distance no longer counts: the icons share one scale and one ring,
    // outOfRangeMapRadius past the map's radius. With two bands this starts right after the
    // second.
    scale = outOfRangeMapIconScale;
    r = outOfRangeMapRadius + static_cast<float>(mapMaxRadius);
  }
  const Vec3 p = playerMapPos ? Ptr<Transform>(playerMapPos)->Position() : Vec3{};
  return {p.x + r * static_cast<float>(std::cos(angle)), p.y + r * static_cast<float>(std::sin(angle)), p.z + v.z};
}

void MiniMapViewBase::Show(Ptr<IMiniMapTracker> tracker) {
  float scale = 1;
  const Vec3 at = CalcTrackerInfo(*tracker, scale);
  if (itemTemplate.empty()) {
    Log::Error("小地图条目预制体为空 {0}", BaseUtility::GetPath(this));
    return;
  }
  const Weak<SpriteBase> sprite = tracker->SelfSprite();
  // The three-band view gets its map here, before the load starts, since Arrived turns icons away
  // without one. The two-band view gets its map in InitMapInfo.
  if (!m_Icons && m_Bands == 3) m_Icons.emplace();
  // An icon that comes once the view is gone, or its tracker, is not kept.
  AssetManager::InstantiateAssetAsync(
      itemTemplate,
      [view = Weak<MiniMapViewBase>(this), weak = Weak<IMiniMapTracker>(tracker), sprite, at,
       scale](Ptr<SceneObject> icon) {
        const Ptr<MiniMapViewBase> shown = view;
        const Ptr<IMiniMapTracker> still = weak;
        if (!shown || !still) return DestroyNow(icon);
        shown->Arrived(still, sprite, icon, at, scale);
      },
      Owner());
}

void MiniMapViewBase::Follow(Ptr<IMiniMapTracker> tracker, Ptr<SceneObject> icon) {
  icon->SetActive(tracker->IsOpen());
  // Removing first keeps one subscription per event even when Follow runs twice for the same
  // tracker.
  Unfollow(tracker);
  tracker->OnOpenStateChanged().Add(this, &Self::OnOpenStateChanged);
  tracker->OnPositionChanged().Add(this, &Self::OnPositionChanged);
}

void MiniMapViewBase::Unfollow(Ptr<IMiniMapTracker> tracker) {
  tracker->OnOpenStateChanged().Remove(this, &Self::OnOpenStateChanged);
  tracker->OnPositionChanged().Remove(this, &Self::OnPositionChanged);
}

void MiniMapViewBase::OnOpenStateChanged(Ptr<IMiniMapTracker> tracker, bool open) {
  if (!m_Icons) return;
  if (const auto* icon = m_Icons->Find(tracker); icon && *icon) Ptr<SceneObject>(*icon)->SetActive(open);
}

void MiniMapViewBase::OnPositionChanged(Ptr<IMiniMapTracker> tracker, Vec3) {
  if (!m_Icons) return;
  const auto* found = m_Icons->Find(tracker);
  const Ptr<SceneObject> icon = found ? Ptr<SceneObject>(*found) : nullptr;
  if (!icon) return;
  float scale = 1;
  const Vec3 at = CalcTrackerInfo(*tracker, scale);
  // The depth that CalcTrackerInfo returns is dropped; icons lie at z 0, as they do on arrival.
  icon->GetTransform()->SetPosition({at.x, at.y, 0});
  const Ptr<MiniMapItemHelper> helper =
      HelperBelow() ? icon->FindInChildren<MiniMapItemHelper>() : icon->FindComponent<MiniMapItemHelper>();
  if (helper) {
    // With a helper the scale goes through its storage to the bindings; without one it is set on
    // the transform directly.
    helper->WriteScale(scale);
  } else {
    icon->GetTransform()->SetLocalScale({scale, scale, 0});
  }
}

void MiniMapViewBase::ShowAllOfCurrentScene() {
  // Does not check for icons already shown, so callers start from an empty icon map. The set holds
  // weak references, and trackers that are gone are skipped.
  for (const Weak<IMiniMapTracker>& each : MiniMapTrackerManager::MiniMapTrackerSet()) {
    if (const Ptr<IMiniMapTracker> tracker = each; tracker && tracker->InCurrentScene()) Show(tracker);
  }
}

void MiniMapViewBase::OnAdded(Ptr<IMiniMapTracker> tracker) {
  // Covers icons that have arrived; one still loading is not in the map yet.
  if (m_Icons && m_Icons->Contains(tracker)) return;
  if (!tracker->InCurrentScene()) return;
  Show(tracker);
}

void MiniMapViewBase::OnRemoved(Ptr<IMiniMapTracker> tracker) {
  if (!m_Icons) return;
  const auto* found = m_Icons->Find(tracker);
  if (!found) return;
  Unfollow(tracker);
  if (const Ptr<SceneObject> icon = *found) Destroy(icon);
  m_Icons->Remove(tracker);
}

void MiniMapViewBase::SubscribeRegistry() {
  // Makes repeated calls harmless: each handler ends up registered once.
  UnsubscribeRegistry();
  MiniMapTrackerManager::OnMiniMapTrackerAdded.Add(this, &Self::OnAdded);
  MiniMapTrackerManager::OnMiniMapTrackerRemoved.Add(this, &Self::OnRemoved);
}

void MiniMapViewBase::UnsubscribeRegistry() {
  MiniMapTrackerManager::OnMiniMapTrackerAdded.Remove(this, &Self::OnAdded);
  MiniMapTrackerManager::OnMiniMapTrackerRemoved.Remove(this, &Self::OnRemoved);
}

// Tracker and icon are both held weakly, so either may be gone by now. Resetting the map, rather
// than clearing it, is what makes icons still loading be refused on arrival.
void MiniMapViewBase::DropIcons(bool now) {
  if (!m_Icons) return;
  for (const auto& [weak, weakIcon] : *m_Icons) {
    if (const Ptr<IMiniMapTracker> tracker = weak) Unfollow(tracker);
    if (const Ptr<SceneObject> icon = weakIcon) now ? DestroyNow(icon) : Destroy(icon);
  }
  m_Icons.reset();
}

// Three bands.

void MiniMapShow::OnEnabled() {
  SubscribeRegistry();
  // The band tables must be ready before the first icon is placed.
  CalcMapScale();
  ShowAllOfCurrentScene();
}

void MiniMapShow::OnDisabled() {
  UnsubscribeRegistry();
  DropIcons(true);
}

void MiniMapShow::Arrived(Ptr<IMiniMapTracker> tracker, Ptr<SpriteBase> sprite, Ptr<SceneObject> icon, Vec3 at,
                          float scale) {
  // Disabling and enabling the view during a load can bring two icons for one tracker; the first
  // to arrive stays.
  if (!m_Icons || m_Icons->Contains(tracker)) {
    DestroyNow(icon);
    return;
  }
  // The open and position handlers find the icon through this map, so it is entered before Follow
  // subscribes them.
  m_Icons->Add(tracker, icon);
  icon->GetTransform()->SetPosition({at.x, at.y, 0});
  if (const Ptr<MiniMapItemHelper> helper = icon->FindInChildren<MiniMapItemHelper>())
    helper->Write(tracker->MapType(), sprite, scale);
  Follow(tracker, icon);
}

// Two bands.

void MiniMapSceneShow::OnFirstFrame() {
  // These subscriptions last until OnDestroyed, so the view hears of scene changes and new
  // trackers while disabled too.
  SceneManager::SceneChange.AddUnique(this, &Self::OnSceneChange);
  SubscribeRegistry();
  CalcMapScale();
}

void MiniMapSceneShow::OnEnabled() {
  // A view that is already built, for instance by a scene change, is kept and not loaded a second
  // time.
  if (m_Initialized) return;
  Recycle();
  InitMapInfo();
}

void MiniMapSceneShow::OnDisabled() { Recycle(); }

void MiniMapSceneShow::OnDestroyed() {
  SceneManager::SceneChange.Remove(this, &Self::OnSceneChange);
  UnsubscribeRegistry();
}

void MiniMapSceneShow::OnSceneChange() {
  Recycle();
  InitMapInfo();
}

// Clearing m_Initialized lets the next enabling build the view again. The loop over the children
// also takes icons that were left out of the map, so nothing that should outlast a scene may sit
// below this object.
void MiniMapSceneShow::Recycle() {
  m_Initialized = false;
  DropIcons(false);
  for (const Ptr<SceneObject>& child : Owner()->Children()) Destroy(child);
}

void MiniMapSceneShow::InitMapInfo() {
  m_Initialized = true;
  // Must precede ShowAllOfCurrentScene, because Arrived destroys icons while there is no map.
  if (!m_Icons) m_Icons.emplace();
  CalcMapScale();
  ShowAllOfCurrentScene();
}

void MiniMapSceneShow::Arrived(Ptr<IMiniMapTracker> tracker, Ptr<SpriteBase> sprite, Ptr<SceneObject> icon, Vec3 at,
                               float scale) {
  // Reached when the view was recycled during the load, or when a tracker was added while the view
  // was disabled.
  if (!m_Icons) {
    DestroyNow(icon);
    return;
  }
  icon->GetTransform()->SetPosition({at.x, at.y, 0});
  if (const Ptr<MiniMapItemHelper> helper = icon->FindComponent<MiniMapItemHelper>())
    RoutineUtility::StartRoutine(nullptr, FillHelper(helper, tracker->MapType(), sprite, scale));
  // A second icon for the same tracker stays on screen untracked until the view is cleared.
  if (!m_Icons->Contains(tracker)) m_Icons->Add(tracker, icon);
  Follow(tracker, icon);
}

// Looks once a frame until all three storages hold a value, then overwrites them. The helper is
// held weakly, so destroying the icon ends the wait; all three storages have to be assigned for
// the write to happen.
Routine MiniMapSceneShow::FillHelper(Weak<MiniMapItemHelper> helper, int64_t mapType, Weak<SpriteBase> sprite,
                                     float scale) {
  while (helper && !helper->Ready()) co_await Wait::NextFrame();
  if (helper) helper->Write(mapType, sprite, scale);
}

}  // namespace project
