/*
 * Splits a data_sync into sections, one struct for each kind of state, and offers them as a table
 * of function pointers. Apply takes a message's fields into the shared managers, and Record goes
 * the other way, from the managers into the state of a Changes. Push compares that state with what
 * the RoleStore holds and adds only the differences to the client's pushes, so it has to run while
 * the store still holds the state from before the change. Entities and properties have Reply in
 * its place, which folds commit after commit into one answer.
 */
#include "server/role/sections.h"

#include "orvanta/data_structure/id_list.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/counter/task_counter_manager.h"
#include "orvanta/task/task_manager.h"
#include "rules/interface_implement/logic/logic_changes.h"
#include "rules/interface_implement/logic/logic_merge.h"
#include "rules/interface_implement/resource/resource_changes.h"
#include "rules/interface_implement/task/task_changes.h"
#include "rules/network/commands.h"
#include "rules/protobuf/message.h"
#include "rules/structure/resource_utility.h"
#include "rules/structure/task_utility.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace server {
namespace {

using Kind = RoleStore::Kind;

// Keeps a record that is missing apart from one that is saved with default values: the Push
// methods take nullopt to mean that the client has not been told of it yet.
template <class M>
std::optional<M> SavedMessage(const std::optional<std::string>& bytes) {
  return bytes ? std::optional(ParseMessage<M>(*bytes)) : std::nullopt;
}

/// Writes one commit's updates and deletions over those of the commits before it, so that the last one's state wins.
template <class Map, class Updates, class Deletions, class Deleted>
void WriteLatest(Map& written, Deleted& deleted, const Updates& updates, const Deletions& deletions) {
  // Commits must be passed in the order they were made. If one deletes key 7 and the next updates
  // it, 7 is written and taken off the deleted list, so no key ends up in both.
  for (const auto& [key, value] : updates) {
    written[key] = value;
    if (const auto at = std::ranges::find(deleted, key); at != deleted.end()) deleted.erase(at);
  }
  // Deletions come after the updates, so a key that one commit both updates and deletes counts as
  // deleted.
  for (const auto key : deletions) {
    written.erase(key);
    // A key is listed once even if several commits delete it, and so the single erase above is
    // enough to take it off.
    if (std::ranges::count(deleted, key) == 0) deleted.Add(key);
  }
}

// Stack containers and currencies share the push's one list of capacities, each entry told apart
// by its tid alone.
void TellCapacity(pb::net_res_change& push, Tid containerTid, int64_t capacity) {
  pb::net_res_change_capacity& entry = *push.add_capacity();
  entry.set_tid(containerTid);
  entry.set_value(capacity);
}

/// The containers' capacities and their stacks.
struct Resources {
  static void Apply(const pb::data_sync& changes) {
    const Ptr<ResourceManager> inventory = ResourceManager::Instance();
    // Deletions are taken in before updates, so a uid that the message both deletes and updates in
    // a container stays, with the updated stack. A container that is not there has nothing to
    // delete and is passed over.
    for (const auto& [tid, uids] : changes.delete_resources()) {
      const Ref<ResourceContainer> container = inventory->GetResourceContainer(tid);
      if (!container) continue;
      for (const Uid uid : uids.value()) container->DeleteByUid(uid);
    }
    for (const auto& [tid, update] : SortedByKey(changes.update_resources())) {
      // The unlock goes before the lookup, so that a container the role did not have yet can be
      // found by it. SetCapacity then gives the container the message's capacity whether or not it
      // was unlocked before.
      inventory->UnlockContainer(tid, update.capacity(), /*ignoreUnlocked=*/true);
      const Ref<ResourceContainer> container = inventory->GetResourceContainer(tid);
      container->SetCapacity(update.capacity());
      for (const pb::resource& stack : update.resources()) {
        // An updated stack replaces the one with its uid; without this both would lie in the
        // container. Only this container is searched: a stack that came from another one leaves
        // that one through delete_resources.
        container->DeleteByUid(stack.uid());
        container->Resources()->AddItem(rules::ResourceUtility::NewResource(stack));
      }
    }
  }

  static void Record(Changes& changes) {
    WriteCommittedResources(*ResourceManager::Instance()->GetAllResourceContainers(), changes.state);
  }

