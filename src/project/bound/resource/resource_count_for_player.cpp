/*
 * Totals one resource tid for the player, and keeps that total current from inventory events. The
 * static functions expand a container into the list of containers below it and ask the resource
 * manager for one sum, unless the tid is a currency, whose amount is read directly. Initialize
 * fills the watched set, takes the starting count and subscribes to one of two events. The
 * resource handler then adjusts the value by differences, so it relies on that starting count.
 */
#include "project/bound/resource/resource_count_for_player.h"

#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "project/singletons/storage.h"
#include "rules/table/container.schema.h"

namespace project {

std::vector<Tid> DPResourceCountForPlayer::BackpackContainers(bool onlyMainContainer) {
  std::vector<Tid> containers{ResourceContainerCode::BACKPACK};
  // Breadth-first walk over a vector that grows inside the loop. It goes by index because
  // push_back may reallocate and would invalidate iterators.
  for (size_t i = 0; i < containers.size(); ++i) {
    const auto row = ResourceContainerTable::Get(containers[i]);
    if (!row) continue;
    for (const Tid child : row->children) {
      if (onlyMainContainer && Storage::IsStorage(child)) continue;
      // Keeps each container once, and also ends the walk should the table's children form a
      // cycle.
      if (std::ranges::find(containers, child) == containers.end()) containers.push_back(child);
    }
  }
  return containers;
}

int64_t DPResourceCountForPlayer::GetBackpackResourceCount(bool onlyMainContainer, Tid resourceTid) {
  const Ptr<ResourceManager> resources = ResourceManager::Instance();
  if (!resources) return 0;
  // Tests the reference, not the amount, so a currency at 0 returns 0 here and never falls through
  // to counting stacks.
  if (const Ref<Int64> currency = resources->GetCurrencyByTid(resourceTid)) return currency->Value();
  return resources->GetResourceCountInContainers(BackpackContainers(onlyMainContainer), resourceTid, false);
}

int64_t DPResourceCountForPlayer::GetBackpackResourceCount(bool excludeStorage, Tid resourceTid, bool& isCurrency) {
  const Ptr<ResourceManager> resources = ResourceManager::Instance();
  const Ref<Int64> currency = resources ? resources->GetCurrencyByTid(resourceTid) : nullptr;
  // Set on every path; without a manager it is false and the count below is 0.
  isCurrency = static_cast<bool>(currency);
  return currency ? currency->Value() : GetResCount(ResourceContainerCode::BACKPACK, resourceTid, excludeStorage);
}

int64_t DPResourceCountForPlayer::GetResCount(Tid containerTid, Tid resourceTid, bool excludeStorage) {
  const Ptr<ResourceManager> resources = ResourceManager::Instance();
  if (!resources) return 0;
  std::vector<Tid> containers;
  std::unordered_set<Tid> met;
  // Depth-first, parent before children. The lambda takes itself as self because it cannot name
  // itself to recurse.
  const auto gather = [&](const auto& self, Tid tid) -> void {
    // The storage test also applies to the starting container, so an excluded storage gathers
    // nothing, not even its children.
    if ((excludeStorage && Storage::IsStorage(tid)) || !met.insert(tid).second) return;
    containers.push_back(tid);
    if (const auto row = ResourceContainerTable::Get(tid)) {
      for (const Tid child : row->children) self(self, child);
    }
  };
  gather(gather, containerTid);
  return resources->GetResourceCountInContainers(containers, resourceTid, false);
}

Ref<Object> DPResourceCountForPlayer::Initialize() {
  // The backpack with all below it, but only the packs themselves: their children are counted once, not watched.
  for (const Tid containerTid : BackpackContainers(excludeStorage)) m_ContainerTidList.insert(containerTid);
  const std::pair<bool, Tid> packs[] = {{includeDungeonPack, ResourceContainerCode::DUNGEON_PACK},
                                        {includeInsectCasePack, ResourceContainerCode::INSECT_CASE},
                                        {includeInsectPack, ResourceContainerCode::INSECT_PACK}};
  for (const auto& [included, pack] : packs) {
    if (included) m_ContainerTidList.insert(pack);
  }
  Watch(dpResTid);
  const Tid tid = *dpResTid;
  bool isCurrency = false;
  int64_t count = GetBackpackResourceCount(excludeStorage, tid, isCurrency);
  for (const auto& [included, pack] : packs) {
    // Passes false, so storages below a pack count even when excludeStorage is set.
    if (included) count = SaturatingAdd(count, GetResCount(pack, tid, false));
  }
  if (isCurrency) {
    m_CurrencyContainerTid = HomeContainerOf(tid);
    Listen(TaskHandleAutoComplete::CurrencyCountChangedEvent, &Self::OnCurrencyCountChanged);
  } else {
    // Clears what an earlier initialisation with a currency tid may have left.
    m_CurrencyContainerTid = 0;
    Listen(TaskHandleAutoComplete::ResourceCountChangedEvent, &Self::OnResourceCountChanged);
  }
  return Int64::New(count);
}

void DPResourceCountForPlayer::UnRegisterEvent() {
  DataProviderOf::UnRegisterEvent();
  // Initialize only inserts, so containers from an earlier run would otherwise stay watched.
  m_ContainerTidList.clear();
}

void DPResourceCountForPlayer::OnResourceCountChanged(Tid containerTid, Ptr<Resource> resource, int64_t oldCount,
                                                      int64_t newCount) {
  const Ptr<Int64> value = Result();
  if (!value || !m_ContainerTidList.contains(containerTid) || resource->Tid() != *dpResTid) return;
  // Applies the difference alone: with 10 held, a stack going from 3 to 5 gives 12.
  value->SetValue(value->Value() + newCount - oldCount);
}

void DPResourceCountForPlayer::OnCurrencyCountChanged(Tid containerTid, int64_t, int64_t newValue) {
  if (containerTid == m_CurrencyContainerTid) Publish(newValue);
}

DESCRIBE(DPResourceCountForPlayer, "Project.Tarnwick.DataProvider")
    .Menu(" 数据提供器/资源-玩家资源数量")
    .Relied(FIELD(dpResTid), "资源编号数据提供器")
    .Field(FIELD(excludeStorage), "排除储物箱")
    .Field(FIELD(includeDungeonPack), "包含副本背包")
    .Field(FIELD(includeInsectCasePack), "包含昆虫盒背包")
    .Field(FIELD(includeInsectPack), "包含昆虫背包");

}  // namespace project
