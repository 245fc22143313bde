#include "server/role/role.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include "base/system/clock.h"
#include "base/system/log.h"
#include "base/text/text.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/time/time.h"
#include "rules/base/absence.h"
#include "rules/base/data_sync_manager.h"
#include "rules/logic/properties.schema.h"
#include "rules/logic/social/friend_utility.h"
#include "rules/network/commands.h"
#include "rules/protobuf/message.h"
#include "rules/structure/resource_utility.h"
#include "rules/structure/value_kinds.h"
#include "rules/table/scenes.schema.h"
#include "rules/table/structure.schema.h"
#include "rules/table/talks.schema.h"
#include "rules/talk/talk_manager.h"
#include "server/role/laid_drops.h"
#include "server/role/offline_replay.h"
#include "server/role/requests.h"
#include "server/role/sections.h"
#include "server/social/friends.h"
#include "server/social/names.h"
#include "server/store/state_rows.h"
#include "tarnwick/runtime/tarnwick_manager.h"
#include "tarnwick/table/logic_code.schema.h"

namespace server {
namespace {

/// A device forgets what it has saved when this changes.
constexpr char kDatabaseVersion[] = "1";

bool HoldsOnlyKnownValues(const Message& message);

bool IsKnownValue(const pb::any_value& value) {
  const ValueNesting nesting;
  const ValueKind* kind = ValueKind::OfCode(value.id());
  if (!kind) return false;
  if (kind->messageName.empty()) return true;
  const std::unique_ptr<Message> payload = NewMessage(kind->messageName);
  MergeMessage(*payload, value.value());
  return HoldsOnlyKnownValues(*payload);
}

/// False if an `any_value` anywhere in it, also inside another, has a type code that no value travels under. Throws if
/// one's payload cannot be read.
bool HoldsOnlyKnownValues(const Message& message) {
  using google::protobuf::FieldDescriptor;
  if (const auto* value = dynamic_cast<const pb::any_value*>(&message)) return IsKnownValue(*value);
  const google::protobuf::Reflection& reflection = *message.GetReflection();
  std::vector<const FieldDescriptor*> fields;
  reflection.ListFields(message, &fields);
  for (const FieldDescriptor* field : fields) {
    if (field->cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE) continue;
    if (!field->is_repeated()) {
      if (!HoldsOnlyKnownValues(reflection.GetMessage(message, field))) return false;
      continue;
    }
    for (int i = 0; i < reflection.FieldSize(message, field); ++i) {
      if (!HoldsOnlyKnownValues(reflection.GetRepeatedMessage(message, field, i))) return false;
    }
  }
  return true;
}

/// The row of the sprite placed in a scene with that uid.
const SceneSpriteTable* PlacedSprite(Tid sceneTid, int64_t spriteId) {
  for (const SceneSpriteTable& row : SceneSpriteTable::Get()) {
    if (row.scene == sceneTid && row.uid == spriteId) return &row;
  }
  return nullptr;
}

void WriteLogicChanges(const pb::data_sync& changes, pb::net_tarnwick_back& reply) {
  for (const Section& section : DataSyncSections()) {
    if (section.reply) section.reply(changes, reply);
  }
}

}  // namespace

Role::Role(const Path& folder, GameLogic& logic, Uid id)
    : m_Logic(logic),
      m_Folder(folder),
      m_Id(id),
      m_OwnShared(std::in_place, folder),
      m_Shared(*m_OwnShared),
      m_Store(folder, id, m_Shared),
      m_Mailbox(m_Shared),
      m_Board(m_Shared),
      m_Record(m_Store.LoadRecord()) {
  Open();
}

Role::Role(const Path& folder, GameLogic& logic, Uid id, Database& accounts)
    : m_Logic(logic),
      m_Folder(folder),
      m_Id(id),
      m_Shared(accounts),
      m_Store(folder, id, m_Shared),
      m_Mailbox(m_Shared),
      m_Board(m_Shared),
      m_Record(m_Store.LoadRecord()) {
  Open();
}

void Role::Open() {
  m_Logic.Hold(m_Folder, m_Id);
  m_SaveNoted = m_Shared.HasSave(m_Id);
  logic::FriendUtility::SetRoleCheck([this](Uid roleId) { return m_Shared.HasRole(roleId); });
}

Role::~Role() {
  logic::FriendUtility::SetRoleCheck({});
  {
    // A login that takes the role over waits for this, so the board's row waits for others' writes only briefly: one
    // that cannot be written is made again at the role's next login.
    constexpr double kLogoutWaitSeconds = 0.5;
    const StoreFile::WaitBudget waits(m_Shared, Clock::Seconds() + kLogoutWaitSeconds);
    Guarded([this] { EnterOnBoard(/*atOnce=*/true); });
  }
  Guarded([this] {
    // Not m_Record: that may speak of a change that could not be saved.
    RoleRecord saved = m_Store.LoadRecord();
    saved.summary.set_logout_time(Clock::WallMilliseconds());
    m_Store.SaveRecord(saved);
  });
}

LoginReply Role::LogIn(bool reconnect) {
  // Before anything is changed or loaded: such a role can only be told so.
  m_Store.CheckSize();
  const int64_t now = Clock::WallMilliseconds();
  pb::role_login& summary = m_Record.summary;
  if (Time::GetZeroTime(now / 1000) != Time::GetZeroTime(summary.login_time() / 1000)) {
    summary.set_active_days(summary.active_days() + 1);
  }
  summary.set_login_time(now);
  const pb::role_login reported = summary;
  Absence::s_Last = {summary.logout_time(), now};
  if (!reconnect) {
    m_Record.lastSync.clear();
    m_Store.ForgetTakenHits();
  }
  // A client fetches each scene once, so after a reconnect it fetches none: what it fetched before still counts.
  m_Scene = reconnect ? m_Store.FetchedScene() : 0;

  RoleState state = m_Store.Load();
  GameLogic::Commits commits = m_Logic.Load(state, m_Record.lastUid);
  // The managers hold it now: all but what the replay looks at is let go.
  state.resources = {};
  state.tasks = {};
  state.talks = {};
  state.logic.clear_dynamic_property_map();
  if (!reconnect) {
    // The work that fell due while nobody played is replayed by the client before its login ends.
    const GameLogic::Commits owed = m_Logic.Run([&] { OweOfflineReplay(state, reported.logout_time()); });
    commits.insert(commits.end(), owed.begin(), owed.end());
  }
  Save(commits);
  if (!m_SaveNoted) NoteSave();
  // The reply holds what the letters changed, so they are all taken in first: a letter taken after it is pushed
  // behind it, and a push ahead of it would be undone by its older state.
  constexpr int kMostBatchesAtLogin = 16;
  for (int batches = 1; TakeMail() && batches < kMostBatchesAtLogin; ++batches) {
  }
  KeepSodaSellRank();
  m_Pushes.clear();
  // Let go before the rows are read again.
  state = {};
  pb::net_login_back head;
  head.set_server_id(kServerId);
  head.set_role_id(m_Id);
  head.set_time(reported.login_time());
  head.set_db_ver(kDatabaseVersion);
  return LoginReply(m_Store, head, reported);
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
  Save(consequences, changes);
  return true;
}

void Role::NoteRequest(int64_t seq) {
  // A client numbers a request above all that are pending, and repeats a message right after logging in again.
  const int64_t sinceLogin = Clock::WallMilliseconds() - m_Record.summary.login_time();
  if (m_SyncSeq ? seq <= *m_SyncSeq : sinceLogin > DataSyncManager::kDeadlineMilliseconds) m_Record.lastSync.clear();
}

void Role::RunFlows(const pb::net_tarnwick& request, pb::net_tarnwick_back& reply) {
  LaidDrops::Take();
  const GameLogic::Commits commits = m_Logic.Run([&] { reply.set_status(server::RunFlows(request, reply)); });
  SaveRequest(commits, TakeGround(reply.status()));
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
  LaidDrops::Take();
  const GameLogic::Commits commits = m_Logic.Run([&] { accepted = request(); });
  SaveRequest(commits, TakeGround(accepted));
  return accepted;
}

void Role::FinishTalk(Tid talkId, pb::net_talk_over_back& reply) {
  if (!NpcTalkTable::Get(talkId)) return;
  const Tid start = TalkManager::Instance()->GetTalkStartId(talkId);
  pb::data_sync changes;
  pb::data_sync::int64_array& talks = (*changes.mutable_update_talks())[start] = SavedTalks(m_Store, start);
  if (std::ranges::count(talks.value(), talkId) == 0) talks.add_value(talkId);
  Save({}, changes);
  reply.set_state(true);
  *reply.mutable_talks() = talks.value();
}

bool Role::Rename(const std::string& name) {
  if (!IsFitName(name)) return false;
  m_Record.summary.set_name(name);
  Save({});
  m_FiguresChanged = true;
  return true;
}

// Scenes

int64_t Role::Interact(const pb::net_scene_interact& request) {
  const SceneSpriteTable* row = PlacedSprite(request.scene_id(), request.sprite_id());
  const int64_t time = SaturatingAdd(Clock::WallMilliseconds(), row ? row->interval : 0);
  Save({}, {}, [&] { m_Store.SetInteractTime(request.scene_id(), request.sprite_id(), time); });
  return time;
}

void Role::SetPosition(const pb::net_scene_sprite_set_position& request) {
  SaveUnanswered([&] { m_Store.SetPosition(request.scene_id(), request.sprite_id(), request.position()); });
}

void Role::RevertSprites(const pb::net_scene_revert_hp& request) {
  SaveUnanswered([&] {
    for (const int64_t spriteId : request.sprites()) m_Store.ClearBirth(request.scene_id(), spriteId);
  });
}

void Role::SaveUnanswered(const std::function<void()>& write) {
  m_Record.summary.set_logout_time(Clock::WallMilliseconds());  // in case the process dies
  m_Store.TransactUnsynced([&] {
    m_Store.SaveRecord(m_Record);
    write();
  });
}

pb::net_scene_pickup_back Role::Pickup(const pb::net_scene_pickup& request) {
  pb::net_scene_pickup_back reply;
  const Tid sceneTid = request.scene_id();
  const int64_t now = Clock::WallMilliseconds();
  pb::resource stack;
  const SceneSpriteTable* point = nullptr;
  if (request.resource_uid() != 0) {
    const auto lying = m_Store.SceneResource(sceneTid, request.resource_uid());
    if (!lying) return reply;
    stack = lying->resource();
  } else {
    // An authored point that yields its resource, while it is there.
    point = PlacedSprite(sceneTid, request.sprite_id());
    if (!point || point->resource <= 0 || m_Store.Birth(sceneTid, request.sprite_id()).value_or(0) > now) return reply;
    stack.set_tid(point->resource);
    stack.set_count(1);
  }

  bool stored = false;
  const GameLogic::Commits commits = m_Logic.Run([&] {
    const Ptr<ResourceManager> inventory = ResourceManager::Instance();
    TransactionScope transaction;
    const ResourceArray resources = stack.uid() != 0 ? ResourceArray{ResourceUtility::NewResource(stack)}
                                                     : inventory->Create(stack.tid(), stack.count());
    if (!inventory->Change(request.container(), {.addList = resources})) return;
    transaction.Commit(/*requireSync=*/false);
    stored = true;
  });
  if (!stored) return reply;
  if (point) reply.set_time(SaturatingAdd(now, point->interval));
  Save(commits, {}, [&] {
    if (point) return m_Store.SetBirth(sceneTid, request.sprite_id(), reply.time());
    m_Store.DeleteSceneResource(sceneTid, stack.uid());
  });
  if (!point) {
    pb::net_scene_resource_remove gone;
    gone.set_scene_id(sceneTid);
    gone.add_resources(stack.uid());
    m_Pushes.push_back({Port::SceneResourceRemove.id, SerializeMessage(gone)});
  }
  reply.set_state(true);
  return reply;
}

Role::Ground Role::TakeGround(bool held) {
  std::vector<GroundChange> changes = LaidDrops::Take();
  // Noted by a request that did not hold, they never happened.
  if (!held) changes.clear();
  Ground ground;
  for (GroundChange& change : changes) {
    if (const Tid sceneTid = change.resetScene) {
      // What this request laid there before is gone with the rest, unseen.
      std::erase_if(ground.drops, [&](const auto& drop) { return drop.scene_id() == sceneTid; });
      if (std::ranges::count(ground.resets, sceneTid) == 0) {
        ground.resets.push_back(sceneTid);
        pb::net_scene_resource_remove gone;
        gone.set_scene_id(sceneTid);
        const pb::net_scene_get_info_back scene = m_Store.Scene(sceneTid);
        for (const pb::scene_resource& lying : scene.resources()) gone.add_resources(lying.resource().uid());
        if (gone.resources_size() > 0) ground.removals.push_back(std::move(gone));
      }
      continue;
    }
    pb::net_scene_resource_change& drop = change.drop;
    if (drop.scene_id() == 0) drop.set_scene_id(m_Scene);
    if (drop.scene_id() == 0) {
      Log::Error("Drops of flow {0} are not laid: no scene has been fetched", drop.flow_tid());
      continue;
    }
    ground.drops.push_back(std::move(drop));
  }
  return ground;
}

void Role::SaveRequest(const GameLogic::Commits& commits, const Ground& ground) {
  if (ground.drops.empty() && ground.resets.empty()) {
    if (!commits.empty()) Save(commits);
    return;
  }
  Save(commits, {}, [&] {
    for (const Tid sceneTid : ground.resets) m_Store.ClearScene(sceneTid);
    for (const pb::net_scene_resource_change& drop : ground.drops) {
      for (const pb::scene_resource& resource : drop.resources()) m_Store.PutSceneResource(drop.scene_id(), resource);
    }
  });
  for (const pb::net_scene_resource_remove& gone : ground.removals) {
    m_Pushes.push_back({Port::SceneResourceRemove.id, SerializeMessage(gone)});
  }
  for (const pb::net_scene_resource_change& drop : ground.drops) {
    m_Pushes.push_back({Port::SceneResourceDrop.id, SerializeMessage(drop)});
  }
}

pb::net_scene_get_info_back Role::SceneInfo(Tid sceneTid) {
  if (sceneTid != m_Scene) m_Store.Transact([&] { m_Store.SetFetchedScene(sceneTid); });
  m_Scene = sceneTid;
  return m_Store.Scene(sceneTid);
}

void Role::DropInScene(const pb::net_scene_resource_change& drop) {
  Save({}, {}, [&] {
    for (const pb::scene_resource& resource : drop.resources()) m_Store.PutSceneResource(drop.scene_id(), resource);
  });
  m_Pushes.push_back({Port::SceneResourceDrop.id, SerializeMessage(drop)});
}

void Role::Save(const GameLogic::Commits& commits, const pb::data_sync& known, const std::function<void()>& alsoWrite) {
  m_Record.lastUid = m_Logic.LastUid();
  m_Record.summary.set_logout_time(Clock::WallMilliseconds());  // in case the process dies
  const size_t told = m_Pushes.size();
  try {
    m_Store.Transact([&] {
      m_Store.SaveRecord(m_Record);
      SaveState(known, m_Store);
      for (const Changes& changes : commits) {
        AppendPushes(changes, m_Store, m_Pushes);
        SaveState(changes.state, m_Store);
        for (Letter letter : changes.letters) m_Store.KeepLetter(letter);
      }
      if (alsoWrite) alsoWrite();
    });
  } catch (...) {
    // Nothing of it is saved, so the client must not be told of it.
    m_Pushes.resize(told);
    throw;
  }
  if (commits.empty() && known.ByteSizeLong() == 0) return;
  PostLetters();
  PushRoleDetails(commits);
  m_FiguresChanged = true;
}

// Other roles

/// The shared file is written by every role's process, and a busy one may keep it longer than a statement waits. What
/// is written there after a commit is kept in the role's own file until it is, so the next request tries again: a
/// request whose changes are saved is never answered as failed for it.
/// Its waits for other processes' writes are those that the request's WaitBudget leaves.
bool Role::OnSharedFile(std::string_view what, const std::function<void()>& write) {
  try {
    write();
    return true;
  } catch (const SqLiteError& error) {
    Log::Warning("island-server will try again at the next request: {0} of role {1}: {2}", what, m_Id, error.what());
    return false;
  }
}

void Role::PostLetters() {
  const std::vector<Letter> letters = m_Store.UnpostedLetters();
  if (letters.empty()) return;
  std::vector<Letter> undeliverable;
  // In one turn at the shared file, and one wait for its disk: each is forgotten here only once all are there.
  if (!OnSharedFile("posting letters", [&] {
        undeliverable.clear();
        m_Shared.Transact([&] {
          for (const Letter& letter : letters) {
            if (m_Shared.HasRole(letter.to)) {
              m_Mailbox.Post(letter);
            } else {
              undeliverable.push_back(letter);
            }
          }
        });
      })) {
    return;
  }
  for (const Letter& letter : undeliverable) {
    Log::Warning("island-server drops a letter of role {0} to role {1}, which is gone", m_Id, letter.to);
  }
  for (const Letter& letter : letters) m_Store.DropLetter(letter);
}

bool Role::TakeMail() {
  if (!m_SaveNoted) NoteSave();
  EnterOnBoard(/*atOnce=*/false);
  PostLetters();
  std::vector<Letter> letters;
  if (!OnSharedFile("reading the mail", [&] { letters = m_Mailbox.For(m_Id); })) return false;
  // A letter taken in before a crash is marked so in this role's file; its row in the mailbox may still be there.
  std::vector<Letter> news;
  std::ranges::copy_if(letters, std::back_inserter(news),
                       [&](const Letter& letter) { return !m_Store.HasTaken(letter); });
  if (!news.empty()) TakeIn(news);
  // Marked taken, they are only removed again at the next request. The marks stay: a sender that dies between posting
  // a letter and forgetting it posts it again, also after it has been removed here.
  if (!letters.empty() && !OnSharedFile("removing the letters that are taken", [&] {
        m_Shared.Transact([&] {
          for (const Letter& letter : letters) m_Mailbox.Remove(letter);
        });
      })) {
    return false;
  }
  return letters.size() == Mailbox::kMostAtOnce;
}

void Role::TakeIn(const std::vector<Letter>& letters) {
  GameLogic::Commits taken = OpenLetters(letters);
  if (!KeepTaken(taken, letters)) {
    // What other roles send must never keep this one out: so the letters are taken one at a time, and one that would
    // make the role too long for its login reply is dropped.
    taken.clear();
    for (const Letter& letter : letters) {
      GameLogic::Commits one = OpenLetters({&letter, 1});
      if (KeepTaken(one, {&letter, 1})) {
        std::ranges::move(one, std::back_inserter(taken));
        continue;
      }
      Log::Warning("island-server drops a letter of role {0} to role {1}, whose login reply would not hold it",
                   letter.from, m_Id);
      Save({}, {}, [&] { m_Store.MarkTaken(letter); });
    }
  }
  TellLogicChanges(taken);
}

GameLogic::Commits Role::OpenLetters(std::span<const Letter> letters) {
  // Each letter is a transaction of its own, so that one the role cannot take leaves the others.
  return m_Logic.Run([&] {
    for (const Letter& letter : letters) {
      TransactionScope transaction;
      if (!TakeLetter(letter)) {
        Log::Warning("island-server drops a letter of role {0} to role {1}, which cannot take it", letter.from, m_Id);
        continue;
      }
      transaction.Commit(/*requireSync=*/false);
    }
  });
}

bool Role::KeepTaken(const GameLogic::Commits& commits, std::span<const Letter> letters) {
  try {
    Save(commits, {}, [&] {
      for (const Letter& letter : letters) m_Store.MarkTaken(letter);
    });
    return true;
  } catch (const SaveTooLarge&) {
    Undo(commits);
    return false;
  }
}

void Role::Undo(const GameLogic::Commits& commits) {
  // A letter changes entities and properties alone, which are set back from their rows; for anything else the whole
  // role is read again.
  pb::data_sync saved;
  std::set<Uid> goneEntities;
  std::set<Tid> goneProperties;
  for (const Changes& changes : commits) {
    pb::data_sync rest = changes.state;
    rest.clear_update_entities();
    rest.clear_delete_entities();
    rest.clear_update_dynamic_properties();
    rest.clear_delete_dynamic_properties();
    if (rest.ByteSizeLong() > 0) return Reload();
    const auto restore = [&]<class Value>(RoleStore::Kind kind, int64_t key, auto& updates, std::set<int64_t>& gone) {
      if (const auto row = m_Store.Get({kind, key})) {
        updates[key] = ParseMessage<Value>(*row);
      } else {
        gone.insert(key);
      }
    };
    for (const auto& [uid, entity] : changes.state.update_entities()) {
      restore.operator()<pb::entity>(RoleStore::Kind::Entity, uid, *saved.mutable_update_entities(), goneEntities);
    }
    for (const Uid uid : changes.state.delete_entities()) {
      restore.operator()<pb::entity>(RoleStore::Kind::Entity, uid, *saved.mutable_update_entities(), goneEntities);
    }
    for (const auto& [tid, value] : changes.state.update_dynamic_properties()) {
      restore.operator()<pb::any_value>(RoleStore::Kind::Property, tid, *saved.mutable_update_dynamic_properties(),
                                        goneProperties);
    }
    for (const Tid tid : changes.state.delete_dynamic_properties()) {
      restore.operator()<pb::any_value>(RoleStore::Kind::Property, tid, *saved.mutable_update_dynamic_properties(),
                                        goneProperties);
    }
  }
  for (const Uid uid : goneEntities) saved.add_delete_entities(uid);
  for (const Tid tid : goneProperties) saved.add_delete_dynamic_properties(tid);
  // What that changes in consequence is as the file has it already.
  m_Logic.Apply(saved);
}

void Role::Reload() {
  RoleState state = m_Store.Load();
  Save(m_Logic.Load(state, m_Logic.LastUid()));
}

void Role::TellLogicChanges(const GameLogic::Commits& commits) {
  pb::net_tarnwick_back changes;
  for (const Changes& commit : commits) WriteLogicChanges(commit.state, changes);
  pb::net_tarnwick_change push;
  *push.mutable_entity_map() = changes.entity_map();
  *push.mutable_dynamic_attribute() = changes.dynamic_attribute();
  *push.mutable_delete_entities() = changes.delete_entities();
  *push.mutable_delete_dynamic_properties() = changes.delete_dynamic_properties();
  if (push.ByteSizeLong() > 0) m_Pushes.push_back({Port::TarnwickChange.id, SerializeMessage(push)});
}

void Role::PushRoleDetails(const GameLogic::Commits& commits) {
  for (const Changes& changes : commits) {
    for (const int64_t pushId : changes.roleDetails) {
      std::vector<Uid> friends;
      m_Logic.Run([&] { friends = FriendsOfHeldRole(); });
      if (pushId == Port::UpdateRoleDataForFriendList.id) {
        m_Pushes.push_back({pushId, SerializeMessage(RoleDetails(m_Folder, friends))});
        continue;
      }
      std::vector<Uid> known = friends;
      m_Logic.Run([&] { std::ranges::copy(RequestersOfHeldRole(), std::back_inserter(known)); });
      m_Pushes.push_back({pushId, SerializeMessage(SuggestedRoles(m_Folder, m_Id, known))});
    }
  }
}

}  // namespace server