  static void Push(const Changes& changes, RoleStore& known, CommitPushes& pushes) {
    pb::net_res_change& push = pushes.inventory;
    const auto stackOf = [&](Tid containerTid, Uid uid) {
      // The key holds the container as well as the uid, so a stack counts as known only in the
      // container it was saved in.
      return SavedMessage<pb::resource>(known.Get({Kind::Stack, containerTid, uid}));
    };
    const auto tellStack = [&](pb::net_res_change_type type, Tid containerTid, const pb::resource& stack) {
      pb::net_res_change_resource& entry = *push.add_resources();
      entry.set_type(type);
      entry.set_container(containerTid);
      *entry.mutable_value() = stack;
    };
    // The entry for a deletion carries the whole stack, which by now only the store can give. A
    // stack that was never saved is not told of, since the client has not heard of it either.
    for (const auto& [tid, uids] : SortedByKey(changes.state.delete_resources())) {
      for (const Uid uid : uids.value()) {
        if (const auto stack = stackOf(tid, uid)) tellStack(pb::del, tid, *stack);
      }
    }
    for (const auto& [tid, container] : SortedByKey(changes.state.update_resources())) {
      // A capacity is told when none is saved or the saved one differs: with 20 saved, 30 is told
      // and 20 is not.
      const auto capacity = known.Get({Kind::Capacity, tid});
      if (!capacity || RoleStore::NumberIn(*capacity) != container.capacity())
        TellCapacity(push, tid, container.capacity());
      for (const pb::resource& stack : container.resources()) {
        // A stack moved from container 1 to container 2, deleted in one and updated in the other,
        // is told as del in 1 and then add in 2, because nothing is saved for it under 2. Changed
        // in place, it is told as mod.
        tellStack(stackOf(tid, stack.uid()) ? pb::mod : pb::add, tid, stack);
      }
    }
  }
};

struct Currencies {
  static void Apply(const pb::data_sync& changes) {
    const Ptr<ResourceManager> inventory = ResourceManager::Instance();
    for (const auto& [tid, currency] : SortedByKey(changes.update_resource_currencies())) {
      // The container is replaced by a new one, so capacity and value both come from the message
      // and nothing of the old one is kept.
      inventory->GetAllCurrencyContainers()->SetItem(
          tid, ResourceCurrencyContainer::New(currency.capacity(), currency.value()));
    }
  }

  static void Record(Changes& changes) {
    WriteCommittedCurrencies(*ResourceManager::Instance()->GetAllCurrencyContainers(), changes.state);
  }

  /// In the same push as the stacks, after them.
  static void Push(const Changes& changes, RoleStore& known, CommitPushes& pushes) {
    pb::net_res_change& push = pushes.inventory;
    for (const auto& [tid, currency] : SortedByKey(changes.state.update_resource_currencies())) {
      const auto before = SavedMessage<pb::resource_currency_container>(known.Get({Kind::Currency, tid}));
      // Capacity and value are compared separately. With value 100 and capacity 999 saved, a
      // change to 150 and 999 adds a currency entry of 150 and no capacity. A currency that is not
      // saved yet has both told, even at 0.
      if (!before || before->capacity() != currency.capacity()) TellCapacity(push, tid, currency.capacity());
      if (before && before->value() == currency.value()) continue;
      pb::net_res_change_currency& entry = *push.add_currency();
      entry.set_tid(tid);
      entry.set_value(currency.value());
    }
  }
};

/// The resources that the player has come to know; a tid is never taken off the list.
struct Unlocks {
  static void Apply(const pb::data_sync& changes) {
    List<Int64>& unlocked = *ResourceManager::Instance()->GetUnlockResourceList();
    for (const Tid tid : changes.update_unlock_resources()) AddIfAbsent(unlocked, tid);
  }

  /// A resource is unlocked by the first stack of it that the player has.
  static void Follow(const pb::data_sync& changes) {
    // Goes by the tid of each updated stack, not by that of its container. Deleted stacks and
    // currencies play no part.
    List<Int64>& unlocked = *ResourceManager::Instance()->GetUnlockResourceList();
    for (const auto& [containerTid, container] : changes.update_resources()) {
      for (const pb::resource& stack : container.resources()) AddIfAbsent(unlocked, stack.tid());
    }
  }

  static void Record(Changes& changes) {
    WriteCommittedUnlocks(*ResourceManager::Instance()->GetUnlockResourceList(), changes.state);
  }

