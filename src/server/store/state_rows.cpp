/*
 * Translates between the changes in a data_sync and the keyed rows of a role's file, in both
 * directions. A stateless struct for each section pairs a Save, which turns changes into row
 * deletions and puts, with a Load, which folds one row back into a RoleState. The table kSections
 * gathers them as function pointers: saving runs through the whole table, while reading picks the
 * section by the row's kind. What Save writes as key, subkey and value must therefore be what Load
 * of the same struct expects, and rows already saved bind both.
 */
#include "server/store/state_rows.h"

#include "rules/protobuf/message.h"

namespace server {
namespace {

using Kind = RoleStore::Kind;

/// The containers' capacities and their stacks.
struct Resources {
  static constexpr Kind kKinds[] = {Kind::Capacity, Kind::Stack};

  static void Save(const pb::data_sync& changes, RoleStore& rows) {
    for (const auto& [tid, uids] : changes.delete_resources()) {
      // Takes away the stack's row alone; the container's capacity row stays. The container is
      // part of the key, so a stack that moves to another container leaves its old row behind
      // unless the changes also delete it there.
      for (const Uid uid : uids.value()) rows.Delete({Kind::Stack, tid, uid});
    }
    for (const auto& [tid, container] : changes.update_resources()) {
      // Written for each container in the update, even where just a stack changed, so the changes
      // must carry the current capacity.
      rows.Put({Kind::Capacity, tid}, std::to_string(container.capacity()));
      // Stacks that the update does not list keep their rows: if container 5 holds stacks 10 and
      // 11 and the update lists 10, the row of 11 is untouched.
      for (const pb::resource& stack : container.resources())
        rows.Put({Kind::Stack, tid, stack.uid()}, SerializeMessage(stack));
    }
  }

  static void Load(const RoleStore::Key& row, const std::string& value, RoleState& state) {
    // The map makes the container on first use, so its capacity and stack rows may come in either
    // order.
    pb::resource_container& container = (*state.resources.mutable_resource_container_map())[row.key];
    if (row.kind == Kind::Capacity) return container.set_capacity(RoleStore::NumberIn(value));
    // Appended with no look at the uids already there, so reading a row twice into one state would
    // list its stack twice.
    MergeMessage(*container.add_resources(), value);
  }
};

struct Currencies {
  static constexpr Kind kKinds[] = {Kind::Currency};

  static void Save(const pb::data_sync& changes, RoleStore& rows) {
    for (const auto& [tid, currency] : changes.update_resource_currencies()) {
      rows.Put({Kind::Currency, tid}, SerializeMessage(currency));
    }
  }

  static void Load(const RoleStore::Key& row, const std::string& value, RoleState& state) {
    MergeMessage((*state.resources.mutable_currency_container_map())[row.key], value);
  }
};

/// The resources that the player has come to know; a tid is never taken off the list.
struct Unlocks {
  static constexpr Kind kKinds[] = {Kind::Unlock};

  static void Save(const pb::data_sync& changes, RoleStore& rows) {
    // The key says it all: Load takes the tid from it and ignores the value.
    for (const Tid tid : changes.update_unlock_resources()) rows.Put({Kind::Unlock, tid}, "");
  }

  static void Load(const RoleStore::Key& row, const std::string&, RoleState& state) {
    state.resources.add_unlocks(row.key);
  }
};

/// All the instances of a tid, together.
struct Tasks {
  static constexpr Kind kKinds[] = {Kind::Tasks};

  static void Save(const pb::data_sync& changes, RoleStore& rows) {
    // Before the updates, so that a tid both deleted and updated ends with its new instances.
    for (const Tid tid : changes.delete_tasks()) rows.Delete({Kind::Tasks, tid});
    for (const auto& [tid, instances] : changes.update_tasks())
      rows.Put({Kind::Tasks, tid}, SerializeMessage(instances));
  }

  static void Load(const RoleStore::Key& row, const std::string& value, RoleState& state) {
    MergeMessage((*state.tasks.mutable_tasks_map())[row.key], value);
  }
};

/// The plain counters, and the dynamic ones by their ids. Unlike a client, the server records only those that changed.
struct Counters {
  static constexpr Kind kKinds[] = {Kind::Counter, Kind::DynamicCounter};

  static void Save(const pb::data_sync& changes, RoleStore& rows) {
    for (const auto& [tid, value] : changes.update_task_counters())
      rows.Put({Kind::Counter, tid}, std::to_string(value));
    for (const auto& [tid, values] : changes.update_task_dynamic_counters()) {
      // Value 12 of counter 7 under id 3 becomes the row {DynamicCounter, 7, 3} holding "12", and
      // Load puts it back under the same two ids.
      for (const auto& [id, value] : values.value()) rows.Put({Kind::DynamicCounter, tid, id}, std::to_string(value));
    }
  }

