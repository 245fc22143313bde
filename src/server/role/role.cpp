#include "server/role/role.h"

#include "base/system/clock.h"
#include "base/text/text.h"
#include "orvanta/time/time.h"
#include "project/base/absence.h"
#include "project/base/data_sync_manager.h"
#include "project/protobuf/message.h"
#include "project/table/structure.schema.h"
#include "project/table/talks.schema.h"
#include "project/talk/talk_manager.h"
#include "server/role/client_changes.h"
#include "server/role/requests.h"

namespace server {
namespace {

/// A device forgets what it has saved when this changes.
constexpr char kDatabaseVersion[] = "1";
constexpr int kMaxNameLength = 32;

void AddSection(pb::net_login_back& reply, int64_t id, const Message& section) {
  pb::net_login_back_single& entry = *reply.add_data();
  entry.set_id(id);
  entry.set_data(SerializeMessage(section));
}

pb::net_login_back LoginReply(Uid roleId, const pb::role_login& summary, const RoleState& state) {
  pb::net_login_back reply;
  reply.set_server_id(Role::kServerId);
  reply.set_role_id(roleId);
  reply.set_time(summary.login_time());
  reply.set_db_ver(kDatabaseVersion);
  AddSection(reply, DataStructureCode::ROLE_LOGIN, summary);
  AddSection(reply, DataStructureCode::SCENE_LOGIN, pb::scene_login());
  AddSection(reply, DataStructureCode::TALK_LOGIN, state.talks);
  AddSection(reply, DataStructureCode::RESOURCE_LOGIN, state.resources);
  AddSection(reply, DataStructureCode::TASK_LOGIN, state.tasks);
  AddSection(reply, DataStructureCode::TARNWICK_LOGIN, state.logic);
  return reply;
}

void WriteLogicChanges(const pb::data_sync& changes, pb::net_tarnwick_back& reply) {
  reply.mutable_entity_map()->insert(changes.update_entities().begin(), changes.update_entities().end());
  reply.mutable_dynamic_attribute()->insert(changes.update_dynamic_properties().begin(),
                                            changes.update_dynamic_properties().end());
  reply.mutable_delete_entities()->MergeFrom(changes.delete_entities());
  reply.mutable_delete_dynamic_properties()->MergeFrom(changes.delete_dynamic_properties());
}

}  // namespace

Role::Role(const Path& folder, GameLogic& logic, Uid id)
    : m_Logic(logic), m_Id(id), m_Store(folder, id), m_Record(m_Store.LoadRecord()) {}

Role::~Role() {
  Guarded([this] {
    // Not m_Record: that may speak of a change that could not be saved.
    RoleRecord saved = m_Store.LoadRecord();
    saved.summary.set_logout_time(Clock::WallMilliseconds());
    m_Store.SaveRecord(saved);
  });
}

pb::net_login_back Role::LogIn(bool reconnect) {
  const int64_t now = Clock::WallMilliseconds();
  pb::role_login& summary = m_Record.summary;
  if (Time::GetZeroTime(now / 1000) != Time::GetZeroTime(summary.login_time() / 1000)) {
    summary.set_active_days(summary.active_days() + 1);
  }
  summary.set_login_time(now);
  const pb::role_login reported = summary;
  Absence::s_Last = {summary.logout_time(), now};
  if (!reconnect) m_Record.lastSync.clear();

  RoleState state = m_Store.Load();
  const GameLogic::Commits commits = m_Logic.Load(state, m_Record.lastUid);
  Keep(commits);
  m_Pushes.clear();
  if (!commits.empty()) state = m_Store.Load();
  return LoginReply(m_Id, reported, state);
}

// A data_sync holds new values, so taking it twice does harm only if the server has changed them in between. That
// happens when the connection breaks with its confirmation and a later request under way. Yet the same values may
// rightly come again, so the last message counts as a repeat only until the client is known to be done with it.

bool Role::Sync(const pb::data_sync& changes, int64_t seq) {
  // The client could not read such a value back, and would complain of it at every login.
  if (!HoldsOnlyKnownValues(changes)) return false;
  m_SyncSeq = seq;
  std::string bytes = SerializeMessage(changes);
  if (bytes == m_Record.lastSync) return true;
  const GameLogic::Commits consequences = m_Logic.Apply(changes);
  m_Record.lastSync = std::move(bytes);
  Keep(consequences, changes);
  return true;
}

void Role::NoteRequest(int64_t seq) {
  // A client numbers a request above all that are pending, and repeats a message right after logging in again.
  const int64_t sinceLogin = Clock::WallMilliseconds() - m_Record.summary.login_time();
  if (m_SyncSeq ? seq <= *m_SyncSeq : sinceLogin > DataSyncManager::kDeadlineMilliseconds) m_Record.lastSync.clear();
}

void Role::RunFlows(const pb::net_tarnwick& request, pb::net_tarnwick_back& reply) {
  const GameLogic::Commits commits = m_Logic.Run([&] { reply.set_status(server::RunFlows(request, reply)); });
  if (!commits.empty()) Keep(commits);
  for (const Changes& changes : commits) WriteLogicChanges(changes.state, reply);
}

bool Role::ChangeCounter(int64_t command, const pb::net_counter_change& request) {
  return Perform([&] { return server::ChangeCounter(command, request); });
}

bool Role::ChangeTasks(int64_t command, const pb::net_task_request& request) {
  return Perform([&] { return server::ChangeTasks(command, request); });
}

bool Role::Perform(const std::function<bool()>& request) {
  bool accepted = false;
  const GameLogic::Commits commits = m_Logic.Run([&] { accepted = request(); });
  if (!commits.empty()) Keep(commits);
  return accepted;
}

void Role::FinishTalk(Tid talkId, pb::net_talk_over_back& reply) {
  if (!NpcTalkTable::Get(talkId)) return;
  const Tid start = TalkManager::Instance()->GetTalkStartId(talkId);
  pb::data_sync changes;
  pb::data_sync::int64_array& talks = (*changes.mutable_update_talks())[start] = m_Store.Talks(start);
  if (std::ranges::count(talks.value(), talkId) == 0) talks.add_value(talkId);
  Keep({}, changes);
  reply.set_state(true);
  *reply.mutable_talks() = talks.value();
}

bool Role::Rename(const std::string& name) {
  if (IsBlank(name) || Utf16Length(name) > kMaxNameLength) return false;
  m_Record.summary.set_name(name);
  Keep({});
  return true;
}

void Role::Keep(const GameLogic::Commits& commits, const pb::data_sync& known) {
  m_Record.lastUid = m_Logic.LastUid();
  m_Record.summary.set_logout_time(Clock::WallMilliseconds());  // in case the process dies
  m_Store.Transact([&] {
    m_Store.SaveRecord(m_Record);
    m_Store.Save(known);
    for (const Changes& changes : commits) {
      AppendPushes(changes, m_Store, m_Pushes);
      m_Store.Save(changes.state);
    }
  });
}

}  // namespace server
