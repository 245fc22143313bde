/*
 * Flattens a role's state into keyed text rows, changes such rows as server messages arrive, and
 * lists where two sets of rows differ. Of fills the rows from a whole state; the Apply overloads
 * then alter them in the order the caller passes the messages. Values reach m_Rows through the
 * three-argument Set, so a kind must be formatted alike in Of and in Apply, or equal states would
 * compare as different. Beside the rows, m_TalkChains keeps the chain of each finished talk,
 * because a data_sync replaces talks a chain at a time.
 */
#include "support/whole/role_rows.h"

#include "base/text/text.h"
#include "orvanta/task/task.h"
#include "rules/protobuf/data_sync.pb.h"
#include "rules/protobuf/net_logic.pb.h"
#include "rules/protobuf/net_resource.pb.h"
#include "rules/protobuf/net_task.pb.h"

namespace server {
namespace {

/// A talk's chain may be unknown: the reply to a finished talk lists its chain's talks, and not the chain.
constexpr Tid kUnknownChain = 0;

// Only for reading: rows are compared by their exact text, so two entities that differ past the
// cut still count as different, though both may print the same. 300 bytes stay whole; 301 become
// 300 and the dots.
std::string Shown(const rules::Message& value) {
  // Enough to tell two apart in a report; a whole entity can run to pages.
  constexpr size_t kLongest = 300;
  std::string text = MessageToString(value);
  if (text.size() > kLongest) text = text.substr(0, kLongest) + "...";
  return text;
}

// A task without the extra gets 0, so two such instances of one tid would share a row and the
// later would replace the earlier.
int64_t InstanceUid(const pb::task& task) {
  const auto uid = task.extra().find(Task::EXTRA_UID);
  return uid == task.extra().end() ? 0 : uid->second.int64_value();
}

}  // namespace

RoleRows RoleRows::Of(const RoleState& state) {
  RoleRows rows;
  for (const auto& [containerTid, container] : state.resources.resource_container_map()) {
    for (const pb::resource& stack : container.resources()) {
      // The uid is in the key and the tid in the value: 5 of tid 30 reads "30:5". The empty shown
      // text makes Difference print the exact one.
      rows.Set({Kind::Stack, containerTid, stack.uid()}, Format("{0}:{1}", stack.tid(), stack.count()), "");
    }
  }
  for (const auto& [tid, currency] : state.resources.currency_container_map()) {
    rows.Set({Kind::Currency, tid}, Format("{0}", currency.value()), "");
  }
  for (const Tid tid : state.resources.unlocks()) rows.Set({Kind::Unlock, tid}, "1", "");
  for (const auto& [tid, instances] : state.tasks.tasks_map()) {
    for (const pb::task& task : instances.value()) rows.SetTask(task);
  }
  for (const auto& [tid, value] : state.tasks.counter_map()) rows.SetCounter({Kind::Counter, tid}, value);
  for (const auto& [tid, values] : state.tasks.dynamic_counter_map()) {
    for (const auto& [id, value] : values.value()) rows.SetCounter({Kind::Counter, tid, id}, value);
  }
  for (const auto& [start, talks] : state.talks.talks_map()) {
    for (const Tid talk : talks.value()) {
      rows.Set({Kind::Talk, talk}, "1", "");
      rows.m_TalkChains[talk] = start;
    }
  }
  // A whole state deletes nothing, hence the two empty lists.
  rows.ApplyLogic(state.logic.entity_map(), state.logic.dynamic_property_map(), std::vector<Uid>(), std::vector<Tid>());
  return rows;
}

// Deletions come before updates of the same kind, so that what a sync names in both ends up with
// its updated value.
void RoleRows::Apply(const pb::data_sync& sync) {
  for (const auto& [containerTid, uids] : sync.delete_resources()) {
    for (const Uid uid : uids.value()) m_Rows.erase({Kind::Stack, containerTid, uid});
  }
  for (const auto& [containerTid, container] : sync.update_resources()) {
    for (const pb::resource& stack : container.resources()) {
      Set({Kind::Stack, containerTid, stack.uid()}, Format("{0}:{1}", stack.tid(), stack.count()), "");
    }
  }
  for (const auto& [tid, currency] : sync.update_resource_currencies()) {
    Set({Kind::Currency, tid}, Format("{0}", currency.value()), "");
  }
  // A list that is sent replaces all unlocks. An empty one looks the same as none sent, and leaves
  // the rows as they are.
  if (sync.update_unlock_resources_size() > 0) {
    std::erase_if(m_Rows, [](const auto& row) { return row.first.kind == Kind::Unlock; });
    for (const Tid tid : sync.update_unlock_resources()) Set({Kind::Unlock, tid}, "1", "");
  }
  for (const Tid tid : sync.delete_tasks()) EraseAll(Kind::Task, tid);
  for (const auto& [tid, instances] : sync.update_tasks()) {
    // The update lists all instances of the tid, so one that it leaves out must go; an empty list
    // removes them all.
    EraseAll(Kind::Task, tid);
    for (const pb::task& task : instances.value()) SetTask(task);
  }
  // Counters here are totals that overwrite the row, not amounts to add.
  for (const auto& [tid, value] : sync.update_task_counters()) SetCounter({Kind::Counter, tid}, value);
  for (const auto& [tid, values] : sync.update_task_dynamic_counters()) {
    for (const auto& [id, value] : values.value()) SetCounter({Kind::Counter, tid, id}, value);
  }
  for (const auto& [start, talks] : sync.update_talks()) {
    // The whole chain: what it no longer lists is no longer finished.
    for (auto talk = m_TalkChains.begin(); talk != m_TalkChains.end();) {
      // With talks 10 and 11 known in chain 10, a sync that lists only 10 for that chain first
      // drops both and then sets 10 again, so 11 is gone.
      if (talk->second != start) {
        ++talk;
        continue;
      }
      m_Rows.erase({Kind::Talk, talk->first});
      talk = m_TalkChains.erase(talk);
    }
    for (const Tid talk : talks.value()) {
      Set({Kind::Talk, talk}, "1", "");
      // Overwrites, so a talk whose chain was unknown until now gets its chain here.
      m_TalkChains[talk] = start;
    }
  }
  ApplyLogic(sync.update_entities(), sync.update_dynamic_properties(), sync.delete_entities(),
             sync.delete_dynamic_properties());
}

void RoleRows::Apply(const pb::net_res_change& push) {
  for (const pb::net_res_change_resource& change : push.resources()) {
    const Key row{Kind::Stack, change.container(), change.value().uid()};
    // A deletion needs only the container and uid; any other type carries the stack's new count,
    // which replaces the old.
    if (change.type() == pb::del) {
      m_Rows.erase(row);
    } else {
      Set(row, Format("{0}:{1}", change.value().tid(), change.value().count()), "");
    }
  }
  for (const pb::net_res_change_currency& currency : push.currency()) {
    Set({Kind::Currency, currency.tid()}, Format("{0}", currency.value()), "");
  }
}

void RoleRows::Apply(const pb::net_unlock_res_change& push) {
  for (const Tid tid : push.resources()) Set({Kind::Unlock, tid}, "1", "");
}

// With a row at 5, a push of 3 gives 8 when it adds and 3 when it does not. A missing row counts
// as 0, which fits SetCounter's dropping of zeros. A dynamic_id of 0 gives the same key as a plain
// counter.
void RoleRows::Apply(const pb::net_counter_change& push, bool adds) {
  const Key row{Kind::Counter, push.counter_id(), push.dynamic_id()};
  const auto before = m_Rows.find(row);
  const int64_t base = adds && before != m_Rows.end() ? ParseInt64(before->second.exact).value_or(0) : 0;
  SetCounter(row, base + push.value());
}

// Works by instance: others of the same tid keep their rows, unlike in a data_sync, which replaces
// or deletes a tid as a whole.
void RoleRows::Apply(const pb::net_task_change& push) {
  for (const auto& [tid, uids] : push.deletes()) {
    for (const int64_t uid : uids.value()) m_Rows.erase({Kind::Task, tid, uid});
  }
  for (const pb::task& task : push.tasks()) SetTask(task);
}

void RoleRows::Apply(const pb::net_tarnwick_change& push) {
  ApplyLogic(push.entity_map(), push.dynamic_attribute(), push.delete_entities(), push.delete_dynamic_properties());
}

void RoleRows::Apply(const pb::net_tarnwick_back& reply) {
  ApplyLogic(reply.entity_map(), reply.dynamic_attribute(), reply.delete_entities(), reply.delete_dynamic_properties());
}

void RoleRows::Apply(const pb::net_talk_over_back& reply) {
  if (!reply.state()) return;
  // A talk of the reply whose chain is on record lends it to the others: if 10 is known in chain
  // 10, a reply with 10 and 11 puts 11 there too. If several are known, the last decides.
  Tid chain = kUnknownChain;
  for (const Tid talk : reply.talks()) {
    if (const auto known = m_TalkChains.find(talk); known != m_TalkChains.end()) chain = known->second;
  }
  for (const Tid talk : reply.talks()) {
    Set({Kind::Talk, talk}, "1", "");
    // Keeps a chain already on record; only new talks take the one found above.
    m_TalkChains.try_emplace(talk, chain);
  }
}

void RoleRows::ApplyLogic(const auto& entities, const auto& properties, const auto& deletedEntities,
                          const auto& deletedProperties) {
  // Deletions first, so that a uid or tid both deleted and sent again keeps its new value.
  for (const Uid uid : deletedEntities) m_Rows.erase({Kind::Entity, uid});
  for (const Tid tid : deletedProperties) m_Rows.erase({Kind::Property, tid});
  for (const auto& [uid, entity] : entities) Set({Kind::Entity, uid}, entity);
  for (const auto& [tid, value] : properties) Set({Kind::Property, tid}, value);
}

void RoleRows::Set(Key row, std::string exact, std::string shown) {
  m_Rows[row] = {std::move(exact), std::move(shown)};
}

// The serialized form is compared, and the readable, shortened text is printed.
void RoleRows::Set(Key row, const rules::Message& value) { Set(row, SerializeMessage(value), Shown(value)); }

void RoleRows::SetCounter(Key row, int64_t value) {
  // A counter starts at 0, so one at 0 may or may not have a row.
  if (value == 0) {
    // Dropped on both sides, so a saved 0 against a counter that no reply ever named is no
    // difference.
    m_Rows.erase(row);
  } else {
    Set(row, Format("{0}", value), "");
  }
}

void RoleRows::SetTask(const pb::task& task) { Set({Kind::Task, task.tid(), InstanceUid(task)}, task); }

// Matches whatever the subkey, so all instances of a task tid go at once.
void RoleRows::EraseAll(Kind kind, int64_t key) {
  std::erase_if(m_Rows, [&](const auto& row) { return row.first.kind == kind && row.first.key == key; });
}

// Walks the union of both key sets, so a row that only one side has is reported too, with
// "nothing" for the other. A counter 72 of entity 1 saved as 3 but never confirmed gives "counter
// 72:1: saved 3, confirmed nothing".
std::string RoleRows::Difference(const RoleRows& saved, const RoleRows& confirmed) {
  // Indexed by the number of the Kind, so the names must stand in the enum's order and grow with
  // it.
  constexpr std::array<std::string_view, 8> kNames{"stack",   "currency", "unlock", "task",
                                                   "counter", "talk",     "entity", "property"};
  std::set<Key> keys;
  for (const auto& [key, _] : saved.m_Rows) keys.insert(key);
  for (const auto& [key, _] : confirmed.m_Rows) keys.insert(key);
  const auto show = [](const std::map<Key, Value>& rows, const Key& key) -> std::string {
    const auto row = rows.find(key);
    if (row == rows.end()) return "nothing";
    return row->second.shown.empty() ? row->second.exact : row->second.shown;
  };
  std::string lines;
  for (const Key& key : keys) {
    const auto inSaved = saved.m_Rows.find(key), inConfirmed = confirmed.m_Rows.find(key);
    const bool same = inSaved != saved.m_Rows.end() && inConfirmed != confirmed.m_Rows.end() &&
                      inSaved->second.exact == inConfirmed->second.exact;
    if (same) continue;
    // "stack 1:7" is container 1's stack 7; "counter 72:1" counter 72 of entity 1.
    const std::string name = key.subkey != 0 ? Format("{0}:{1}", key.key, key.subkey) : Format("{0}", key.key);
    lines += Format("{0} {1}: saved {2}, confirmed {3}\n", kNames[static_cast<size_t>(key.kind)], name,
                    show(saved.m_Rows, key), show(confirmed.m_Rows, key));
  }
  return lines;
}

}  // namespace server
