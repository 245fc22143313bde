#pragma once

#include "orvanta/base/singleton.h"
#include "rules/common.h"
#include "rules/network/network_fault.h"
#include "rules/network/pending_requests.h"
#include "rules/protobuf/message.h"

namespace orvanta {
class NetworkConnection;
class NetworkConnectionForTcp;
enum class NetworkError : int32_t;
}  // namespace orvanta

namespace rules {

class ReceivedEnvelope;

/// The game's one client of the server: it numbers requests, pairs replies with them, routes pushes and notices lost
/// packets. Game code sends through Cmd and Port (commands.h). Main thread, unless said otherwise.
class NetworkManager : public SingletonOf<NetworkManager> {
  REFLECTED(NetworkManager);

 public:
  static constexpr const char* kConnectionName = "NetworkManager";

  /// Logs in again, and runs `done` once that login has been applied.
  using ReLogin = Callback<void(Action done)>;

  /// Any thread. Connects if it has to. Without `callback` no reply is awaited, and the other two are never called.
  /// `exception` takes over the handling of a refusal; `failed` only hears of a refusal or a close, afterwards.
  void Send(int64_t cmd, const Message& message, DataHandler callback = {}, FailureHandler exception = {},
            Action failed = {});
  /// Any thread. Like Send, but a close does not fail the request: it is kept, and sent again once the next re-login
  /// has been applied, so that a cut cannot lose what the player did. Only for a request that the server may take a
  /// second time, since the cut may have come after the server took it. `failed` hears only of a refusal, or of the way
  /// back to the login screen.
  void SendRepeating(int64_t cmd, const Message& message, DataHandler callback, Action failed = {});
  /// Any thread. Replaces the handler of that push.
  void Register(int64_t cmd, DataHandler callback);

  /// Any thread. Whether the socket is up, verified or not.
  bool Connected() const;
  /// The first address in use; empty when there is none.
  std::string Ip() const { return m_Ips.empty() ? "" : m_Ips.front(); }
  int32_t IpCount() const { return static_cast<int32_t>(m_Ips.size()); }
  /// Makes `ip` the only server; false when it is among them already. After a call with `forbidSwitch`, only such
  /// calls count.
  bool SwitchIp(const std::string& ip, bool forbidSwitch);

  /// The login screen installs it after the first login.
  void SetReConnectDoCallback(ReLogin callback) { m_ReConnectCallback = std::move(callback); }
  /// Logs in again on a fresh socket. Before the first login it sends nothing, and `callback` never runs.
  void ReConnect(Action callback = {});
  /// The same on the socket as it is.
  void LogInAgain(Action callback) { m_ReConnectCallback(AfterReLogin(std::move(callback))); }
  /// Drops the connection and opens the reconnect form, if anybody has logged in.
  void EnterLogin();
  /// The reconnect form, as the screen names it at load. Without it EnterLogin opens nothing, as before any form woke.
  struct ReConnectScreen {
    void (*open)();
    bool (*isOpened)();
  };
  static void SetReConnectScreen(ReConnectScreen screen) { s_ReConnectScreen = screen; }

  /// The last connection was closed because a reply or push went missing. The re-login tells the server.
  bool PacketLoss() const { return m_PacketLoss; }
  void SetPacketLoss(bool lost) { m_PacketLoss = lost; }
  /// When the running login began, in milliseconds; every failure and every close sets it to 0.
  int64_t LoginLock() const { return m_LoginLock; }
  void SetLoginLock(int64_t time) { m_LoginLock = time; }
  /// The connect attempts that have failed since the process started.
  int32_t ExceptionCount() const { return m_ExceptionCount; }
  void SetExceptionCount(int32_t count) { m_ExceptionCount = count; }

  /// Tells analytics and raises FaultEvent; also for a failure that only the sender of a request can recognise.
  void ReportFault(NetworkFault::EventType eventType, int64_t type) const;
  /// Hands each fault to analytics; set by the reporter of "network_error".
  static inline void (*ReportToAnalytics)(const NetworkFault& fault) = nullptr;

  int32_t Priority() const override { return kFirstPriority + 1; }

  /// Offered to the login screen; the client itself never raises it.
  Event<> EnterLoginEvent;
  /// With the reason, after every pending request has been failed.
  Event<const std::string&> ConnectionCloseEvent;
  /// With command and failure text, for a refusal that no failure handler took.
  Event<int64_t, const std::string&> ReceiveFailureEvent;
  Event<const NetworkFault&> FaultEvent;

 protected:
  void Initialize() override;
  void Shutdown() override;

 private:
  struct DeferredSend {
    Any envelope;
    bool isResponse;
  };

  void Post(int64_t cmd, std::string data, PendingRequests::Handlers handlers);
  /// Sends the requests that a close has kept, and then runs `callback`.
  static Action AfterReLogin(Action callback);
  void SendRepeats();

  void CreateConnect();
  /// Starts over with this connection, or with none. Of what was pending, only the `failed` handlers hear, but for
  /// the requests that repeat, which wait for the next re-login as long as there is a connection.
  void Adopt(Ref<NetworkConnectionForTcp> connection);
  bool IsCurrent(Ptr<NetworkConnection> connection) const;

  void OnConnected(Ptr<NetworkConnection> connection);
  void OnHeartBeat();
  void OnReceive(Ptr<NetworkConnection> connection, const Any& message);
  void OnClose(Ptr<NetworkConnection> connection, NetworkError errorCode, const std::string& errorMessage);

  void OnReply(const ReceivedEnvelope& reply);
  void OnPush(const ReceivedEnvelope& push);
  void OnFailure(const ReceivedEnvelope& failure);
  bool IsAwaited(int64_t cmd) const;
  /// Nothing for a reply that nobody awaits, or that has overtaken another.
  std::optional<PendingRequests::Handlers> TakePending(const ReceivedEnvelope& reply);
  void CloseForPacketLoss();

  /// Guards the next six; the main thread, which alone sets m_Connect, may read that without it. One hold numbers,
  /// registers and queues a request, so requests leave in the order of their numbers. No handler runs under it.
  mutable std::mutex m_Mutex;
  Ref<NetworkConnectionForTcp> m_Connect;
  /// This connect has installed its key.
  bool m_HasRequested = false;
  PendingRequests m_Pending;
  std::vector<DeferredSend> m_DeferredSends;
  std::unordered_map<int64_t, DataHandler> m_PortCallbackMap;
  /// What closes have kept of the requests that repeat, in the order of their numbers.
  std::vector<PendingRequests::Handlers> m_Repeats;

  std::vector<Subscription> m_Subscriptions;
  ReLogin m_ReConnectCallback;
  static inline ReConnectScreen s_ReConnectScreen;
  std::vector<std::string> m_Ips;
  std::vector<int> m_Ports;
  bool m_ForbidSwitch = false;
  int64_t m_LastPortSeq = 0;
  bool m_PacketLoss = false;
  int64_t m_LoginLock = 0;
  int32_t m_ExceptionCount = 0;
};

}  // namespace rules
