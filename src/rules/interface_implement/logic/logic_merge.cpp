/*
 * Brings a held entity or property into line with a server message while keeping the held objects
 * alive. The message is decoded into objects first; stacks, buffs, flows and properties are then
 * matched by key, so that what only the held side has is deleted, what both have is merged, and
 * what is new is handed over. The decoded copy may share parts with the held one from then on.
 * MergeEntry picks the way to merge a property by its class, and reaches nested dictionaries
 * through MergeEntries.
 */
#include "rules/interface_implement/logic/logic_merge.h"

#include <set>

#include "rules/protobuf/entity.pb.h"
#include "rules/structure/protobuf_utility.h"
#include "rules/structure/tarnwick_utility.h"

namespace rules {
namespace {

/// Deletes what `incoming` lacks, merges what both have, and appends the rest.
template <class T>
void MergeByKey(List<T>& held, const List<T>& incoming, auto keyOf, auto merge) {
  using Key = decltype(keyOf(std::declval<const T&>()));
  std::set<Key> keys;
  for (const Ref<T>& item : incoming) keys.insert(keyOf(*item));
  std::map<Key, Ref<T>> kept;
  // Runs from the back, so that a deletion does not shift the indexes still to come. Held [A, B,
  // C] against incoming [D, C] deletes B and A, keeps C and then appends D. The result is [C, D]:
  // held items keep their order, and the incoming order is not taken over.
  for (int i = held.Count() - 1; i >= 0; --i) {
    const Ref<T> item = held.GetItem(i);
    if (keys.contains(keyOf(*item))) {
      kept[keyOf(*item)] = item;
    } else {
      held.DelItem(i);
    }
  }
  for (const Ref<T>& item : incoming) {
    // A new item enters `kept` as well as the list, so a second incoming item with the same key
    // merges into it instead of being added again.
    const auto [match, isNew] = kept.try_emplace(keyOf(*item), item);
    isNew ? held.AddItem(item) : merge(*match->second, *item);
  }
}

/// Local uids start alike for every role, so after a change of role one may stand for another kind of item.
std::pair<Uid, Tid> KeyOfStack(const Resource& stack) { return {stack.Uid(), stack.Tid()}; }

// Copies neither uid nor tid: callers must have matched the two stacks by KeyOfStack before.
void MergeStack(Resource& held, const Resource& incoming) {
  held.ExtraMap()->SetValue(incoming.ExtraMap());
  held.SetCount(incoming.Count());
}

void MergeStacks(List<Resource>& held, const List<Resource>& incoming) {
  MergeByKey(held, incoming, &KeyOfStack, &MergeStack);
}

void MergeBuffs(List<Buff>& held, const List<Buff>& incoming) {
  const auto tidOf = [](const Buff& buff) { return buff.Tid()->Value(); };
  MergeByKey(held, incoming, tidOf, [](Buff& buff, const Buff& source) { buff.CopyForm(&source); });
}

/// Uids in another order are no change.
void MergeUids(List<Int64>& held, const List<Int64>& incoming) {
  std::unordered_set<Uid> uids;
  for (const Ref<Int64>& uid : incoming) uids.insert(uid->Value());
  const auto isListed = [&](const Ref<Int64>& uid) { return uids.contains(uid->Value()); };
  if (held.Count() != incoming.Count() || !std::ranges::all_of(held.Value(), isListed)) held.SetValue(&incoming);
}

void MergeFlow(FlowRunning& held, const FlowRunning& incoming) {
  using Data = FlowRunningData;
  held.BuffMap()->SetValue(incoming.BuffMap());
  MergeStacks(*held.ResourceList(), *incoming.ResourceList());
  MergeStacks(*held.StashResourceList(), *incoming.StashResourceList());
  held.ComputeUnitIndex()->SetValue(incoming.ComputeUnitIndex());
  // Number fields are listed by hand. One that is missing from this list would keep its old value
  // after a merge.
  for (const auto number : {&Data::StartTime, &Data::Duration, &Data::SkipDuration, &Data::LoopDuration,
                            &Data::LoopTimes, &Data::ResourceTime}) {
    (held.Members().*number)->Assign(incoming.Members().*number);
  }
  held.ResourceTidList()->SetValue(incoming.ResourceTidList());
  held.ResourceTidCountMap()->SetValue(incoming.ResourceTidCountMap());
}

void MergeFlows(Dictionary<Tid, FlowRunning>& held, const Dictionary<Tid, FlowRunning>& incoming) {
  for (const Tid flowTid : held.Keys()) {
    if (!incoming.ContainsKey(flowTid)) held.DelItem(flowTid);
  }
  for (const auto& [flowTid, flow] : incoming) {
    if (const Ref<FlowRunning> running = held.GetItem(flowTid)) {
      MergeFlow(*running, *flow);
    } else {
      held.SetItem(flowTid, flow);
    }
  }
}

// MergeStack leaves uid and tid alone, so a stack may only take from one with the same pair. Held
// (uid 7, tid 100) against incoming (uid 7, tid 200) gives false, and the entry is replaced.
// Neither argument may be null.
bool CanTakeValueOf(Ptr<const Object> held, Ptr<const Object> incoming) {
  if (held->GetTypeInfo() != incoming->GetTypeInfo()) return false;
  const auto stack = As<Resource>(held);
  return !stack || KeyOfStack(*stack) == KeyOfStack(*Cast<Resource>(incoming));
}

// Only these dictionaries are merged entry by entry; one with other elements is passed to SetItem
// as a whole.
bool HoldsStacks(const ICollectionDictionary& dictionary) {
  return dictionary.ElementType() == TypeOf<Resource>() || dictionary.ElementType() == TypeOf<List<Resource>>();
}

// Declared ahead because MergeEntries and MergeEntry call each other. A dictionary of stack lists
// goes from MergeEntry to MergeEntries, back to MergeEntry for each list, and ends in MergeStacks.
void MergeEntry(ICollectionDictionary& map, const Any& key, Ptr<Object> value);

void MergeEntries(ICollectionDictionary& held, const ICollectionDictionary& incoming) {
  for (const Any& key : held.Value().Keys()) {
    if (!incoming.Value().ContainsKey(key)) held.DelItem(key);
  }
  for (const auto& [key, value] : incoming) MergeEntry(held, key, value);
}

void MergeEntry(ICollectionDictionary& map, const Any& key, Ptr<Object> value) {
  const Ref<Object> held = map.Value().TryGetValue(key);
  // Deleting first frees the key, so that SetItem at the end adds the value as a new entry. The
  // merging branches return before they get there.
  if (held && !CanTakeValueOf(held, value)) {
    map.DelItem(key);
  } else if (const auto stack = As<Resource>(held)) {
    return MergeStack(*stack, *Cast<Resource>(value));
  } else if (const auto stacks = As<List<Resource>>(held)) {
    return MergeStacks(*stacks, *Cast<List<Resource>>(value));
  } else if (const auto entries = As<ICollectionDictionary>(held); entries && HoldsStacks(*entries)) {
    return MergeEntries(*entries, *Cast<ICollectionDictionary>(value));
  }
  map.SetItem(key, value);
}

}  // namespace

Ref<Entity> ReadEntity(const pb::entity& message) { return TarnwickUtility::ToEntity(DSEntity::New(message)); }

Ref<Object> ReadDynamicProperty(Tid propertyTid, const pb::any_value& message) {
  Ref<Object> value = ProtobufUtility::Decode(message);
  if (!value) Log::Error("动态属性[{0}]数据类型[{1}]未被支持！", propertyTid, message.id());
  return value;
}

std::vector<Tid> MergeEntity(Entity& held, const pb::entity& message,
                             const std::function<void(const std::vector<Tid>& deleted)>& propertiesMerged) {
  const Ref<Entity> incoming = ReadEntity(message);
  PropertyMap& properties = *held.DynamicPropertyMap();
  std::vector<Tid> deleted = properties.Keys();
  // Compares with the message and not with `incoming`, which lacks the properties of an unknown
  // kind. Held {1, 2, 3} against a message with 2, 4 and an undecodable 3 deletes 1, merges 2,
  // adds 4 and leaves 3 alone.
  std::erase_if(deleted, [&](Tid tid) { return message.dynamic_property().contains(tid); });
  for (const Tid tid : deleted) properties.DelItem(tid);
  for (const auto& [tid, value] : incoming->DynamicPropertyMap()) ResetDynamicProperty(properties, tid, value);
  if (propertiesMerged) propertiesMerged(deleted);

  MergeFlows(*held.FlowRunningMap(), *incoming->FlowRunningMap());
  MergeBuffs(*held.BuffList(), *incoming->BuffList());
  MergeUids(*held.Children(), *incoming->Children());
  MergeUids(*held.Entities(), *incoming->Entities());
  held.Owner()->SetValue(message.owner());
  return deleted;
}

void ResetDynamicProperty(PropertyMap& properties, Tid propertyTid, Ptr<Object> value) {
  MergeEntry(properties, propertyTid, value);
}

}  // namespace rules
