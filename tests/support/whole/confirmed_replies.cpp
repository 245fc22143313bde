/*
 * Rebuilds, from the bytes that a proxy passes, which requests still wait and which rows the
 * server has confirmed. Watch splits the bytes into frames and hands each unscrambled payload to
 * FromClient or FromServer, which update that state and fire the chosen cuts. Limit is asked
 * before bytes pass, so it can stop a request halfway. One mutex guards the state, because the
 * proxy calls in on its own thread while the test reads. Follow has to come first, since cuts and
 * holds go through the proxy it stores.
 */
#include "support/whole/confirmed_replies.h"

#include <iostream>

#include "base/text/text.h"
#include "rules/network/commands.h"
#include "rules/protobuf/data_sync.pb.h"
#include "rules/protobuf/envelope.pb.h"
#include "rules/protobuf/net_logic.pb.h"
#include "rules/protobuf/net_login.pb.h"
#include "rules/protobuf/net_resource.pb.h"
#include "rules/protobuf/net_task.pb.h"
#include "rules/table/structure.schema.h"

namespace server {
namespace {

struct CommandShape {
  int64_t id;
  bool isAnswered;
};
// The command list is expanded with one macro for commands that have a reply and another for those
// without, so this table follows the list by itself.
#define ANSWERED(id, name, request, reply) CommandShape{id, true},
#define UNANSWERED(id, name, request) CommandShape{id, false},
constexpr std::array kCommandShapes{PROTOCOL_COMMANDS(ANSWERED, UNANSWERED)};
#undef ANSWERED
#undef UNANSWERED

// A command that is not in the table counts as unanswered. Otherwise it could stay in m_Waiting
// until the next connection and keep a hold from coming.
bool IsAnswered(int64_t cmd) {
  const auto shape = std::ranges::find(kCommandShapes, cmd, &CommandShape::id);
  return shape != kCommandShapes.end() && shape->isAnswered;
}

/// Of a frame: the payload's length, most significant byte first.
constexpr size_t kHeaderLength = 4;

bool IsLogin(int64_t cmd) { return cmd == Cmd::Login.id || cmd == Cmd::LoginDev.id; }

}  // namespace

// The callback captures this object, so the proxy must have stopped calling before the object is
// destroyed.
void ConfirmedReplies::Follow(CuttingProxy& proxy) {
  m_Proxy = &proxy;
  proxy.SetWatch([this](CuttingProxy::Passed direction, std::string_view bytes) { Watch(direction, bytes); });
}

void ConfirmedReplies::CutAfterReply(int64_t cmd, int count, int64_t withinBytes, Tid flow) {
  const std::scoped_lock lock(m_Mutex);
  // Assigning the whole struct sets seen back to 0: a new call replaces the earlier cut and counts
  // afresh.
  m_ReplyCut = {cmd, count, withinBytes, flow};
}

// The request is parsed only once its command matches. Of several flows in one request only the
// first is compared, and a flow of 0 accepts them all.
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
  // Everything passes when no cut is chosen (0 seen of 0), after the cut has fired, and while
  // handshake frames are due, which are not scrambled.
  if (direction != CuttingProxy::Passed::ToServer || m_InsideCut.seen >= m_InsideCut.after ||
      m_ToServer.handshakeFrames > 0) {
    return bytes.size();
  }
  // The frames that these bytes complete, read ahead of the watch, which sees them only once they have passed.
  const std::string stream = m_ToServer.partial + std::string(bytes);
  for (size_t start = 0; start + kHeaderLength <= stream.size();) {
    size_t length = 0;
    for (size_t i = 0; i < kHeaderLength; ++i) length = length << 8 | static_cast<uint8_t>(stream[start + i]);
    // An unfinished frame is not counted yet. Its beginning comes back through partial when later
    // bytes complete it, so it counts once.
    if (start + kHeaderLength + length > stream.size()) break;
    const std::string payload = m_Scrambler.Xor(stream.substr(start + kHeaderLength, length));
    if (!payload.empty()) {
      const auto request = ParseMessage<pb::c2s>(payload);
      if (CountsFor(request.cmd(), request.data(), m_InsideCut.cmd, m_InsideCut.flow) &&
          ++m_InsideCut.seen == m_InsideCut.after) {
        // The result counts only the new bytes. With 10 bytes already passed of a frame whose
        // payload is 100 long, the middle is 4 + 50 = 54, so 44 more may pass; had 60 passed
        // already, none may.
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
  // Returns a copy, as later replies go on changing the rows once the lock is released.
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
  // A hold that is already in place is left alone, so the Release below ends only a hold made
  // here. The lock is taken just inside each check: kept through the sleep, it would block Watch,
  // and the second check could learn nothing new.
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
      // This has to come before the resets below, which wipe the partial frames and waiting
      // requests that it reports.
      SayWhatWasCut();
    }
    // A new handshake: the proof and the client's time come unscrambled, and so does the server's time.
    m_ToServer = {.handshakeFrames = 2};
    m_ToClient = {.handshakeFrames = 1};
    // Requests lost with the old connection get no reply here; left in the map, they would keep it
    // from ever being empty and so block holds.
    m_Waiting.clear();
    return;
  }
  Direction& stream = direction == CuttingProxy::Passed::ToServer ? m_ToServer : m_ToClient;
  // After the loop, partial keeps only the start of an unfinished frame. If 17 bytes bring a frame
  // of 4 + 10 and 3 bytes of the next, 14 are erased and 3 stay.
  stream.partial += bytes;
  for (std::string& payload : stream.reader.ReadAll(bytes)) {
    stream.partial.erase(0, kHeaderLength + payload.size());
    if (stream.handshakeFrames > 0) {
      --stream.handshakeFrames;
      // The server's handshake frame becomes the key for both directions.
      if (direction == CuttingProxy::Passed::ToClient) m_Scrambler.SetKey(payload);
      continue;
    }
    if (payload.empty()) continue;  // a heartbeat, or the server's close
    payload = m_Scrambler.Xor(std::move(payload));
    direction == CuttingProxy::Passed::ToServer ? FromClient(payload) : FromServer(payload);
  }
  // The flag is cleared only when nothing waits, so a cut asked for during a request stays pending
  // until its reply has come.
  if (m_Waiting.empty() && m_CutsBetweenRequests.exchange(false)) m_Proxy->CutNow();
  // The count may run past the limit while other requests wait: a hold due after 10 replies may
  // come at the 12th. Raising the limit to the maximum makes it happen once, so a released proxy
  // is not held again.
  if (m_ConfirmedCount >= m_HoldAfter && m_Waiting.empty() && !m_Proxy->IsHeld()) {
    m_HoldAfter = std::numeric_limits<int>::max();
    m_Proxy->Hold();
  }
}

// The caller already holds the mutex, which cannot be locked twice by one thread. A request cut in
// its middle never reached m_Waiting, so it is told from the partial frame instead.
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
  // As the runs tell what they do.
  std::cout << "chaos: cut with " << (unanswered.empty() ? "nothing unanswered" : "unanswered:") << unanswered << inside
            << std::endl;
}

