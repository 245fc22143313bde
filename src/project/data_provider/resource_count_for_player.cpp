/*
 * Walks the container table down from the backpack to list the containers that count, then sums
 * the matching stacks in those that the resource manager holds. A currency skips the walk, since
 * the manager gives its amount directly.
 */
#include "project/data_provider/resource_count_for_player.h"

#include "orvanta/resource/resource_manager.h"
#include "project/singletons/storage.h"
#include "project/table/container.schema.h"

namespace project {

std::vector<Tid> DPResourceCountForPlayer::BackpackContainers(bool onlyMainContainer) {
  std::vector<Tid> containers{ResourceContainerCode::BACKPACK};
  // The list grows while it is walked, so the loop goes by index: push_back may move the elements
  // and would invalidate an iterator.
  for (size_t i = 0; i < containers.size(); ++i) {
    const auto row = ResourceContainerTable::Get(containers[i]);
    if (!row) continue;
    for (const Tid child : row->children) {
      if (onlyMainContainer && Storage::IsStorage(child)) continue;
      // This check also ends the walk if containers name each other in a circle.
      if (std::ranges::find(containers, child) == containers.end()) containers.push_back(child);
    }
  }
  return containers;
}

int64_t DPResourceCountForPlayer::GetBackpackResourceCount(bool onlyMainContainer, Tid resourceTid) {
  const Ptr<ResourceManager> resources = ResourceManager::Instance();
  if (!resources) return 0;
  if (const Ref<Int64> currency = resources->GetCurrencyByTid(resourceTid)) return currency->Value();
  int64_t count = 0;
  for (const Tid containerTid : BackpackContainers(onlyMainContainer)) {
    const Ref<ResourceContainer> container = resources->GetResourceContainer(containerTid);
    if (!container) continue;
    for (const Ref<Resource>& stack : *container->Resources()) {
      if (stack->Tid() == resourceTid) count += stack->Count();
    }
  }
  return count;
}

}  // namespace project
