#include "server/role/pushes.h"

#include "rules/network/commands.h"
#include "server/role/sections.h"

namespace server {
namespace {

void TellCapacity(pb::net_res_change& push, Tid containerTid, int64_t capacity) {
  pb::net_res_change_capacity& entry = *push.add_capacity();
  entry.set_tid(containerTid);
  entry.set_value(capacity);
}

void TellStack(pb::net_res_change& push, pb::net_res_change_type type, Tid containerTid, const pb::resource& stack) {
  pb::net_res_change_resource& entry = *push.add_resources();
  entry.set_type(type);
  entry.set_container(containerTid);
  *entry.mutable_value() = stack;
}

pb::net_res_change InventoryPush(const pb::data_sync& changes, RoleStore& known) {
  pb::net_res_change push;
  for (const auto& [tid, uids] : SortedByKey(changes.delete_resources())) {
    for (const Uid uid : uids.value()) {
      if (const auto stack = known.Stack(tid, uid)) TellStack(push, pb::del, tid, *stack);
    }
  }
  for (const auto& [tid, container] : SortedByKey(changes.update_resources())) {
    if (known.Capacity(tid) != container.capacity()) TellCapacity(push, tid, container.capacity());
    for (const pb::resource& stack : container.resources()) {
      TellStack(push, known.Stack(tid, stack.uid()) ? pb::mod : pb::add, tid, stack);
    }
  }
  for (const auto& [tid, currency] : SortedByKey(changes.update_resource_currencies())) {
    const auto before = known.Currency(tid);
    if (!before || before->capacity() != currency.capacity()) TellCapacity(push, tid, currency.capacity());
    if (before && before->value() == currency.value()) continue;
    pb::net_res_change_currency& entry = *push.add_currency();
    entry.set_tid(tid);
    entry.set_value(currency.value());
  }
  return push;
}

pb::net_unlock_res_change UnlockPush(const pb::data_sync& changes, RoleStore& known) {
  pb::net_unlock_res_change push;
  for (const Tid tid : changes.update_unlock_resources()) {
    if (!known.IsUnlocked(tid)) push.add_resources(tid);
  }
  return push;
}

}  // namespace

void AppendPushes(const Changes& changes, RoleStore& known, std::vector<Push>& pushes) {
  CommitPushes told{.inventory = InventoryPush(changes.state, known), .unlocks = UnlockPush(changes.state, known)};
  for (const Section& section : DataSyncSections()) {
    if (section.push) section.push(changes, known, told);
  }

  const auto push = [&]<class M>(PushPort<M> port, const M& message) {
    if (message.ByteSizeLong() > 0) pushes.push_back({port.id, SerializeMessage(message)});
  };
  push(Port::ResChange, told.inventory);
  push(Port::UnlockResChange, told.unlocks);
  std::ranges::move(told.counters, std::back_inserter(pushes));
  push(Port::TaskChange, told.tasks);
}

}  // namespace server