int64_t ConfirmedReplies::CommandOfPartial(const Direction& stream) const {
  if (stream.handshakeFrames > 0 || stream.partial.size() <= kHeaderLength) return 0;
  // Both envelopes begin with the command: field 1, a varint.
  const std::string payload = m_Scrambler.Xor(stream.partial.substr(kHeaderLength));
  if (static_cast<uint8_t>(payload[0]) != 0x08) return 0;
  int64_t cmd = 0;
  // Each byte adds seven bits, lowest first: AC 02 gives 44 + 2 * 128 = 300. If the bytes run out
  // before one without the high bit, the result is 0, not a shortened number.
  for (size_t i = 1, shift = 0; i < payload.size() && shift < 64; ++i, shift += 7) {
    cmd |= static_cast<int64_t>(payload[i] & 0x7f) << shift;
    if ((payload[i] & 0x80) == 0) return cmd;
  }
  return 0;
}

void ConfirmedReplies::FromClient(const std::string& payload) {
  const auto request = ParseMessage<pb::c2s>(payload);
  // Commands without a reply stop here, so they never wait and never count for CutAfterRequest.
  if (!IsAnswered(request.cmd())) return;
  // The request's data is kept because a data_sync reply does not repeat the rows it confirms, and
  // because a reply cut may need the flow.
  m_Waiting[{request.cmd(), request.seq()}] = request.data();
  // The counter runs on past the chosen number, so the equality holds once and the cut fires once.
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
  // Integer division: commands 2000 to 2999 that no case above has taken are ignored.
  if (message.cmd() / 1000 == 2) return;
  const auto request = m_Waiting.find({message.cmd(), message.seq()});
  if (request == m_Waiting.end()) return;  // a reply to a request sent on a connection before
  const int64_t cmd = message.cmd();
  // Moved out before the erase, which destroys the map's entry, since the code below still needs
  // the data.
  const std::string data = std::move(request->second);
  m_Waiting.erase(request);
  // A refused request no longer waits, but it changes no rows and counts neither towards the hold
  // nor towards a reply cut.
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
    // A login replaces the rows instead of adding to them, so it also brings in what the server
    // did for requests whose replies were cut off.
    m_Confirmed = RoleRows::Of(state);
  } else if (cmd == Cmd::DataSync.id && ParseMessage<pb::data_sync_back>(message.data()).state()) {
    // The rows come from the request, and only if the reply's state is true; a false one has still
    // been counted as confirmed above.
    m_Confirmed.Apply(ParseMessage<pb::data_sync>(data));
  } else if (cmd == Cmd::TarnwickDo.id) {
    m_Confirmed.Apply(ParseMessage<pb::net_tarnwick_back>(message.data()));
  } else if (cmd == Cmd::TalkOver.id) {
    m_Confirmed.Apply(ParseMessage<pb::net_talk_over_back>(message.data()));
  }
}

// Each failure returns text, so a caller that expects an empty string fails on a missing login or
// file too. The role and the rows are read under separate locks, so call this when no traffic
// passes.
std::string SavedAgainstConfirmed(const Path& serverData, const ConfirmedReplies& replies) {
  const Uid roleId = replies.RoleId();
  if (roleId == 0) return "no login was seen\n";
  const std::optional<RoleState> saved = RoleStore::PeekState(serverData / "server", roleId);
  if (!saved) return Format("role {0} has no file\n", roleId);
  return RoleRows::Difference(RoleRows::Of(*saved), replies.Confirmed());
}

}  // namespace server
