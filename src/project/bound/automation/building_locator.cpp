/*
 * Ties placeholders to building displays and keeps a locked copy of where each enabled placeholder
 * stands, so another thread can measure distances without touching components. An info announces
 * itself to the locator above it when enabled and withdraws when disabled. SetData tells a locator
 * what it stands for, which triggers the matching. A change of data, match or enabled state then
 * rewrites that locator's entry in the copy. The list and map of live components have no lock;
 * only the copy does.
 */
#include "project/bound/automation/building_locator.h"

#include "project/fight/sprite/sprite_alive.h"

#include "engine/scene/transform.h"
#include "project/fight/persistence/fight_persistence_data_manager.h"
#include "project/scene/scene_manager.h"

namespace project {
namespace {

Vec3 LogicalPosition(const Component& component) {
  const Vec3 world = component.GetTransform()->Position();
  const auto [x, y, z] = FightPersistenceDataManager::ActualPosition({world.x, world.y, world.z});
  return {x, y, z};
}

/// What the worker may read of the placed locators, by locator uid.
struct PlacedBuilding {
  int64_t data = 0;
  int64_t dataType = 0;
  Vec3 position;
};

struct Placed {
  std::mutex mutex;
  OrderedMap<int64_t, PlacedBuilding> byUid;
};

Placed& ThePlaced() {
  [[clang::no_destroy]] static Placed placed;
  return placed;
}

// The result points into the map, so it is valid only while the caller holds the snapshot's mutex.
const PlacedBuilding* FindPlaced(const OrderedMap<int64_t, PlacedBuilding>& byUid, int64_t data, int64_t dataType) {
  for (const auto& [uid, each] : byUid)
    if (each.data == data && each.dataType == dataType) return &each;
  return nullptr;
}

}  // namespace

DESCRIBE(BuildingInfo, "Project.Runtime.Automation").Field(FIELD(sprite)).Field(FIELD(Data)).Field(FIELD(DataType));
DESCRIBE(BuildingLocator, "Project.Runtime.Automation");

std::vector<Weak<BuildingInfo>>& BuildingInfo::List() {
  static auto* list = new std::vector<Weak<BuildingInfo>>;
  return *list;
}

void BuildingInfo::OnEnabled() {
  // Must precede SetBuildingInfo below, which may match this info at once and copy its position
  // into the snapshot.
  BuildingPosition = LogicalPosition(*this);
  m_SceneChange = SceneManager::SceneChange.Subscribe(this, &Self::OnSceneChange);
  const Ptr<SceneManager> manager = SceneManager::Instance();
  const Ptr<Component> player = manager ? manager->GetPlayer() : nullptr;
  m_IsPlayerScene = player && player->GetScene().Get() == GetScene().Get();
  if (m_IsPlayerScene) List().emplace_back(this);
  if (const Ptr<BuildingLocator> locator = FindInParents<BuildingLocator>()) locator->SetBuildingInfo(this);
}

void BuildingInfo::OnDisabled() {
  m_SceneChange = {};
  Unlist();
  // Inactive parents count here, otherwise a locator switched off together with this info would
  // not be found and would keep it as a candidate.
  if (const Ptr<BuildingLocator> locator = FindInParents<BuildingLocator>(engine::Inactive::Include)) {
    locator->DelBuildingInfo(this);
  }
}

// Infos behind the removed one move down a place, so their building indexes drop by one.
void BuildingInfo::Unlist() {
  std::erase_if(List(), [&](const Weak<BuildingInfo>& each) { return Same(each, this); });
}

// Relies on the scene test made in OnEnabled. An info already listed is left alone, which keeps
// its index.
void BuildingInfo::OnSceneChange() {
  if (!m_IsPlayerScene) {
    Unlist();
  } else if (std::ranges::none_of(List(), [&](const Weak<BuildingInfo>& each) { return Same(each, this); })) {
    List().emplace_back(this);
  }
}

OrderedMap<int64_t, Weak<BuildingLocator>>& BuildingLocator::Map() {
  static auto* map = new OrderedMap<int64_t, Weak<BuildingLocator>>;
  return *map;
}

void BuildingLocator::OnCreated() { Uid = m_NextUid++; }

void BuildingLocator::OnEnabled() {
  BuildingPosition = LogicalPosition(*this);
  Map().Set(Uid, this);
  Publish(true);
}

void BuildingLocator::OnDisabled() {
  Map().Remove(Uid);
  Publish(false);
}

void BuildingLocator::Publish(bool placed) const {
  Placed& snapshot = ThePlaced();
  const std::lock_guard lock(snapshot.mutex);
  if (!placed) {
    snapshot.byUid.Remove(Uid);
    return;
  }
  // A live matched info overrides the locator's own position, the same choice as
  // BuildingLookup::TryGetBuildingPosition.
  const Vec3 position = BuildingInfo ? BuildingInfo->BuildingPosition : BuildingPosition;
  snapshot.byUid.Set(Uid, {Data, DataType, position});
}

bool BuildingLocator::TryGetPlacedDistance(int64_t data1, int64_t dataType1, int64_t data2, int64_t dataType2,
                                           double& distance) {
  distance = 0;
  Placed& snapshot = ThePlaced();
  // Held to the end, because both pointers refer to entries that the main thread may replace or
  // remove.
  const std::lock_guard lock(snapshot.mutex);
  const PlacedBuilding* first = FindPlaced(snapshot.byUid, data1, dataType1);
  const PlacedBuilding* second = FindPlaced(snapshot.byUid, data2, dataType2);
  if (!first || !second) return false;
  if (first == second) return true;
  // Positions are logical, so world points (0, 0) and (3, 2) become (0, 0) and (3, 4), giving 5; z
  // is ignored.
  const float dx = first->position.x - second->position.x, dy = first->position.y - second->position.y;
  distance = static_cast<double>(std::sqrt(dx * dx + dy * dy));
  return true;
}

void BuildingLocator::SetBuildingInfo(Ptr<project::BuildingInfo> info) {
  if (std::ranges::none_of(m_BuildingInfos, [&](const auto& each) { return Same(each, info.Get()); })) {
    m_BuildingInfos.emplace_back(info);
  }
  // Before SetData both numbers are still 0 and would match an info whose own were never set.
  if (Initialized) OnDataUpdated();
}

void BuildingLocator::DelBuildingInfo(Ptr<project::BuildingInfo> info) {
  const auto found = std::ranges::find_if(m_BuildingInfos, [&](const auto& each) { return Same(each, info.Get()); });
  if (found == m_BuildingInfos.end()) return;
  m_BuildingInfos.erase(found);
  OnDataUpdated();
}

void BuildingLocator::SetData(int64_t data, int64_t dataType) {
  Data = data;
  DataType = dataType;
  Initialized = true;
  OnDataUpdated();
  // Needed even when the match stays the same, since the entry also holds the data. A disabled
  // locator stays out until OnEnabled publishes it.
  if (Map().Contains(Uid)) Publish(true);
}

void BuildingLocator::OnDataUpdated() {
  for (const Weak<project::BuildingInfo>& info : m_BuildingInfos) {
    if (!info || info->Data != Data || info->DataType != DataType) continue;
    if (BuildingInfo.Get() != info.Get()) {
      BuildingInfo = info;
      // Published before the event, so a handler that asks for a distance gets the new position.
      if (Map().Contains(Uid)) Publish(true);
      OnBuildingInfoChanged.Raise();
    }
    // The first match in order of registration wins. Leaving here also means the loop never
    // resumes after handlers ran, which may have changed the list.
    return;
  }
}

}  // namespace project
