/*
 * Turns what the inventory's collections report through CommittedChanges() into update and delete
 * entries of a data_sync message. Stacks pass through CommittedContainerChanges first, which tells
 * real removals from replaced objects; currencies and the unlock list are written straight from
 * their collections.
 */
#include "rules/interface_implement/resource/resource_changes.h"

#include "rules/protobuf/data_sync.pb.h"
#include "rules/structure/resource_utility.h"

namespace rules {

std::vector<ContainerChange> CommittedContainerChanges(const ResourceContainerMap& containers) {
  std::vector<ContainerChange> changes;
  for (const auto& [tid, container] : containers.CommittedChanges().written) {
    auto [written, removed] = container->Resources()->CommittedChanges();
    // A stack that gave way to another object of its uid has only changed.
    std::unordered_set<Uid> present;
    for (const Ref<Resource>& stack : written) present.insert(stack->Uid());
    // With uid 7 in both lists, 7 stays in `written` and leaves `removed`; otherwise one message
    // would both update and delete the same stack.
    std::erase_if(removed, [&](const Ref<Resource>& stack) { return present.contains(stack->Uid()); });
    changes.push_back({tid, container, std::move(written), std::move(removed)});
  }
  return changes;
}

void WriteCommittedResources(const ResourceContainerMap& containers, pb::data_sync& sync) {
  for (const ContainerChange& change : CommittedContainerChanges(containers)) {
    // The lookup creates the map entry, so a container with nothing but a new capacity is sent
    // too, with no stacks.
    pb::resource_container& update = (*sync.mutable_update_resources())[change.containerTid];
    update.set_capacity(change.container->Capacity());
    for (const Ref<Resource>& stack : change.written) *update.add_resources() = ResourceUtility::ToResource(stack);
    for (const Ref<Resource>& stack : change.removed) {
      (*sync.mutable_delete_resources())[change.containerTid].add_value(stack->Uid());
    }
  }
}

void WriteCommittedCurrencies(const CurrencyContainerMap& currencies, pb::data_sync& sync) {
  for (const auto& [tid, container] : currencies.CommittedChanges().written) {
    (*sync.mutable_update_resource_currencies())[tid] = ResourceUtility::ToCurrencyContainer(container);
  }
}

void WriteCommittedUnlocks(const List<Int64>& unlocks, pb::data_sync& sync) {
  const auto [written, removed] = unlocks.CommittedChanges();
  // A removal alone also gets past this check, because the message carries the remaining list and
  // not a difference.
  if (written.empty() && removed.empty()) return;
  for (const Ref<Int64>& tid : unlocks) sync.add_update_unlock_resources(tid->Value());
}

}  // namespace rules
