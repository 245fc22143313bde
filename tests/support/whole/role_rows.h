// A role's state as rows, so that what the server saved can be held against what its replies confirmed.
#pragma once

#include "rules/protobuf/message.h"
#include "server/store/role_store.h"

namespace rules::pb {
class net_counter_change;
class net_res_change;
class net_talk_over_back;
class net_tarnwick_back;
class net_tarnwick_change;
class net_task_change;
class net_unlock_res_change;
}  // namespace rules::pb

namespace server {

/// A role's state as rows that two can be compared by: one a stack, currency, unlock, task instance, counter, finished
/// talk, entity or dynamic property, each with its value as text. What a login shows, or what the replies told since.
class RoleRows {
 public:
  static RoleRows Of(const RoleState& state);
  /// What a confirmed data_sync keeps.
  void Apply(const pb::data_sync& sync);
  // The pushes: 2001, 2010, 2004 or 2005 (`adds` for 2004), 2007 and 2008.
  void Apply(const pb::net_res_change& push);
  void Apply(const pb::net_unlock_res_change& push);
  void Apply(const pb::net_counter_change& push, bool adds);
  void Apply(const pb::net_task_change& push);
  void Apply(const pb::net_tarnwick_change& push);
  // The replies that tell changes: the flows' and a finished talk's.
  void Apply(const pb::net_tarnwick_back& reply);
  void Apply(const pb::net_talk_over_back& reply);
  /// Each line a row in which the two differ, in the order of kinds above; empty when they agree.
  static std::string Difference(const RoleRows& saved, const RoleRows& confirmed);

 private:
  enum class Kind { Stack, Currency, Unlock, Task, Counter, Talk, Entity, Property };
  struct Key {
    Kind kind;
    int64_t key = 0;
    int64_t subkey = 0;
    auto operator<=>(const Key&) const = default;
  };
  struct Value {
    std::string exact;  ///< compared
    std::string shown;
  };

  void Set(Key row, std::string exact, std::string shown);
  void Set(Key row, const rules::Message& value);
  void SetCounter(Key row, int64_t value);
  /// Every row of that kind whose key is `key`.
  void EraseAll(Kind kind, int64_t key);
  void SetTask(const pb::task& task);
  void ApplyLogic(const auto& entities, const auto& properties, const auto& deletedEntities,
                  const auto& deletedProperties);

  std::map<Key, Value> m_Rows;
  /// The first talk of the chain that a finished talk belongs to, where that is known; a data_sync names chains.
  std::map<Tid, Tid> m_TalkChains;
};

}  // namespace server