  static void Push(const Changes& changes, RoleStore& known, CommitPushes& pushes) {
    for (const Tid tid : changes.state.update_unlock_resources()) {
      // The state may list a tid that is saved already; only those new to the store are told.
      if (!known.Get({Kind::Unlock, tid})) pushes.unlocks.add_resources(tid);
    }
  }
};

/// All the instances of a tid, together.
struct Tasks {
  static void Apply(const pb::data_sync& changes) {
    TaskMap& tasks = *TaskManager::Instance()->GetTaskMap();
    for (const Tid tid : changes.delete_tasks()) tasks.DelItem(tid);
    for (const auto& [tid, instances] : SortedByKey(changes.update_tasks())) {
      // The list is replaced whole, so an instance that the message leaves out is gone: a tid
      // holding two instances, updated with one, is left with that one.
      tasks.DelItem(tid);
      tasks.SetItem(tid, List<Task>::New(instances.value(), &TaskUtility::NewTask));
    }
  }

  /// The push tells of single instances, which the state does not.
  static void Record(Changes& changes) {
    const TaskMap& tasks = *TaskManager::Instance()->GetTaskMap();
    // The push has to be made here, while the managers can still tell which instances changed; it
    // waits in the Changes until Push hands it on.
    changes.tasks = CommittedTaskPush(tasks);
    WriteCommittedTasks(tasks, changes.state);
  }

  // The store is not asked, as Record has already worked the push out. It is assigned, not added
  // to, so it replaces whatever tasks the pushes held.
  static void Push(const Changes& changes, RoleStore&, CommitPushes& pushes) { pushes.tasks = changes.tasks; }
};

/// The plain counters, and the dynamic ones by their ids. Unlike a client, the server records only those that changed.
struct Counters {
  static void Apply(const pb::data_sync& changes) {
    const Ptr<TaskCounterManager> counters = TaskCounterManager::Instance();
    // Values are the counters' totals, not steps to add. A plain counter goes in with dynamic id
    // 0, as it does in Push.
    for (const auto& [tid, value] : changes.update_task_counters()) counters->OnTaskCounterReset({tid, 0, value});
    for (const auto& [tid, values] : changes.update_task_dynamic_counters()) {
      for (const auto& [dynamicId, value] : values.value()) counters->OnTaskCounterReset({tid, dynamicId, value});
    }
  }

  static void Record(Changes& changes) {
    const Ptr<TaskCounterManager> counters = TaskCounterManager::Instance();
    for (const auto& change : CommittedCounterPushes(*counters->GetCounterMap())) {
      (*changes.state.mutable_update_task_counters())[change.counter_id()] = change.value();
    }
    for (const auto& change : CommittedCounterPushes(*counters->GetDynamicCounterMap())) {
      // The first change under a counter id creates its entry, and later dynamic ids join the same
      // one.
      auto& values = *(*changes.state.mutable_update_task_dynamic_counters())[change.counter_id()].mutable_value();
      values[change.dynamic_id()] = change.value();
    }
  }

  /// A rise is told by how much, a fall by the new value.
  static void Push(const Changes& changes, RoleStore& known, CommitPushes& pushes) {
    const auto push = [&](Tid tid, int64_t dynamicId, int64_t value) {
      const Kind kind = dynamicId == 0 ? Kind::Counter : Kind::DynamicCounter;
      // A counter that is not saved counts as 0, so a new one that stands at 0 gives no push. With
      // 5 saved, 8 is told as an add of 3, 2 as a reset to 2, and 5 not at all. Each change is a
      // push of its own.
      const int64_t before = RoleStore::NumberIn(known.Get({kind, tid, dynamicId}).value_or("0"));
      if (value > before) {
        pushes.counters.push_back(
            {Port::CounterChangeAdd.id,
             SerializeMessage(CounterChangeMessage({tid, dynamicId, SaturatingSubtract(value, before)}))});
      }
      if (value < before) {
        pushes.counters.push_back(
            {Port::CounterChangeReset.id, SerializeMessage(CounterChangeMessage({tid, dynamicId, value}))});
      }
    };
    for (const auto& [tid, value] : SortedByKey(changes.state.update_task_counters())) push(tid, 0, value);
    for (const auto& [tid, values] : SortedByKey(changes.state.update_task_dynamic_counters())) {
      for (const auto& [dynamicId, value] : SortedByKey(values.value())) push(tid, dynamicId, value);
    }
  }
};

/// Whole records, by uid.
struct Entities {
  static void Apply(const pb::data_sync& changes) {
    const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
    for (const Uid uid : changes.delete_entities()) logic->RemoveEntity(uid);
    for (const auto& [uid, message] : SortedByKey(changes.update_entities())) {
      // By now the deletions and the entities before this one have been taken in, so the throw
      // leaves the managers partly changed.
      if (message.uid() != uid) throw KeyError(Format("Entity {0} is filed under {1}", message.uid(), uid));
      // One that is still the same entity keeps its objects, and what is bound to them.
      const Ref<Entity> held = logic->GetEntity(uid);
      // The uid alone does not make it the same entity: if the tid, index or parent differs, the
      // old one is removed and a new one is built from the message.
      if (held && held->Tid() == message.tid() && held->Index() == message.index() &&
          held->Parent() == message.parent()) {
        MergeEntity(*held, message);
        continue;
      }
      logic->RemoveEntity(uid);
      logic->AddEntity(ReadEntity(message));
    }
  }