  static void Load(const RoleStore::Key& row, const std::string& value, RoleState& state) {
    if (row.kind == Kind::Counter) {
      (*state.tasks.mutable_counter_map())[row.key] = RoleStore::NumberIn(value);
      return;
    }
    (*(*state.tasks.mutable_dynamic_counter_map())[row.key].mutable_value())[row.subkey] = RoleStore::NumberIn(value);
  }
};

/// Whole records, by uid.
struct Entities {
  static constexpr Kind kKinds[] = {Kind::Entity};

  static void Save(const pb::data_sync& changes, RoleStore& rows) {
    for (const Uid uid : changes.delete_entities()) rows.Delete({Kind::Entity, uid});
    for (const auto& [uid, entity] : changes.update_entities()) rows.Put({Kind::Entity, uid}, SerializeMessage(entity));
  }

  static void Load(const RoleStore::Key& row, const std::string& value, RoleState& state) {
    MergeMessage((*state.logic.mutable_entity_map())[row.key], value);
  }
};

/// The role's dynamic properties, by tid.
struct Properties {
  static constexpr Kind kKinds[] = {Kind::Property};

  static void Save(const pb::data_sync& changes, RoleStore& rows) {
    for (const Tid tid : changes.delete_dynamic_properties()) rows.Delete({Kind::Property, tid});
    for (const auto& [tid, value] : changes.update_dynamic_properties())
      rows.Put({Kind::Property, tid}, SerializeMessage(value));
  }

  static void Load(const RoleStore::Key& row, const std::string& value, RoleState& state) {
    MergeMessage((*state.logic.mutable_dynamic_property_map())[row.key], value);
  }
};

/// The talks over, by the first of their chain. The managers here hold none: the server changes them itself.
struct Talks {
  static constexpr Kind kKinds[] = {Kind::Talks};

  static void Save(const pb::data_sync& changes, RoleStore& rows) {
    // One row holds the chain's whole list, so an update must carry the talks that were over
    // before as well as the new ones.
    for (const auto& [start, talks] : changes.update_talks()) rows.Put({Kind::Talks, start}, SerializeMessage(talks));
  }

  static void Load(const RoleStore::Key& row, const std::string& value, RoleState& state) {
    MergeMessage((*state.talks.mutable_talks_map())[row.key], value);
  }
};

/// The rows of one section.
struct SectionRows {
  void (*save)(const pb::data_sync& changes, RoleStore& rows);
  void (*load)(const RoleStore::Key& row, const std::string& value, RoleState& state);
  // Views the section's static array, so it stays valid for as long as the program runs.
  std::span<const Kind> kinds;
};

template <class S>
constexpr SectionRows RowsOf() {
  return {.save = &S::Save, .load = &S::Load, .kinds = S::kKinds};
}

/// In the order of the data_sync's sections.
constexpr SectionRows kSections[] = {
    RowsOf<Resources>(), RowsOf<Currencies>(), RowsOf<Unlocks>(),    RowsOf<Tasks>(),
    RowsOf<Counters>(),  RowsOf<Entities>(),   RowsOf<Properties>(), RowsOf<Talks>(),
};

// Null for kinds that belong to no section, such as Outbox or SceneBirth. The first match wins, so
// a kind must be listed by one section alone.
const SectionRows* Keeping(Kind kind) {
  for (const SectionRows& section : kSections) {
    if (std::ranges::count(section.kinds, kind) > 0) return &section;
  }
  return nullptr;
}

}  // namespace

// Opens no transaction of its own: the sections are kept or dropped together only if the caller
// wraps the call in one.
void SaveState(const pb::data_sync& changes, RoleStore& rows) {
  for (const SectionRows& section : kSections) section.save(changes, rows);
}

bool IsStateRow(RoleStore::Kind kind) { return Keeping(kind) != nullptr; }

// Adds to the state without clearing it, so a full load starts from an empty one.
bool ReadStateRow(const RoleStore::Key& row, const std::string& value, RoleState& state) {
  const SectionRows* section = Keeping(row.kind);
  if (section) section->load(row, value, state);
  return section != nullptr;
}

// Reads the single row directly, without building a RoleState. A chain that has no row is no
// error: a fallback value is parsed in its place.
pb::data_sync::int64_array SavedTalks(RoleStore& rows, Tid talkStartId) {
  return ParseMessage<pb::data_sync::int64_array>(rows.Get({Kind::Talks, talkStartId}).value_or(""));
}

}  // namespace server
