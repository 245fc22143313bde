/*
 * Plays one client against the server over loopback TCP. Requests are wrapped in an envelope,
 * scrambled, given a header with their size and sent; what comes back is cut into frames,
 * unscrambled and parsed, with pushes recorded on the way to the reply. The handshake has to come
 * first, since it gives the scrambler its key. The methods share the frame queue, push counter and
 * socket without a lock, so a client belongs to one thread at a time.
 */
#include "support/server/wire_client.h"

#include <arpa/inet.h>
#include <netinet/tcp.h>

#include "rules/table/structure.schema.h"
#include "server/store/state_rows.h"

namespace server {

/// How long a reply may keep the client waiting: long enough for a role at the bound of its login reply to take in
/// its letters under the thread sanitizer (most of a minute), or in a plain build on a machine three times busier
/// than it has cores (over half a minute), and still well inside a test's time.
constexpr time_t kPatienceSeconds = 120;

Descriptor ConnectToLoopback(int port) {
  Descriptor connection(Checked(socket(AF_INET, SOCK_STREAM, 0), "socket"));
  // Both the connect and every send give up after so long: a server that takes no connections, its backlog full, or
  // reads nothing fails the test rather than holding it.
  const timeval patience{.tv_sec = kPatienceSeconds};
  setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
  const sockaddr_in address{AF_INET, htons(port), {htonl(INADDR_LOOPBACK)}};
  // SO_SNDTIMEO bounds a connect too on Linux, which then fails with EINPROGRESS; that is why the
  // option is set before this call.
  if (connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0) {
    throw Error(errno == EINPROGRESS ? Format("connect: the server has taken no connection in {0} s", kPatienceSeconds)
                                     : Format("connect: {0}", std::strerror(errno)));
  }
  const int on = 1;
  setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return connection;
}

WireClient::WireClient(int port, std::optional<std::string_view> proof) : m_Socket(ConnectToLoopback(port)) {
  const timeval patience{.tv_sec = kPatienceSeconds};
  // When this runs out, recv fails with EAGAIN, which ReadFrame turns into an exception.
  setsockopt(m_Socket, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
  if (!proof) return;
  SendProof(*proof);
  AnswerServerTime();
}

void WireClient::SendProof(std::string_view proof) {
  const std::string payload = handshake::MakeProof(proof, 0);
  SendBytes(GenHeader(payload.size(), 4) + payload);
  const std::optional<std::string> time = ReadFrame();
  if (!time) throw Error("The server closed the connection");
  m_ServerTime = *time;
}

void WireClient::AnswerServerTime() {
  const std::string payload = handshake::MakeClientTime(0, handshake::ReadServerTime(m_ServerTime).value());
  SendBytes(GenHeader(payload.size(), 4) + payload);
  // Set after the answer has gone out plain, past Framed; from here on Framed and ReadUntilReply
  // use the server's time as key.
  m_Scrambler.SetKey(m_ServerTime);
}

RoleState WireClient::LogIn(const std::string& account, bool reconnect) {
  pb::net_login login;
  login.set_channel_id("1");
  login.set_channel_uid(account);
  login.set_reconnect(reconnect);
  login.mutable_device()->set_label(device);
  const pb::net_login_back reply = Ask(Cmd::Login, login);

  RoleState state;
  // MergeMessage adds to what a message holds, so a second login would otherwise pile its lists
  // onto the first's.
  summary.Clear();
  scene.Clear();
  roleId = reply.role_id();
  using Code = DataStructureCode;
  std::map<int64_t, Message*> sections{{Code::ROLE_LOGIN, &summary},     {Code::SCENE_LOGIN, &scene},
                                       {Code::TALK_LOGIN, &state.talks}, {Code::RESOURCE_LOGIN, &state.resources},
                                       {Code::TASK_LOGIN, &state.tasks}, {Code::TARNWICK_LOGIN, &state.logic}};
  for (const auto& section : reply.data()) MergeMessage(*sections.at(section.id()), section.data());
  return state;
}

void WireClient::Send(int64_t cmd, const Message& request, int64_t seq) {
  pb::c2s envelope;
  envelope.set_cmd(cmd);
  envelope.set_seq(seq);
  envelope.set_data(SerializeMessage(request));
  SendPayload(SerializeMessage(envelope));
}

void WireClient::SendPayload(std::string payload) { SendBytes(Framed(std::move(payload))); }

std::string WireClient::Framed(std::string payload) const {
  const std::string header = GenHeader(payload.size(), 4);
  return header + m_Scrambler.Xor(std::move(payload));
}

void WireClient::SendBytes(std::string_view bytes) {
  // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE that would end the test
  // process. A blocking send comes back short when its timeout strikes after part of the bytes
  // were taken.
  if (Checked(send(m_Socket, bytes.data(), bytes.size(), MSG_NOSIGNAL), "send") != static_cast<ssize_t>(bytes.size()))
    throw Error(Format("send: the server has read nothing for {0} s", kPatienceSeconds));
}

std::string WireClient::AwaitReply(int64_t cmd, int64_t seq) {
  const std::optional<pb::s2c> reply = ReadUntilReply();
  if (!reply) throw Error("The server closed the connection");
  // A reply to another request marks the test failed but is still read; a refusal then throws with
  // its data as the text.
  EXPECT_EQ(std::pair(reply->cmd(), reply->seq()), std::pair(cmd, seq));
  if (!reply->status()) throw Error(reply->data());
  return reply->data();
}

void WireClient::AwaitClose() {
  if (const auto reply = ReadUntilReply()) ADD_FAILURE() << "A reply instead of a close: " << MessageToString(*reply);
}

void WireClient::BreakOff() {
  char first = 0;
  Checked(recv(m_Socket, &first, 1, 0), "recv");
  // With a linger time of zero, closing drops unsent data and sends a reset instead of an orderly
  // end.
  const linger abrupt{.l_onoff = 1, .l_linger = 0};
  setsockopt(m_Socket, SOL_SOCKET, SO_LINGER, &abrupt, sizeof abrupt);
  m_Socket.Close();
}

std::vector<int64_t> WireClient::TakePushIds() { return std::exchange(m_PushIds, {}); }

std::optional<pb::s2c> WireClient::ReadUntilReply() {
  while (const std::optional<std::string> frame = ReadFrame()) {
    EXPECT_FALSE(frame->empty());
    const auto envelope = ParseMessage<pb::s2c>(m_Scrambler.Xor(*frame));
    // Commands 2000 to 2999 are pushes: 2005 / 1000 is 2, so it is recorded and the loop goes on,
    // while 1005 gives 1 and is returned.
    if (envelope.cmd() / 1000 != 2) return envelope;
    // Pushes are expected to count 1, 2, 3 over the whole connection; a second login does not
    // restart the count.
    EXPECT_EQ(envelope.seq(), ++m_PushSeq);
    m_PushIds.push_back(envelope.cmd());
    m_LastPushes[envelope.cmd()] = envelope.data();
  }
  return std::nullopt;
}

std::optional<std::string> WireClient::ReadFrame() {
  // One recv may bring part of a frame or several, so it repeats until one is whole, and the
  // others wait in m_Frames. Frames already queued are handed out before a close is noticed.
  for (std::array<char, 4096> buffer; m_Frames.empty();) {
    const ssize_t count = recv(m_Socket, buffer.data(), buffer.size(), 0);
    if (count < 0 && errno == EAGAIN) throw std::runtime_error("The server neither answers nor closes");
    if (count <= 0) return std::nullopt;
    std::ranges::move(m_Reader.ReadAll({buffer.data(), static_cast<size_t>(count)}), std::back_inserter(m_Frames));
  }
  // Runs after the return value has been copied from the front, which must not be popped earlier.
  const ScopeExit taken([this] { m_Frames.pop_front(); });
  return m_Frames.front();
}

void SaveChanges(RoleStore& store, const pb::data_sync& changes) { SaveState(changes, store); }

// Adds up all containers: stacks of 10 and 3 in two of them give 13.
int64_t Held(const RoleState& state, Tid resourceTid) {
  int64_t count = 0;
  for (const auto& [tid, container] : state.resources.resource_container_map()) {
    for (const pb::resource& stack : container.resources()) count += stack.tid() == resourceTid ? stack.count() : 0;
  }
  return count;
}

int64_t PropertyOf(const RoleState& state, Uid entityUid, Tid propertyTid) {
  return state.logic.entity_map().at(entityUid).dynamic_property().at(propertyTid).int64_value();
}

}  // namespace server