  static void Record(Changes& changes) {
    WriteCommittedEntities(*TarnwickManager::Instance()->GetEntities(), changes.state);
  }

  static void Reply(const pb::data_sync& changes, pb::net_tarnwick_back& reply) {
    // Called once for each commit on the same reply, this leaves the last state of each uid. The
    // store is not needed, as whole entities are sent and not differences.
    WriteLatest(*reply.mutable_entity_map(), *reply.mutable_delete_entities(), changes.update_entities(),
                changes.delete_entities());
  }
};

/// The role's dynamic properties, by tid.
struct Properties {
  static void Apply(const pb::data_sync& changes) {
    PropertyMap& properties = *TarnwickManager::Instance()->GetDynamicProperties();
    for (const Tid tid : changes.delete_dynamic_properties()) properties.DelItem(tid);
    for (const auto& [tid, message] : SortedByKey(changes.update_dynamic_properties())) {
      // When no value can be read from the message, the property stays as it was and the others
      // are still taken in.
      if (const Ref<Object> value = ReadDynamicProperty(tid, message)) ResetDynamicProperty(properties, tid, value);
    }
  }

  static void Record(Changes& changes) {
    WriteCommittedProperties(*TarnwickManager::Instance()->GetDynamicProperties(), changes.state);
  }

  static void Reply(const pb::data_sync& changes, pb::net_tarnwick_back& reply) {
    WriteLatest(*reply.mutable_dynamic_attribute(), *reply.mutable_delete_dynamic_properties(),
                changes.update_dynamic_properties(), changes.delete_dynamic_properties());
  }
};

// Builds a section's row from whichever of the five functions the struct has. The others stay
// null, so a caller must check a pointer before using it: Follow, for one, is there only for
// Unlocks. A misspelt function name still compiles and simply leaves its pointer null.
template <class S>
constexpr Section RowOf() {
  Section row{};
  if constexpr (requires { &S::Apply; }) row.apply = &S::Apply;
  if constexpr (requires { &S::Follow; }) row.follow = &S::Follow;
  if constexpr (requires { &S::Record; }) row.record = &S::Record;
  if constexpr (requires { &S::Push; }) row.push = &S::Push;
  if constexpr (requires { &S::Reply; }) row.reply = &S::Reply;
  return row;
}

/// A data_sync's fields, section by section.
constexpr Section kSections[] = {
    RowOf<Resources>(),   // update_resources, delete_resources
    RowOf<Currencies>(),  // update_resource_currencies
    RowOf<Unlocks>(),     // update_unlock_resources
    RowOf<Tasks>(),       // update_tasks, delete_tasks
    RowOf<Counters>(),    // update_task_counters, update_task_dynamic_counters
    RowOf<Entities>(),    // update_entities, delete_entities
    RowOf<Properties>(),  // update_dynamic_properties, delete_dynamic_properties
                          // update_talks: the managers here hold no talks, the server changes them itself.
};

}  // namespace

// The span views a constant table that lives as long as the program, so it may be kept. The order
// of the rows matters to a caller that walks them: Resources stands before Currencies, which puts
// stack capacities ahead of currency ones in the push they share.
std::span<const Section> DataSyncSections() { return kSections; }

}  // namespace server
