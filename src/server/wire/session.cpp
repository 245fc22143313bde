#include "server/wire/session.h"

#include "base/system/clock.h"
#include "base/system/log.h"
#include "rules/network/commands.h"
#include "rules/network/server_failure.h"
#include "rules/protobuf/net_resource.pb.h"
#include "rules/table/scenes.schema.h"
#include "rules/table/text.schema.h"
#include "server/role/visit.h"
#include "server/social/figures.h"
#include "server/social/names.h"
#include "server/store/database.h"
#include "server/wire/connection.h"
#include "server/wire/redemption.h"

namespace server {
namespace {

using LoginError = rules::table::ErrorCode;

constexpr size_t kMaxAccountBytes = 256;
/// What a reply's frame holds besides its message, at most.
constexpr size_t kEnvelopeBytes = 64;
/// All that a request waits for other processes' writes to the shared file: well within the 5 s that the client waits
/// for its reply, whatever holds the file.
constexpr double kSharedWaitSeconds = 1.5;
/// For a place among the logged-in roles to come free, when there is none.
constexpr double kRoomSeconds = 1;
/// At its login a role's process holds less than twice its save (server.login.memory), beyond what a process holds
/// before any role.
constexpr int64_t kPeakPerSavedByte = 2;
constexpr int64_t kProcessBytes = int64_t{32} << 20;

/// What a role's process is expected to hold at most, from the size of its file: a new one has none. What the last
/// commits wrote may be in the file's log alone, which is never more than a few MiB beyond one commit.
int64_t ExpectedBytes(const Path& folder, Uid roleId) {
  std::error_code missing;
  const auto saved = std::filesystem::file_size(Database::RoleFileIn(folder, roleId), missing);
  return kProcessBytes + (missing ? 0 : static_cast<int64_t>(saved)) * kPeakPerSavedByte;
}

struct CommandShape {
  int64_t id;
  std::string_view request;
  bool isAnswered;
};

#define ANSWERED(id, name, request, reply) CommandShape{id, #request, true},
#define UNANSWERED(id, name, request) CommandShape{id, #request, false},
constexpr std::array kCommandShapes{PROTOCOL_COMMANDS(ANSWERED, UNANSWERED)};
#undef ANSWERED
#undef UNANSWERED

/// The envelope of a reply, behind room for the header, up to the length of its data.
std::string ReplyFrameHead(int64_t cmd, int64_t seq) {
  pb::s2c head;
  head.set_cmd(cmd);
  head.set_seq(seq);
  head.set_status(true);
  std::string frame(ServerStream::kHeaderLength, '\0');
  frame += SerializeMessage(head);
  // The envelope's data: its tag, of a field with a length, then the length.
  constexpr int kWithLength = 2;
  frame += static_cast<char>(pb::s2c::kDataFieldNumber << 3 | kWithLength);
  return frame;
}

/// A length in groups of 7 bits, the lowest first.
std::string Varint(uint64_t number) {
  std::string bytes;
  for (; number >= 0x80; number >>= 7) bytes += static_cast<char>((number & 0x7F) | 0x80);
  bytes += static_cast<char>(number);
  return bytes;
}

/// The frame of a reply: `message` serialized once, into its place in the envelope.
std::string ReplyFrame(int64_t cmd, int64_t seq, const Message& message) {
  std::string frame = ReplyFrameHead(cmd, seq);
  const size_t size = message.ByteSizeLong();
  frame += Varint(size);
  const size_t start = frame.size();
  frame.resize(start + size);
  message.SerializeWithCachedSizesToArray(reinterpret_cast<uint8_t*>(frame.data() + start));
  return frame;
}

}  // namespace

void Session::Prepare() {
  for (const CommandShape& shape : kCommandShapes) NewMessage(shape.request);
}

Session::Session(const Settings& settings, Peer& peer, LoggedIn* loggedIn)
    : m_Settings(settings),
      m_Peer(peer),
      m_LoggedIn(loggedIn),
      m_Stream(settings.proofText, &Clock::WallMilliseconds),
      m_Database(m_OwnDatabase),
      m_Logic(m_OwnLogic) {}

Session::Session(const Settings& settings, Peer& peer, std::optional<GameLogic>& logic)
    : m_Settings(settings),
      m_Peer(peer),
      m_LoggedIn(nullptr),
      m_Stream(settings.proofText, &Clock::WallMilliseconds),
      m_Database(m_OwnDatabase),
      m_Logic(logic) {}

Session::Session(const Settings& settings, Peer& peer, LoggedIn* loggedIn, int64_t sentTime,
                 std::optional<Database>& accounts)
    : m_Settings(settings),
      m_Peer(peer),
      m_LoggedIn(loggedIn),
      m_Stream(sentTime),
      m_Database(accounts),
      m_Logic(m_OwnLogic) {}

void Session::Take(std::string_view bytes) {
  std::ranges::move(m_Stream.Receive(bytes), std::back_inserter(m_Requests));
  m_Peer.Write(m_Stream.TakeOutput());
}

bool Session::ServeNext() {
  if (m_Requests.empty()) return false;
  const auto request = ParseMessage<pb::c2s>(m_Requests.front());
  m_Requests.pop_front();
  if (request.cmd() != 0) Serve(request);  // else a heartbeat
  // What the requests that are never answered saved waits for the disk once the burst that they came in is served.
  if (m_Requests.empty() && m_Role) m_Role->Settle();
  return true;
}

void Session::Serve(const pb::c2s& request) {
  const auto shape = std::ranges::find(kCommandShapes, request.cmd(), &CommandShape::id);
  if (shape == kCommandShapes.end()) {
    if (m_Role) m_Role->Settle();
    return Refuse(request, LoginError::INVALID_VALUE);
  }

  // What cannot be written to the shared file meanwhile is left for a later request, or the request is refused.
  m_WaitsEnd = Clock::Seconds() + kSharedWaitSeconds;
  if (m_Database) m_Waits.emplace(*m_Database, *m_WaitsEnd);
  const ScopeExit unbounded([this] {
    m_Waits.reset();
    m_WaitsEnd.reset();
  });
  try {
    // Whole, the envelope has a command and a number to answer, also when its message does not decode.
    MergeMessage(*NewMessage(shape->request), request.data());
    if (!shape->isAnswered) return Note(request);
    if (m_Role) {
      // The reply may stand on nothing that a crash of the machine could take back.
      m_Role->Settle();
      if (request.cmd() != Cmd::DataSync.id && request.cmd() != Cmd::Login.id) m_Role->NoteRequest(request.seq());
      if (m_UnwrittenClaimant) WriteClaimant();
    }
    Dispatch(request);
  } catch (const SaveTooLarge& error) {
    if (!shape->isAnswered) {
      // A client waits for no reply to these: a refusal would only show the player an error, and were the role let
      // go, its later changes would be refused without a word of why. They only write rows, never the managers, so
      // the role stays as its file has it.
      Log::Warning("island-server passes over request {0}, which is never answered: {1}", request.cmd(), error.what());
      return;
    }
    // Nothing of it is saved, and the client, told so, starts again from what is.
    Log::Warning("island-server refuses request {0}: {1}", request.cmd(), error.what());
    Release();
    const bool isLogin = request.cmd() == Cmd::Login.id || request.cmd() == Cmd::LoginDev.id;
    Refuse(request, isLogin ? LoginError::LOGIN_ROLE_TOO_LARGE : LoginError::SERVER_REPLY_TOO_LARGE);
  } catch (const UnreadableSave&) {
    Release();  // logged where it is found
    Refuse(request, LoginError::LOGIN_ROLE_UNREADABLE);
  } catch (const SqLiteBusy& error) {
    // Another program has held the shared file past the request's waits, and what needed it is not kept: the client
    // may ask again on the same connection.
    Log::Warning("island-server refuses request {0}: {1} stays busy: {2}", request.cmd(),
                 Database::FileIn(m_Settings.folder), error.what());
    Release();
    if (shape->isAnswered) Refuse(request, LoginError::SERVER_BUSY);
  } catch (const DamagedSave& error) {
    // Left in place: a copy put back over it, or what a repair saves of it, is served at the next login.
    Log::Error("island-server refuses the login: {0}; it is left as it is", error.what());
    Refuse(request, LoginError::LOGIN_ROLE_DAMAGED);
  } catch (...) {
    Release();
    if (shape->isAnswered) Refuse(request, LoginError::SERVER_ERROR);
    throw;
  }
}

void Session::Dispatch(const pb::c2s& request) {
  switch (const int64_t cmd = request.cmd()) {
    case Cmd::LookupRoles.id:
      return LookUpRoles(request);
    case Cmd::Login.id:
    case Cmd::LoginDev.id:
      return LogIn(request);
    case Cmd::DataSync.id:
      // Before the login this is answered false, and so comes again behind it.
      return Decide(Cmd::DataSync, request, [&](const auto& sync) { return m_Role->Sync(sync, request.seq()); });
    case Cmd::TarnwickDo.id:
      return RunFlows(request);
    case Cmd::CounterAdd.id:
    case Cmd::CounterReset.id:
      return Decide(Cmd::CounterAdd, request, [&](const auto& change) { return m_Role->ChangeCounter(cmd, change); });
    case Cmd::TaskStart.id:
    case Cmd::TaskComplete.id:
    case Cmd::TaskCompleteInput.id:
    case Cmd::TaskOver.id:
    case Cmd::TaskGiveUp.id:
    case Cmd::TaskDelete.id:
      return Decide(Cmd::TaskStart, request, [&](const auto& tasks) { return m_Role->ChangeTasks(cmd, tasks); });
    case Cmd::TalkOver.id:
      return FinishTalk(request);
    case Cmd::NickNameChange.id: {
      // Refused with an error, which the player is shown: the reply can say only that nothing changed.
      const std::string name = ParseMessage<pb::nick_name_change>(request.data()).name();
      if (m_Role && !IsFitName(name)) return Refuse(request, LoginError::INVALID_VALUE);
      return Decide(Cmd::NickNameChange, request, [&](const auto&) { return m_Role->Rename(name); });
    }
    case Cmd::SceneGetInfo.id: {
      if (!m_Role) return Reply(request, pb::net_scene_get_info_back());
      // Else it would become the scene that drops are laid in, where no client looks.
      const Tid sceneTid = ParseMessage<pb::net_scene_get_info>(request.data()).scene_id();
      if (!SceneTable::Get(sceneTid)) return Refuse(request, LoginError::INVALID_VALUE);
      return Reply(request, m_Role->SceneInfo(sceneTid));
    }
    case Cmd::SceneInteract.id: {
      pb::net_scene_interact_back reply;
      if (m_Role) reply.set_time(m_Role->Interact(ParseMessage<pb::net_scene_interact>(request.data())));
      return Reply(request, reply);
    }
    case Cmd::ScenePickup.id:
      if (!m_Role) return Reply(request, pb::net_scene_pickup_back());
      return Reply(request, m_Role->Pickup(ParseMessage<pb::net_scene_pickup>(request.data())));
    case Cmd::SceneSubDurability.id:
    case Cmd::SceneSubDurabilityForToolBall.id:
      if (!m_Role) return Reply(request, pb::net_scene_sub_durability_back());
      return Reply(request, m_Role->SubDurability(cmd, ParseMessage<pb::net_scene_sub_durability>(request.data())));
    case Cmd::LookupShipBaseInfo.id:
      return ShowShip(request);
    case Cmd::LookupRoleInfo.id:
    case Cmd::LookupRoleInfoExtension.id:
      return ShowRole(request);
    case Cmd::UpdateBillboardSodaSell.id:
    case Cmd::UpdateBillboardLevel.id:
      return ShowBoard(request);
    case Cmd::GiftGet.id: {
      if (!m_Role) return Reply(request, pb::net_empty());
      // The service decides; this only tells it who asks.
      pb::net_gift_code_get_back reply;
      reply.set_parameter(
          RedemptionService::BodyFor(ParseMessage<pb::net_gift_code_get>(request.data()).code(), m_Role->Id()));
      return Reply(request, reply);
    }
    default:
      // Other scene commands, other players and the queue: an empty reply says that there are none, or
      // "no".
      return Reply(request, pb::net_empty());
  }
}

// Logging in

Database& Session::OpenDatabase() {
  if (m_Database) return *m_Database;
  m_Database.emplace(m_Settings.folder);
  if (m_WaitsEnd) m_Waits.emplace(*m_Database, *m_WaitsEnd);
  return *m_Database;
}

void Session::LookUpRoles(const pb::c2s& request) {
  const auto account = ParseMessage<pb::net_login>(request.data());
  pb::net_lookup_roles_back reply;
  reply.set_channel_uid(account.channel_uid());
  if (const std::optional<Uid> roleId = OpenDatabase().FindRole(account)) {
    pb::net_server_role& role = *reply.add_roles();
    role.set_server_id(Role::kServerId);
    role.set_role_id(*roleId);
  }
  Reply(request, reply);
}

void Session::LogIn(const pb::c2s& request) {
  const auto login = ParseMessage<pb::net_login>(request.data());
  if (login.channel_uid().empty()) return Refuse(request, LoginError::LOGIN_ACCOUNT_EMPTY);
  if (login.channel_id().size() + login.channel_uid().size() > kMaxAccountBytes) {
    return Refuse(request, LoginError::LOGIN_ACCOUNT_VERIFY_FAILED);
  }
  bool isNew = false;
  const Uid roleId = OpenDatabase().FindOrCreateRole(login, &isNew);
  if (!m_Role || m_Role->Id() != roleId) {
    const std::optional<pid_t> previous = Claim(roleId, login.device());
    if (!previous) return Refuse(request, LoginError::LOGIN_LOCK_FAIL);
    const auto isWanted = [this, end = Clock::Seconds() + kRoomSeconds] {
      return !m_Peer.HasLeft() && Clock::Seconds() < end;
    };
    if (m_LoggedIn) {
      // A role made just now has no file: on a busy server each look for a name that a folder does not hold may wait
      // for the folder's lock behind the other processes' new files.
      const int64_t bytes = isNew ? kProcessBytes : ExpectedBytes(m_Settings.folder, roleId);
      const LoggedIn::Entry entry =
          m_LoggedIn->Enter(*previous, HeartbeatSeconds(m_Settings), isWanted, bytes, m_Settings.memoryBytes);
      if (entry == LoggedIn::Entry::OutOfMemory) {
        constexpr double kMebibyte = 1 << 20;
        Log::Warning(
            "island-server refuses role {0}: it is expected to hold {1:0} MiB at its login, and the roles logged in "
            "leave {2:0} MiB of the {3:0} MiB that the server may use (--memory)",
            roleId, bytes / kMebibyte,
            std::max<int64_t>(m_Settings.memoryBytes - m_LoggedIn->OthersBytes(), 0) / kMebibyte,
            m_Settings.memoryBytes / kMebibyte);
      }
      if (entry != LoggedIn::Entry::In) {
        Release();
        return Refuse(request, LoginError::LOGIN_MAX_ONLINE);
      }
    }
  }
  if (!m_Logic) m_Logic.emplace();
  // The reply holds all that the login has taken in, so no push may go ahead of it: the letters that come after it
  // go out before the next reply. It is the longest that a role's process sends, so it is sent as it is read.
  LoginReply reply = [&] {
    try {
      m_Role.emplace(m_Settings.folder, *m_Logic, roleId, *m_Database);
      return m_Role->LogIn(login.reconnect());
    } catch (const SqLiteBusy&) {
      throw;  // a wait that ran out, which says nothing of the pages
    } catch (const SqLiteError&) {
      Release();
      RoleStore::ThrowIfDamaged(m_Settings.folder, roleId);
      throw;
    }
  }();
  if (reply.Length() > kMaxPayloadLength - kEnvelopeBytes) {
    Log::Warning("island-server refuses request {0}: its reply of {1} bytes is too long for a frame", request.cmd(),
                 reply.Length());
    return Refuse(request, LoginError::SERVER_REPLY_TOO_LARGE);
  }
  std::string head = ReplyFrameHead(request.cmd(), request.seq()) + Varint(reply.Length());
  m_Stream.BeginFramed(head.size() - ServerStream::kHeaderLength + reply.Length(), std::move(head));
  m_Peer.Write(m_Stream.TakeOutput());
  reply.Write([this](std::string part) {
    m_Stream.SendPart(std::move(part));
    m_Peer.Write(m_Stream.TakeOutput());
  });
}

std::optional<pid_t> Session::Claim(Uid roleId, const pb::device& device) {
  Release();
  m_UnwrittenClaimant = {roleId, device};
  WriteClaimant();
  // A client that has left may be back on a newer connection, which this one must not take the role from.
  const auto isWanted = [this, end = Clock::Seconds() + m_Settings.takeOverSeconds] {
    return !m_Peer.HasLeft() && Clock::Seconds() < end;
  };
  const std::optional<pid_t> previous = m_Lock.emplace(m_Settings.folder, roleId).Take(isWanted);
  if (!previous) m_Lock.reset();
  return previous;
}

void Session::WriteClaimant() {
  try {
    m_Database->SetClaimant(m_UnwrittenClaimant->first, m_UnwrittenClaimant->second);
    m_UnwrittenClaimant.reset();
  } catch (const SqLiteBusy& error) {
    // Only what a take-over tells the holder before it: the role is claimed by its lock.
    Log::Warning("island-server will try again at the next request: the claimant of role {0}: {1}",
                 m_UnwrittenClaimant->first, error.what());
  }
}

void Session::Release() {
  m_Role.reset();
  m_Lock.reset();
  m_UnwrittenClaimant.reset();
}

bool Session::Yield() {
  if (!m_Role) return false;
  const pb::device claimant = m_Database->Claimant(m_Role->Id());
  Release();
  pb::net_device push;
  push.set_label(claimant.label());
  push.set_model(claimant.model());
  Send(Port::ReplaceAccount.id, ++m_PushSeq, true, SerializeMessage(push));
  return true;
}

// Playing

template <class Command>
void Session::Decide(const Command&, const pb::c2s& request, auto perform) {
  typename Command::Reply reply;
  reply.set_state(m_Role && perform(ParseMessage<typename Command::Request>(request.data())));
  Reply(request, reply);
}

void Session::RunFlows(const pb::c2s& request) {
  const auto flows = ParseMessage<pb::net_tarnwick>(request.data());
  pb::net_tarnwick_back reply;
  for (const pb::net_tarnwick_single& flow : flows.requests()) reply.add_entity_uid(flow.entity_uid());
  if (m_Role) m_Role->RunFlows(flows, reply);
  Reply(request, reply);
}

void Session::FinishTalk(const pb::c2s& request) {
  pb::net_talk_over_back reply;
  reply.set_talk_id(ParseMessage<pb::net_talk_over>(request.data()).talk_id());
  if (m_Role) m_Role->FinishTalk(reply.talk_id(), reply);
  Reply(request, reply);
}

void Session::Note(const pb::c2s& request) {
  if (!m_Role) return;
  switch (request.cmd()) {
    case Cmd::SceneSetPosition.id:
      return m_Role->SetPosition(ParseMessage<pb::net_scene_sprite_set_position>(request.data()));
    case Cmd::SceneRevertHp.id:
      return m_Role->RevertSprites(ParseMessage<pb::net_scene_revert_hp>(request.data()));
  }
}

void Session::ShowShip(const pb::c2s& request) {
  if (!m_Role) return Reply(request, pb::net_ship_base_info());  // as to every request before a login
  const Uid roleId = ParseMessage<pb::net_lookup_role_info>(request.data()).role_id();
  // The own ship is the player's already, and a visit would hand it its own uids.
  if (roleId <= 0 || roleId == m_Role->Id()) return Refuse(request, LoginError::INVALID_VALUE);
  const std::optional<pb::net_ship_base_info> ship = RoleStore::Peek(m_Settings.folder, roleId);
  if (!ship) return Refuse(request, LoginError::INVALID_VALUE);
  Reply(request, VisitorsView(*ship, roleId));
}

void Session::ShowRole(const pb::c2s& request) {
  if (!m_Role) return Reply(request, pb::net_empty());  // as to every request before a login
  const Uid roleId = ParseMessage<pb::net_lookup_role_info>(request.data()).role_id();
  // A role that the server does not hold is answered, with status false.
  const auto saved =
      roleId > 0 ? RoleStore::PeekFigureRows(m_Settings.folder, roleId, RoleFigures::PropertyTids()) : std::nullopt;
  const std::optional<RoleFigures> figures =
      saved ? std::optional(RoleFigures::Of(saved->first, saved->second)) : std::nullopt;
  if (request.cmd() == Cmd::LookupRoleInfo.id) {
    pb::net_lookup_role_info_back reply;
    if (figures) reply = ShortInfo(roleId, saved->first, *figures);
    reply.set_role_id(roleId);
    return Reply(request, reply);
  }
  pb::net_lookup_role_info_extension_back reply;
  if (figures) reply = Card(roleId, *figures);
  reply.set_role_id(roleId);
  Reply(request, reply);
}

void Session::ShowBoard(const pb::c2s& request) {
  if (!m_Role) return Reply(request, pb::net_empty());
  m_Role->UpdateBoard();
  const int64_t periodStart = SodaSellPeriodStart(Clock::WallMilliseconds());
  if (request.cmd() == Cmd::UpdateBillboardLevel.id) {
    pb::net_billboard_roles_info_for_level_back board = m_Role->SharedBoard().ByLevel();
    board.set_start_time(periodStart);
    return Reply(request, board);
  }
  // The reward for a place on this board goes by the rank that the server keeps.
  m_Role->KeepSodaSellRank();
  Reply(request, m_Role->SharedBoard().BySodaSales(periodStart));
}

// Sending

void Session::Reply(const pb::c2s& request, const Message& reply) {
  if (!m_Role) return Answer(request, reply);
  // The request's pushes go first, so that the client's handler of the reply finds them applied. The letters are
  // taken in after the state that the reply carries, which may hold the same entity as it was before them: so what
  // they changed goes after the reply, or the reply would undo it.
  std::vector<Push> pushes = m_Role->TakePushes();
  m_Role->TakeMail();
  for (Push& push : pushes) Send(push.id, ++m_PushSeq, true, std::move(push.data));
  Answer(request, reply);
  for (Push& push : m_Role->TakePushes()) Send(push.id, ++m_PushSeq, true, std::move(push.data));
}

void Session::Answer(const pb::c2s& request, const Message& reply) {
  // Such as another role's ship near the size that a login allows, with its longer uids: a frame could not hold it.
  if (reply.ByteSizeLong() > kMaxPayloadLength - kEnvelopeBytes) {
    Log::Warning("island-server refuses request {0}: its reply of {1} bytes is too long for a frame", request.cmd(),
                 reply.ByteSizeLong());
    return Refuse(request, LoginError::SERVER_REPLY_TOO_LARGE);
  }
  m_Stream.SendFramed(ReplyFrame(request.cmd(), request.seq(), reply));
  m_Peer.Write(m_Stream.TakeOutput());
}

void Session::Refuse(const pb::c2s& request, int64_t errorCode) {
  Send(request.cmd(), request.seq(), false, ServerFailure{errorCode}.ToJson());
}

void Session::Send(int64_t cmd, int64_t seq, bool status, std::string data) {
  pb::s2c envelope;
  envelope.set_cmd(cmd);
  envelope.set_seq(seq);
  envelope.set_status(status);
  envelope.set_data(std::move(data));
  m_Stream.Send(SerializeMessage(envelope));
  m_Peer.Write(m_Stream.TakeOutput());
}

}  // namespace server
