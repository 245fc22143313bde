#include "support/whole/chaos_run.h"

#include <iostream>

#include "base/text/text.h"
#include "display/play/play_script.h"
#include "orvanta/task/task.h"
#include "rules/logic/properties.schema.h"
#include "rules/protobuf/collection.pb.h"
#include "rules/protobuf/data_sync.pb.h"
#include "rules/protobuf/net_logic.pb.h"
#include "rules/protobuf/net_login.pb.h"
#include "rules/protobuf/net_resource.pb.h"
#include "rules/protobuf/net_task.pb.h"
#include "rules/table/automation.schema.h"
#include "rules/table/structure.schema.h"
#include "support/server/local_server.h"
#include "support/server/wire_client.h"
#include "support/whole/script_chains.h"

namespace server {
namespace {

const Path kSource = ISLAND_SOURCE_DIR;

struct CommandShape {
  int64_t id;
  bool isAnswered;
};
#define ANSWERED(id, name, request, reply) CommandShape{id, true},
#define UNANSWERED(id, name, request) CommandShape{id, false},
constexpr std::array kCommandShapes{PROTOCOL_COMMANDS(ANSWERED, UNANSWERED)};
#undef ANSWERED
#undef UNANSWERED

bool IsAnswered(int64_t cmd) {
  const auto shape = std::ranges::find(kCommandShapes, cmd, &CommandShape::id);
  return shape != kCommandShapes.end() && shape->isAnswered;
}

/// Of a frame: the payload's length, most significant byte first.
constexpr size_t kHeaderLength = 4;

bool IsLogin(int64_t cmd) { return cmd == Cmd::Login.id || cmd == Cmd::LoginDev.id; }

void Say(std::string_view line) { std::cout << "chaos: " << line << std::endl; }

}  // namespace

// RoleRows

namespace {

/// A talk's chain may be unknown: the reply to a finished talk lists its chain's talks, and not the chain.
constexpr Tid kUnknownChain = 0;

std::string Shown(const rules::Message& value) {
  // Enough to tell two apart in a report; a whole entity can run to pages.
  constexpr size_t kLongest = 300;
  std::string text = MessageToString(value);
  if (text.size() > kLongest) text = text.substr(0, kLongest) + "...";
  return text;
}

int64_t InstanceUid(const pb::task& task) {
  const auto uid = task.extra().find(Task::EXTRA_UID);
  return uid == task.extra().end() ? 0 : uid->second.int64_value();
}

}  // namespace

RoleRows RoleRows::Of(const RoleState& state) {
  RoleRows rows;
  for (const auto& [containerTid, container] : state.resources.resource_container_map()) {
    for (const pb::resource& stack : container.resources()) {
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
  rows.ApplyLogic(state.logic.entity_map(), state.logic.dynamic_property_map(), std::vector<Uid>(), std::vector<Tid>());
  return rows;
}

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
  if (sync.update_unlock_resources_size() > 0) {
    std::erase_if(m_Rows, [](const auto& row) { return row.first.kind == Kind::Unlock; });
    for (const Tid tid : sync.update_unlock_resources()) Set({Kind::Unlock, tid}, "1", "");
  }
  for (const Tid tid : sync.delete_tasks()) EraseAll(Kind::Task, tid);
  for (const auto& [tid, instances] : sync.update_tasks()) {
    EraseAll(Kind::Task, tid);
    for (const pb::task& task : instances.value()) SetTask(task);
  }
  for (const auto& [tid, value] : sync.update_task_counters()) SetCounter({Kind::Counter, tid}, value);
  for (const auto& [tid, values] : sync.update_task_dynamic_counters()) {
    for (const auto& [id, value] : values.value()) SetCounter({Kind::Counter, tid, id}, value);
  }
  for (const auto& [start, talks] : sync.update_talks()) {
    // The whole chain: what it no longer lists is no longer finished.
    for (auto talk = m_TalkChains.begin(); talk != m_TalkChains.end();) {
      if (talk->second != start) {
        ++talk;
        continue;
      }
      m_Rows.erase({Kind::Talk, talk->first});
      talk = m_TalkChains.erase(talk);
    }
    for (const Tid talk : talks.value()) {
      Set({Kind::Talk, talk}, "1", "");
      m_TalkChains[talk] = start;
    }
  }
  ApplyLogic(sync.update_entities(), sync.update_dynamic_properties(), sync.delete_entities(),
             sync.delete_dynamic_properties());
}

void RoleRows::Apply(const pb::net_res_change& push) {
  for (const pb::net_res_change_resource& change : push.resources()) {
    const Key row{Kind::Stack, change.container(), change.value().uid()};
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

void RoleRows::Apply(const pb::net_counter_change& push, bool adds) {
  const Key row{Kind::Counter, push.counter_id(), push.dynamic_id()};
  const auto before = m_Rows.find(row);
  const int64_t base = adds && before != m_Rows.end() ? ParseInt64(before->second.exact).value_or(0) : 0;
  SetCounter(row, base + push.value());
}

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
  Tid chain = kUnknownChain;
  for (const Tid talk : reply.talks()) {
    if (const auto known = m_TalkChains.find(talk); known != m_TalkChains.end()) chain = known->second;
  }
  for (const Tid talk : reply.talks()) {
    Set({Kind::Talk, talk}, "1", "");
    m_TalkChains.try_emplace(talk, chain);
  }
}

void RoleRows::ApplyLogic(const auto& entities, const auto& properties, const auto& deletedEntities,
                          const auto& deletedProperties) {
  for (const Uid uid : deletedEntities) m_Rows.erase({Kind::Entity, uid});
  for (const Tid tid : deletedProperties) m_Rows.erase({Kind::Property, tid});
  for (const auto& [uid, entity] : entities) Set({Kind::Entity, uid}, entity);
  for (const auto& [tid, value] : properties) Set({Kind::Property, tid}, value);
}

void RoleRows::Set(Key row, std::string exact, std::string shown) {
  m_Rows[row] = {std::move(exact), std::move(shown)};
}

void RoleRows::Set(Key row, const rules::Message& value) { Set(row, SerializeMessage(value), Shown(value)); }

void RoleRows::SetCounter(Key row, int64_t value) {
  // A counter starts at 0, so one at 0 may or may not have a row.
  if (value == 0) {
    m_Rows.erase(row);
  } else {
    Set(row, Format("{0}", value), "");
  }
}

void RoleRows::SetTask(const pb::task& task) { Set({Kind::Task, task.tid(), InstanceUid(task)}, task); }

void RoleRows::EraseAll(Kind kind, int64_t key) {
  std::erase_if(m_Rows, [&](const auto& row) { return row.first.kind == kind && row.first.key == key; });
}

std::string RoleRows::Difference(const RoleRows& saved, const RoleRows& confirmed) {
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

// ConfirmedReplies

void ConfirmedReplies::Follow(CuttingProxy& proxy) {
  m_Proxy = &proxy;
  proxy.SetWatch([this](CuttingProxy::Passed direction, std::string_view bytes) { Watch(direction, bytes); });
}

void ConfirmedReplies::CutAfterReply(int64_t cmd, int count, int64_t withinBytes, Tid flow) {
  const std::scoped_lock lock(m_Mutex);
  m_ReplyCut = {cmd, count, withinBytes, flow};
}

bool ConfirmedReplies::CountsFor(int64_t cmd, const std::string& request, int64_t cutCmd, Tid flow) {
  if (cmd != cutCmd) return false;
  if (flow == 0) return true;
  const auto flows = ParseMessage<pb::net_tarnwick>(request);
  return flows.requests_size() > 0 && flows.requests(0).flow_id() == flow;
}

void ConfirmedReplies::CutInsideRequest(int64_t cmd, int count, Tid flow) {
  {
    const std::scoped_lock lock(m_Mutex);
    m_InsideCut = {cmd, count, flow};
  }
  // Not under the lock: the proxy asks with its own held, and the limit then takes this one.
  m_Proxy->SetLimit([this](CuttingProxy::Passed direction, std::string_view bytes) { return Limit(direction, bytes); });
}

size_t ConfirmedReplies::Limit(CuttingProxy::Passed direction, std::string_view bytes) {
  const std::scoped_lock lock(m_Mutex);
  if (direction != CuttingProxy::Passed::ToServer || m_InsideCut.seen >= m_InsideCut.after ||
      m_ToServer.handshakeFrames > 0) {
    return bytes.size();
  }
  // The frames that these bytes complete, read ahead of the watch, which sees them only once they have passed.
  const std::string stream = m_ToServer.partial + std::string(bytes);
  for (size_t start = 0; start + kHeaderLength <= stream.size();) {
    size_t length = 0;
    for (size_t i = 0; i < kHeaderLength; ++i) length = length << 8 | static_cast<uint8_t>(stream[start + i]);
    if (start + kHeaderLength + length > stream.size()) break;
    const std::string payload = m_Scrambler.Xor(stream.substr(start + kHeaderLength, length));
    if (!payload.empty()) {
      const auto request = ParseMessage<pb::c2s>(payload);
      if (CountsFor(request.cmd(), request.data(), m_InsideCut.cmd, m_InsideCut.flow) &&
          ++m_InsideCut.seen == m_InsideCut.after) {
        const size_t middle = start + kHeaderLength + length / 2;
        return middle > m_ToServer.partial.size() ? middle - m_ToServer.partial.size() : 0;
      }
    }
    start += kHeaderLength + length;
  }
  return bytes.size();
}

void ConfirmedReplies::CutAfterRequest(int64_t cmd, int count, Tid flow) {
  const std::scoped_lock lock(m_Mutex);
  m_RequestCut = {cmd, count, flow};
}

RoleRows ConfirmedReplies::Confirmed() const {
  const std::scoped_lock lock(m_Mutex);
  return m_Confirmed;
}

Uid ConfirmedReplies::RoleId() const {
  const std::scoped_lock lock(m_Mutex);
  return m_RoleId;
}

int ConfirmedReplies::ConfirmedCount() const {
  const std::scoped_lock lock(m_Mutex);
  return m_ConfirmedCount;
}

int ConfirmedReplies::Logins() const {
  const std::scoped_lock lock(m_Mutex);
  return m_Logins;
}

int ConfirmedReplies::Waiting() const {
  const std::scoped_lock lock(m_Mutex);
  return static_cast<int>(m_Waiting.size());
}

bool ConfirmedReplies::HoldWhileQuiet() {
  const auto quiet = [this] {
    const std::scoped_lock lock(m_Mutex);
    return m_Waiting.empty() && m_ToServer.partial.empty() && m_ToClient.partial.empty();
  };
  if (m_Proxy->IsHeld() || !quiet()) return false;
  m_Proxy->Hold();
  // Bytes that the proxy's thread was passing as the hold began are seen before it stops: a request among them waits.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  if (quiet()) return true;
  m_Proxy->Release();
  return false;
}

std::string ConfirmedReplies::Summary() const {
  const std::scoped_lock lock(m_Mutex);
  std::string text;
  for (const auto& [cmd, count] : m_ConfirmedByCommand) text += Format(" {0}:{1}", cmd, count);
  if (!m_RefusedByCommand.empty()) text += "; refused";
  for (const auto& [cmd, count] : m_RefusedByCommand) text += Format(" {0}:{1}", cmd, count);
  return text;
}

void ConfirmedReplies::Watch(CuttingProxy::Passed direction, std::string_view bytes) {
  const std::scoped_lock lock(m_Mutex);
  if (direction == CuttingProxy::Passed::Connection) {
    // Not every new connection follows a cut: a script's game quits, or is killed.
    if (m_Proxy->Cuts() > m_CutsTold) {
      m_CutsTold = m_Proxy->Cuts();
      SayWhatWasCut();
    }
    // A new handshake: the proof and the client's time come unscrambled, and so does the server's time.
    m_ToServer = {.handshakeFrames = 2};
    m_ToClient = {.handshakeFrames = 1};
    m_Waiting.clear();
    return;
  }
  Direction& stream = direction == CuttingProxy::Passed::ToServer ? m_ToServer : m_ToClient;
  stream.partial += bytes;
  for (std::string& payload : stream.reader.ReadAll(bytes)) {
    stream.partial.erase(0, kHeaderLength + payload.size());
    if (stream.handshakeFrames > 0) {
      --stream.handshakeFrames;
      if (direction == CuttingProxy::Passed::ToClient) m_Scrambler.SetKey(payload);
      continue;
    }
    if (payload.empty()) continue;  // a heartbeat, or the server's close
    payload = m_Scrambler.Xor(std::move(payload));
    direction == CuttingProxy::Passed::ToServer ? FromClient(payload) : FromServer(payload);
  }
  if (m_Waiting.empty() && m_CutsBetweenRequests.exchange(false)) m_Proxy->CutNow();
  if (m_ConfirmedCount >= m_HoldAfter && m_Waiting.empty() && !m_Proxy->IsHeld()) {
    m_HoldAfter = std::numeric_limits<int>::max();
    m_Proxy->Hold();
  }
}

void ConfirmedReplies::SayWhatWasCut() const {
  std::string unanswered;
  for (const auto& [key, request] : m_Waiting) {
    unanswered += Format(" {0}", key.first);
    if (key.first == Cmd::TarnwickDo.id) {
      const auto flows = ParseMessage<pb::net_tarnwick>(request);
      if (flows.requests_size() > 0) unanswered += Format(" (flow {0})", flows.requests(0).flow_id());
    }
  }
  std::string inside;
  const auto cutShort = [&](const Direction& stream, std::string_view what) {
    if (stream.partial.empty()) return;
    inside += Format(", inside {0}", what);
    if (const int64_t cmd = CommandOfPartial(stream)) inside += Format(" of {0}", cmd);
  };
  cutShort(m_ToServer, "a request");
  cutShort(m_ToClient, "a reply or push");
  Say(Format("cut with {0}{1}{2}", unanswered.empty() ? "nothing unanswered" : "unanswered:", unanswered, inside));
}

int64_t ConfirmedReplies::CommandOfPartial(const Direction& stream) const {
  if (stream.handshakeFrames > 0 || stream.partial.size() <= kHeaderLength) return 0;
  // Both envelopes begin with the command: field 1, a varint.
  const std::string payload = m_Scrambler.Xor(stream.partial.substr(kHeaderLength));
  if (static_cast<uint8_t>(payload[0]) != 0x08) return 0;
  int64_t cmd = 0;
  for (size_t i = 1, shift = 0; i < payload.size() && shift < 64; ++i, shift += 7) {
    cmd |= static_cast<int64_t>(payload[i] & 0x7f) << shift;
    if ((payload[i] & 0x80) == 0) return cmd;
  }
  return 0;
}

void ConfirmedReplies::FromClient(const std::string& payload) {
  const auto request = ParseMessage<pb::c2s>(payload);
  if (!IsAnswered(request.cmd())) return;
  m_Waiting[{request.cmd(), request.seq()}] = request.data();
  if (CountsFor(request.cmd(), request.data(), m_RequestCut.cmd, m_RequestCut.flow) &&
      ++m_RequestCut.seen == m_RequestCut.after) {
    m_Proxy->CutNow();
  }
}

void ConfirmedReplies::FromServer(const std::string& payload) {
  const auto message = ParseMessage<pb::s2c>(payload);
  switch (message.cmd()) {
    case Port::ResChange.id:
      return m_Confirmed.Apply(ParseMessage<pb::net_res_change>(message.data()));
    case Port::UnlockResChange.id:
      return m_Confirmed.Apply(ParseMessage<pb::net_unlock_res_change>(message.data()));
    case Port::CounterChangeAdd.id:
    case Port::CounterChangeReset.id:
      return m_Confirmed.Apply(ParseMessage<pb::net_counter_change>(message.data()),
                               message.cmd() == Port::CounterChangeAdd.id);
    case Port::TaskChange.id:
      return m_Confirmed.Apply(ParseMessage<pb::net_task_change>(message.data()));
    case Port::TarnwickChange.id:
      return m_Confirmed.Apply(ParseMessage<pb::net_tarnwick_change>(message.data()));
    default:
      break;
  }
  if (message.cmd() / 1000 == 2) return;
  const auto request = m_Waiting.find({message.cmd(), message.seq()});
  if (request == m_Waiting.end()) return;  // a reply to a request sent on a connection before
  const int64_t cmd = message.cmd();
  const std::string data = std::move(request->second);
  m_Waiting.erase(request);
  if (!message.status()) {
    ++m_RefusedByCommand[cmd];
    return;
  }
  ++m_ConfirmedByCommand[cmd];
  ++m_ConfirmedCount;
  if (CountsFor(cmd, data, m_ReplyCut.cmd, m_ReplyCut.flow) && ++m_ReplyCut.seen == m_ReplyCut.after) {
    m_Proxy->CutWithin(m_ReplyCut.within);
  }
  if (IsLogin(cmd)) {
    ++m_Logins;
    const auto login = ParseMessage<pb::net_login_back>(message.data());
    m_RoleId = login.role_id();
    RoleState state;
    for (const auto& section : login.data()) {
      switch (section.id()) {
        case DataStructureCode::RESOURCE_LOGIN:
          MergeMessage(state.resources, section.data());
          break;
        case DataStructureCode::TASK_LOGIN:
          MergeMessage(state.tasks, section.data());
          break;
        case DataStructureCode::TALK_LOGIN:
          MergeMessage(state.talks, section.data());
          break;
        case DataStructureCode::TARNWICK_LOGIN:
          MergeMessage(state.logic, section.data());
          break;
        default:
          break;
      }
    }
    m_Confirmed = RoleRows::Of(state);
  } else if (cmd == Cmd::DataSync.id && ParseMessage<pb::data_sync_back>(message.data()).state()) {
    m_Confirmed.Apply(ParseMessage<pb::data_sync>(data));
  } else if (cmd == Cmd::TarnwickDo.id) {
    m_Confirmed.Apply(ParseMessage<pb::net_tarnwick_back>(message.data()));
  } else if (cmd == Cmd::TalkOver.id) {
    m_Confirmed.Apply(ParseMessage<pb::net_talk_over_back>(message.data()));
  }
}

// The runs

std::string SavedAgainstConfirmed(const Path& serverData, const ConfirmedReplies& replies) {
  const Uid roleId = replies.RoleId();
  if (roleId == 0) return "no login was seen\n";
  const std::optional<RoleState> saved = RoleStore::PeekState(serverData / "server", roleId);
  if (!saved) return Format("role {0} has no file\n", roleId);
  return RoleRows::Difference(RoleRows::Of(*saved), replies.Confirmed());
}

std::vector<ScriptGroup> EveryScriptGroup() {
  return {{"farm", "farm_again"},
          {"island", "island_again"},
          {"world", "world_again"},
          {"dungeon", "dungeon_again"},
          {"build", "build_again"},
          {"talk", "story", "story_again"},
          {"shell", "shell_again"},
          {"ship"},
          {"growth"},
          {"red_dots"},
          {"screens"},
          {"agreement"},
          {"automation", "automation_again"}};
}

namespace {

/// The game after a kill: it logs in where it was left.
constexpr std::string_view kComeBack = "timeout 60\nwait Play\nclick Play\nwait gone Play\nwait seconds 2\n";

/// What a script declares: the milliseconds that the game's and its server's clocks must be ahead.
int64_t ClockOffsetOf(const Path& script) {
  return display::PlayScript::Parse(script.string(), ReadFile(script)).clockOffset.value_or(0);
}
std::vector<std::string> ClockOffsetOptions(int64_t milliseconds) {
  if (milliseconds == 0) return {};
  return {"--clock-offset", Format("{0}ms", milliseconds)};
}

/// The sample's berry field: each harvest, live or replayed, puts one berry in the barn and counts one execution.
constexpr Tid kBerryField = 9100, kBarn = 9111, kBerry = 2963;

/// Whatever the cuts and kills did, the last login's replay of an absence has ended, and the field's harvests are in
/// the barn once or not at all. Empty when so.
std::string UnsettledReplay(const RoleState& saved) {
  std::string lines;
  const auto& globals = saved.logic.dynamic_property_map();
  const auto state = globals.find(logic::DynamicPropertyCode::G_OFFLINE_CALCULATION_STATE);
  if (state != globals.end() && state->second.bool_value()) lines += "a replay of an absence is still owed\n";
  int64_t harvests = 0;
  for (const auto& [uid, entity] : saved.logic.entity_map()) {
    if (entity.tid() != kBerryField) continue;
    const auto counts = entity.dynamic_property().find(logic::DynamicPropertyCode::AUTOMATION_WORK_EXECUTE_COUNT_MAP);
    if (counts == entity.dynamic_property().end()) continue;
    pb::int_map map;
    if (counts->second.id() != DataStructureCode::INT_MAP || !map.ParseFromString(counts->second.value())) {
      lines += Format("the field {0} keeps its executions as something other than a map of counts\n", uid);
      continue;
    }
    const auto count = map.value().find(AutomationTaskTypeCode::ENTITY_FIELD_HARVEST);
    if (count != map.value().end()) harvests += count->second;
  }
  int64_t berries = 0;
  const auto& containers = saved.resources.resource_container_map();
  if (const auto barn = containers.find(kBarn); barn != containers.end()) {
    for (const pb::resource& stack : barn->second.resources()) berries += stack.tid() == kBerry ? stack.count() : 0;
  }
  if (berries != harvests) lines += Format("the barn holds {0} berries after {1} harvests\n", berries, harvests);
  return lines;
}

class ChaosGroup {
 public:
  ChaosGroup(uint64_t seed, const ScriptGroup& scripts, Cuts cuts) : m_Random(seed), m_Scripts(scripts), m_Cuts(cuts) {
    m_Replies.Follow(m_Proxy);
    m_Replies.HoldAfter(m_Random.Int32(10, 80));
    m_KillsServer = m_Random.Int32(0, 2) == 0;
  }
  /// Only those cuts, and no kill.
  ChaosGroup(uint64_t seed, const ScriptGroup& scripts, const std::vector<FatalCut>& cuts)
      : m_Random(seed), m_Scripts(scripts) {
    m_Replies.Follow(m_Proxy);
    for (const FatalCut& cut : cuts) {
      if (cut.insideRequest) {
        m_Replies.CutInsideRequest(cut.cmd, cut.after, cut.flow);
      } else if (cut.afterRequest) {
        m_Replies.CutAfterRequest(cut.cmd, cut.after, cut.flow);
      } else {
        m_Replies.CutAfterReply(cut.cmd, cut.after, cut.withinBytes, cut.flow);
      }
    }
    m_CutsAtRandom = false;
  }

  void Play() {
    for (const std::string& script : m_Scripts) {
      if (!PlayScript(ScriptBelow(kSource / "tests/play", script), script) || testing::Test::HasFailure()) break;
    }
    if (!m_HasKilled && !testing::Test::HasFailure()) {
      if (m_Replies.Waiting() == 0) {
        ExpectReplaySettled("after the last script");
        ExpectSavedAsConfirmed("after the last script");
      } else {
        Say("the game quit with a request unanswered: its last state is not compared");
      }
    }
    Say(Format("{0}: {1} cuts; confirmed{2}", Join(m_Scripts, ", "), m_Proxy.Cuts(), m_Replies.Summary()));
  }

 private:
  ChildProcess StartGame(const Path& script) {
    std::vector<std::string> arguments{"--headless",
                                       "--content",
                                       m_Server.Package(),
                                       "--data",
                                       m_Folder / "device",
                                       "--server",
                                       Format("127.0.0.1:{0}", m_Proxy.Port()),
                                       "--gift-codes",
                                       Format("127.0.0.1:{0}", m_Server.RedemptionPort()),
                                       "--script",
                                       script};
    for (std::string& option : ClockOffsetOptions(m_ClockOffset)) arguments.push_back(std::move(option));
    return {"island", arguments};
  }

  /// The server goes on with the script's clock, from where it stopped.
  void SetClockOffset(int64_t milliseconds) {
    if (milliseconds == m_ClockOffset) return;
    Say(Format("the clocks go {0} ms ahead", milliseconds));
    EXPECT_EQ(m_Server.Process().Stop(), 0) << "the server did not stop cleanly";
    m_ClockOffset = milliseconds;
    m_Server.Start(ClockOffsetOptions(m_ClockOffset));
  }

  /// Read from the rows, as the comparison is: a login to read them could owe a replay of its own.
  void ExpectReplaySettled(std::string_view when) {
    const Uid roleId = m_Replies.RoleId();
    ASSERT_NE(roleId, 0) << "no login was seen " << when;
    const std::optional<RoleState> saved = RoleStore::PeekState(m_Server.Data() / "server", roleId);
    ASSERT_TRUE(saved) << "role " << roleId << " has no file " << when;
    EXPECT_EQ(UnsettledReplay(*saved), "") << when;
  }

  /// False when a kill has ended the group.
  bool PlayScript(const Path& script, std::string_view name) {
    SetClockOffset(ClockOffsetOf(script));
    ChildProcess game = StartGame(script);
    using Clock = std::chrono::steady_clock;
    auto nextCut = Clock::now() + std::chrono::milliseconds(m_Random.Int32(3'000, 12'000));
    while (!game.HasEnded()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      if (m_Proxy.IsHeld()) {
        Kill(game, name);
        return false;
      }
      // Only while logged in: a cut in the login leaves the player at the login screen, which a script cannot know.
      if (m_CutsAtRandom && Clock::now() > nextCut && m_Replies.Logins() > m_LoginsBefore) {
        m_Cuts == Cuts::Anywhere ? m_Proxy.CutWithin(m_Random.Int32(1, 2'000)) : m_Replies.CutBetweenRequests();
        nextCut = Clock::now() + std::chrono::milliseconds(m_Random.Int32(3'000, 12'000));
      }
    }
    m_Proxy.StopCutting();
    m_LoginsBefore = m_Replies.Logins();
    EXPECT_EQ(game.Wait(), 0) << name << " failed through " << m_Proxy.Cuts() << " cuts:\n" << game.Output();
    return true;
  }

  void Kill(ChildProcess& game, std::string_view name) {
    m_HasKilled = true;
    // A cut chosen before the hold would else fall on the game that comes back, in its login, which leaves it at the
    // login screen.
    m_Proxy.StopCutting();
    // The proxy holds both ends, so the game has nothing on its way when it goes.
    const int count = m_Replies.ConfirmedCount();
    if (m_KillsServer) {
      Say(Format("{0}: killed the server after {1} confirmed replies", name, count));
      m_Server.Process().Kill();
      game.Kill();
      m_Proxy.Release();
      m_Server.Start(ClockOffsetOptions(m_ClockOffset));
    } else {
      Say(Format("{0}: killed the game after {1} confirmed replies", name, count));
      game.Kill();
      m_Proxy.Release();
    }
    ExpectSavedAsConfirmed(Format("after the {0} was killed in {1}", m_KillsServer ? "server" : "game", name));
    // Started again, the game logs in where it was left, on the same clock.
    m_Folder.Write("come_back.play", Format("clock-offset {0}ms\n{1}", m_ClockOffset, kComeBack));
    const int logins = m_Replies.Logins();
    ChildProcess again = StartGame(m_Folder / "come_back.play");
    EXPECT_EQ(again.Wait(), 0) << "the game did not come back:\n" << again.Output();
    EXPECT_GT(m_Replies.Logins(), logins) << "the game came back without logging in";
    ExpectReplaySettled(Format("after the game came back in {0}", name));
  }

  void ExpectSavedAsConfirmed(std::string_view when) {
    EXPECT_EQ(SavedAgainstConfirmed(m_Server.Data(), m_Replies), "")
        << "the saved state is not what the replies confirmed " << when;
  }

  Random m_Random;
  ScriptGroup m_Scripts;
  Cuts m_Cuts = Cuts::Anywhere;
  bool m_CutsAtRandom = true;
  TempFolder m_Folder;
  LocalServer m_Server{LocalServer::SampleGame{.options = {"--redemption-port", "0"}}};
  ConfirmedReplies m_Replies;
  // Gone first, with its thread, which calls the one above.
  CuttingProxy m_Proxy{m_Server.Port(), m_Random.Bits()};
  bool m_KillsServer = false;
  bool m_HasKilled = false;
  /// Of the server and the game, in milliseconds.
  int64_t m_ClockOffset = 0;
  int m_LoginsBefore = 0;
};

}  // namespace

void PrepareToPlay() {
  std::filesystem::current_path(ISLAND_BINARY_DIR);
  setenv("LC_ALL", "en_US.UTF-8", /*overwrite=*/1);
}

void PlayInChaos(uint64_t seed, const std::vector<ScriptGroup>& groups, Cuts cuts) {
  PrepareToPlay();
  Random random(seed);
  for (const ScriptGroup& scripts : groups) {
    Say(Format("seed {0}: {1}", seed, Join(scripts, ", ")));
    ChaosGroup(random.Bits(), scripts, cuts).Play();
    if (testing::Test::HasFatalFailure()) return;
  }
}

void PlayThroughCuts(uint64_t seed, const ScriptGroup& scripts, const std::vector<FatalCut>& cuts) {
  PrepareToPlay();
  Say(Format("seed {0}: {1}, {2} chosen cuts", seed, Join(scripts, ", "), cuts.size()));
  ChaosGroup(seed, scripts, cuts).Play();
}

}  // namespace server
