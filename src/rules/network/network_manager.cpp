/*
 * Keeps one TCP connection to the server and pairs what arrives with what was sent. Post numbers a
 * message and either sends it or defers it until OnConnected has installed the codec and the
 * encryptor; if a reply is awaited, its handlers become pending. OnReceive sorts packets by status
 * and command into refusals, replies and pushes. A close fails the pending requests, except those
 * that repeat, which SendRepeats posts again after a re-login.
 */
#include "rules/network/network_manager.h"

#include "base/text/text.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/network/network_connection_for_tcp.h"
#include "orvanta/network/network_encryptor_for_xor.h"
#include "orvanta/network/network_manager.h"
#include "orvanta/time/time.h"
#include "orvanta/utility/routine_utility.h"
#include "rules/base/data_sync_manager.h"
#include "rules/network/network_codec_for_protobuf.h"
#include "rules/network/network_settings.h"
#include "rules/network/server_failure.h"
#include "rules/protobuf/envelope.pb.h"
#include "rules/table/text.schema.h"

namespace rules {
namespace {

constexpr int kGameHeaderLength = 4;
constexpr float kHeartBeatSeconds = 30;

// The engine's manager has the same name as the client below, so it is spelled in full here.
Ptr<orvanta::NetworkManager> ConnectionRegistry() { return orvanta::NetworkManager::Instance(); }

// The text is tested before the code: a ReceiveError that carries the timeout message is a
// Timeout, not a ReceiveFail.
NetworkFault::EventType KindOfClose(NetworkError errorCode, std::string_view errorMessage) {
  using enum NetworkFault::EventType;
  if (errorMessage == NetworkConnection::kReceiveTimeoutMessage) return Timeout;
  if (errorMessage == NetworkConnection::kClosedMessage) return Disconnect;
  switch (errorCode) {
    case NetworkError::DeserializePacketHeaderError:
    case NetworkError::DeserializePacketError:
      return ParseFail;
    case NetworkError::SendError:
      return SendFail;
    case NetworkError::ReceiveError:
      return ReceiveFail;
    // A failed connect attempt, ConnectException, ends up here too.
    default:
      return Exception;
  }
}

void LogUnclaimed(const ReceivedEnvelope& envelope) {
  Log::Error("接受数据回调不存在: {0}, {1}, {2}", envelope.cmd(), envelope.seq(), ToBase64(envelope.data()));
}

}  // namespace

DESCRIBE(NetworkManager, "Project.Network");

void NetworkManager::Initialize() {
  m_Subscriptions.push_back(ConnectionRegistry()->NetworkReceivePacket.Subscribe(this, &Self::OnReceive));
  m_Subscriptions.push_back(ConnectionRegistry()->NetworkConnected.Subscribe(this, &Self::OnConnected));
  m_Subscriptions.push_back(ConnectionRegistry()->NetworkHeartBeat.Subscribe(this, &Self::OnHeartBeat));
  m_Subscriptions.push_back(ConnectionRegistry()->NetworkError.Subscribe(this, &Self::OnClose));
  m_Ips = NetworkSettings::Current().UrlForQuorleSdk;
  m_Ports = {NetworkSettings::Current().port};
  // Comes last, since it reads the addresses set above and its events need the subscriptions.
  CreateConnect();
}

void NetworkManager::Shutdown() {
  // Deaf first: a connection that is destroyed reports its close, and a close handled now would fail a pending
  // re-login, and send the game back to a login screen whose forms are gone.
  m_Subscriptions.clear();
  ConnectionRegistry()->DestroyConnection(kConnectionName);
  Adopt(nullptr);
}

// The connection

void NetworkManager::CreateConnect() {
  // Until the key is installed, the present connection can take new addresses, and it is replaced
  // only if SetIpPorts returns true. The lock ends with this statement, so the close raised below
  // can take the mutex in OnClose.
  if (std::lock_guard lock(m_Mutex); m_Connect && !m_HasRequested && !m_Connect->SetIpPorts(m_Ips, m_Ports)) return;

  // Holding a reference keeps the old object alive, so no new connection can lie at its address
  // and pass for it in the comparison below.
  const Ref<NetworkConnectionForTcp> former = m_Connect;
  ConnectionRegistry()->DestroyConnection(kConnectionName);
  if (!Same(m_Connect, former)) return;  // a subscriber to the close has made the new one

  auto connection =
      Cast<NetworkConnectionForTcp>(ConnectionRegistry()->CreateConnection(kConnectionName, ProtocolType::Tcp));
  connection->SetPacketHeaderLength(kGameHeaderLength);
  connection->SetHeartBeatInterval(kHeartBeatSeconds);
  connection->SetProofText(NetworkSettings::Current().proofText);
  connection->SetIpPorts(m_Ips, m_Ports);
  // Adopted only when fully configured, because from then on a Post on another thread may use it.
  Adopt(connection);
}

void NetworkManager::Adopt(Ref<NetworkConnectionForTcp> connection) {
  std::vector<PendingRequests::Handlers> failed;
  std::unique_lock lock(m_Mutex);
  const bool keepsRepeats = static_cast<bool>(connection);
  std::swap(m_Connect, connection);
  // If 5, 6 and 7 are pending and only 6 repeats, a new connection keeps 6 and fails 5 and 7; with
  // no connection all three fail.
  for (auto& handlers : m_Pending.TakeAll()) {
    (keepsRepeats && handlers.repeat ? m_Repeats : failed).push_back(std::move(handlers));
  }
  if (!keepsRepeats) std::ranges::move(std::exchange(m_Repeats, {}), std::back_inserter(failed));
  // These belong to requests just taken from the pending ones, so their replies would find no
  // handlers. Deferred notices are dropped with them.
  m_DeferredSends.clear();
  m_HasRequested = false;
  // A `failed` handler may send again, and Post takes this mutex.
  lock.unlock();
  for (const auto& handlers : failed) Guarded(handlers.failed);
}

// Events of a connection that has since been replaced fail this test and are ignored.
bool NetworkManager::IsCurrent(Ptr<NetworkConnection> connection) const { return Same(connection, m_Connect); }

bool NetworkManager::Connected() const {
  std::lock_guard lock(m_Mutex);
  return m_Connect && m_Connect->Connected();
}

bool NetworkManager::SwitchIp(const std::string& ip, bool forbidSwitch) {
  if (m_ForbidSwitch && !forbidSwitch) return false;
  m_ForbidSwitch = forbidSwitch;
  if (!m_Connect || std::ranges::count(m_Ips, ip) != 0) return false;
  m_Ips = {ip};
  m_Ports.resize(1);
  CreateConnect();
  return true;
}

void NetworkManager::ReConnect(Action callback) {
  Log::Info("重新连接");
  CreateConnect();
  // The new connection is in place by now, so the login request goes to it, deferred until it is
  // up.
  m_ReConnectCallback(AfterReLogin(std::move(callback)));
  // Cleared last, so that the re-login started above still finds the flag set.
  m_PacketLoss = false;
}

Action NetworkManager::AfterReLogin(Action callback) {
  return [callback = std::move(callback)] {
    // The client is looked up when the login is done, as it may be gone by then. Kept requests go
    // first and so get lower numbers than those that `callback` sends.
    if (const Ptr<NetworkManager> client = Instance()) client->SendRepeats();
    if (callback) callback();
  };
}

void NetworkManager::SendRepeats() {
  std::unique_lock lock(m_Mutex);
  // Taken out whole, because Post needs the mutex and a new close may add to m_Repeats during the
  // loop.
  std::vector<PendingRequests::Handlers> repeats = std::exchange(m_Repeats, {});
  lock.unlock();
  for (PendingRequests::Handlers& handlers : repeats) {
    // A copy, since the next call moves `handlers` in an argument list whose order of evaluation
    // is not fixed.
    const PendingRequests::Repeat repeat = *handlers.repeat;
    Post(repeat.cmd, repeat.data, std::move(handlers));
  }
}

void NetworkManager::EnterLogin() {
  if (!m_ReConnectCallback || (s_ReConnectScreen.isOpened && s_ReConnectScreen.isOpened())) return;
  // While a scene loads, the call puts itself off by a frame and then makes all its checks anew.
  if (const Ptr<AssetManager> assets = AssetManager::Instance(); assets && !assets->GetLoadingSceneNames().empty()) {
    return RoutineUtility::DelayOneFrame(this, &Self::EnterLogin, "NetworkManager.EnterLogin");
  }
  ConnectionRegistry()->DestroyConnection(kConnectionName);
  // The close has only set the repeating requests aside; adopting no connection fails them as
  // well.
  Adopt(nullptr);
  CreateConnect();
  if (s_ReConnectScreen.open) s_ReConnectScreen.open();
}

void NetworkManager::OnConnected(Ptr<NetworkConnection> connection) {
  if (!IsCurrent(connection)) return;
  auto scrambler = Make<NetworkEncryptorForXor>();
  scrambler->SetKey(ToText(Time::StartTime()));
  connection->SetNetworkCodec(Make<NetworkCodecForProtobuf>());
  connection->SetNetworkEncryptor(scrambler);

  // One hold covers the flag and the flush, so a Post on another thread cannot slip its message in
  // ahead of older ones.
  std::lock_guard lock(m_Mutex);
  m_HasRequested = true;
  for (auto& [envelope, isResponse] : std::exchange(m_DeferredSends, {})) connection->Send(envelope, isResponse);
}

// An empty envelope without a number; it is never pending, so no reply is expected.
void NetworkManager::OnHeartBeat() { m_Connect->Send(pb::c2s(), false); }

void NetworkManager::OnClose(Ptr<NetworkConnection> connection, NetworkError errorCode,
                             const std::string& errorMessage) {
  // Counted before the check below, so an attempt of a replaced connection counts too.
  if (errorCode == NetworkError::ConnectException) ++m_ExceptionCount;
  if (!IsCurrent(connection)) return;
  ReportFault(KindOfClose(errorCode, errorMessage), 0);
  m_LoginLock = 0;
  // From 0, a push numbered 1 passes the gap check in OnPush, while 2 counts as a loss.
  m_LastPortSeq = 0;

  // The deferred sends go in the same hold: a request made from here on is neither failed nor left unsent.
  std::unique_lock lock(m_Mutex);
  m_HasRequested = false;
  m_DeferredSends.clear();
  std::vector<PendingRequests::Handlers> failed;
  // Appending keeps requests saved by an earlier close ahead of these.
  for (auto& handlers : m_Pending.TakeAll()) (handlers.repeat ? m_Repeats : failed).push_back(std::move(handlers));
  lock.unlock();

  for (const auto& handlers : failed) {
    // Guarded one by one, so a handler that throws stops neither `failed` nor the requests after
    // it.
    Guarded([&] { handlers.exception(""); });
    Guarded(handlers.failed);
  }
  ConnectionCloseEvent(errorMessage);
}

void NetworkManager::CloseForPacketLoss() {
  // Set before the close, so that whoever hears of it can already read the reason.
  m_PacketLoss = true;
  m_Connect->Close();
}

void NetworkManager::ReportFault(NetworkFault::EventType eventType, int64_t type) const {
  const Ptr<DataSyncManager> sync = DataSyncManager::Instance();
  // Without a DataSyncManager the fault counts as one of the login.
  const auto action = sync && sync->LoginSuccess() ? NetworkFault::Action::Game : NetworkFault::Action::Login;
  const NetworkFault fault{eventType, action, type};
  if (ReportToAnalytics) ReportToAnalytics(fault);
  Guarded([&] { FaultEvent(fault); });
}

// Sending

void NetworkManager::Send(int64_t cmd, const Message& message, DataHandler callback, FailureHandler exception,
                          Action failed) {
  Post(cmd, SerializeMessage(message), {std::move(callback), std::move(exception), std::move(failed)});
}

void NetworkManager::SendRepeating(int64_t cmd, const Message& message, DataHandler callback, Action failed) {
  std::string data = SerializeMessage(message);
  // The bytes are copied here because the next line moves them into the envelope. No failure
  // handler is set, so OnFailure shows a refusal to the player.
  PendingRequests::Handlers handlers{std::move(callback), {}, std::move(failed), PendingRequests::Repeat{cmd, data}};
  Post(cmd, std::move(data), std::move(handlers));
}

void NetworkManager::Post(int64_t cmd, std::string data, PendingRequests::Handlers handlers) {
  // The callback alone decides whether a reply is awaited; without it the handlers are never
  // stored.
  const bool isResponse = static_cast<bool>(handlers.callback);
  pb::c2s envelope;
  envelope.set_cmd(cmd);
  envelope.set_data(std::move(data));

  std::unique_lock lock(m_Mutex);
  // An own reference keeps the connection alive for ConnectIfIdle, after the lock is gone and the
  // main thread may have adopted another.
  const Ref<NetworkConnectionForTcp> connection = m_Connect;
  if (!connection) {
    lock.unlock();
    Log::Warning("Command {0} is dropped: there is no connection", cmd);
    return handlers.failed();
  }
  const int64_t seq = m_Pending.NextSeq();
  envelope.set_seq(seq);

  const bool connected = connection->Connected();
  // A stale true would send into a dead socket; cleared, it makes the message wait for
  // OnConnected.
  if (!connected) m_HasRequested = false;  // its close may not have been delivered yet
  if (m_HasRequested) {
    connection->Send(std::move(envelope), isResponse);
  } else {
    m_DeferredSends.push_back({std::move(envelope), isResponse});
  }
  // Added under the same hold as the send, or a quick reply could arrive before its handlers are
  // known.
  if (isResponse) m_Pending.Add(cmd, seq, std::move(handlers));
  lock.unlock();

  if (!connected) connection->ConnectIfIdle();
}

void NetworkManager::Register(int64_t cmd, DataHandler callback) {
  std::lock_guard lock(m_Mutex);
  // The swap leaves the former handler in the parameter, which is destroyed after the lock has
  // been released.
  std::swap(m_PortCallbackMap[cmd], callback);
}

// Receiving

void NetworkManager::OnReceive(Ptr<NetworkConnection> connection, const Any& message) {
  const auto* envelope = message.TryGet<ReceivedEnvelope>();
  if (!envelope || !IsCurrent(connection)) return;
  if (!envelope->status()) return OnFailure(*envelope);
  try {
    // The command decides: 1001 is a reply while such a request is pending, whereas 2001 belongs
    // to no request and is a push.
    IsAwaited(envelope->cmd()) ? OnReply(*envelope) : OnPush(*envelope);
  } catch (...) {
    Log::Error("接收数据异常: {0}, {1}", envelope->cmd(), ToBase64(envelope->data()));
    Log::CurrentException();
  }
}

bool NetworkManager::IsAwaited(int64_t cmd) const {
  std::lock_guard lock(m_Mutex);
  return m_Pending.HasCommand(cmd);
}

std::optional<PendingRequests::Handlers> NetworkManager::TakePending(const ReceivedEnvelope& reply) {
  std::unique_lock lock(m_Mutex);
  // Replies must come in the order of their numbers. If 5 and 6 are pending and 6 arrives, the
  // reply to 5 is missing, so 6 is not handed over either.
  if (m_Pending.HasOlderThan(reply.seq())) {
    CloseForPacketLoss();
    return std::nullopt;
  }
  auto handlers = m_Pending.Take(reply.cmd(), reply.seq());
  lock.unlock();
  if (!handlers) LogUnclaimed(reply);
  return handlers;
}

void NetworkManager::OnReply(const ReceivedEnvelope& reply) {
  if (auto handlers = TakePending(reply)) handlers->callback(reply.data());
}

void NetworkManager::OnPush(const ReceivedEnvelope& push) {
  std::unique_lock lock(m_Mutex);
  auto found = m_PortCallbackMap.find(push.cmd());
  // A copy, so that a handler may register its own successor while it runs.
  const DataHandler handler = found == m_PortCallbackMap.end() ? nullptr : found->second;
  lock.unlock();

  // After push 7, number 8 passes and 9 closes the connection, since 9 - 7 = 2. A push without a
  // handler skips the check but still moves the number on.
  if (handler && push.seq() - m_LastPortSeq >= 2) return CloseForPacketLoss();
  m_LastPortSeq = push.seq();
  handler ? handler(push.data()) : LogUnclaimed(push);
}

void NetworkManager::OnFailure(const ReceivedEnvelope& failure) {
  ReportFault(NetworkFault::EventType::Fail, failure.cmd());
  m_LoginLock = 0;
  const std::string text(failure.data());

  Action failed;
  // Runs on every way out, so `failed` comes after the refusal has been handled or shown.
  const ScopeExit tellCaller([&] { Guarded(failed); });
  if (IsAwaited(failure.cmd())) {
    const auto handlers = TakePending(failure);
    if (!handlers) return;
    failed = handlers->failed;
    if (handlers->exception) {
      // If the failure handler itself throws, the player sees a general server error instead.
      if (!Guarded([&] { handlers->exception(text); })) ShowErrorCode(table::ErrorCode::SERVER_ERROR);
      return;
    }
  }
  // Reached when the request brought no failure handler, or when none with this command was
  // pending.
  Guarded([&] { ReceiveFailureEvent(failure.cmd(), text); });
  ShowServerFailure(text);
}

}  // namespace rules
