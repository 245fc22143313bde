#pragma once

#include "orvanta/base/singleton.h"
#include "orvanta/data_structure/reference.h"
#include "orvanta/resource/resource.h"
#include "rules/common.h"

namespace rules {

namespace pb {
class data_sync;
class net_login_back;
class resource_login;
class role_login;
class scene_login;
class talk_login;
class tarnwick_login;
class task_login;
}  // namespace pb

/// Keeps the client's copy of the game state with the server's: it applies the login, sends what each transaction
/// changed, one message at a time and in order, and reconnects or gives up when the connection fails.
class DataSyncManager : public SingletonOf<DataSyncManager>, public Singleton::IUpdate {
  REFLECTED(DataSyncManager);

 public:
  /// From a commit until its message counts as late.
  static constexpr int64_t kDeadlineMilliseconds = 3000;
  /// The connection failures in a row that still lead to a reconnect.
  static constexpr uint32_t kMaxErrorTimes = 9;
  /// How long the game may stay disconnected before the login is abandoned.
  static constexpr uint32_t kLossMilliseconds = 15000;
  /// It gets that time again when the application's focus has changed as recently as this.
  static constexpr int64_t kFocusGraceMilliseconds = 3000;

  /// The sections of a login, each decoded before any owner sees its own, so that a bad reply changes nothing.
  struct LoginSections {
    const pb::resource_login& resources;
    const pb::task_login& tasks;
    const pb::talk_login& talks;
    const pb::tarnwick_login& logic;
    const pb::scene_login& scene;
    int64_t serverId = 0;
    int64_t roleId = 0;
  };
  /// Who takes the sections of a login, in the order in which they are handed out.
  enum class SectionOwner : int32_t { Resources, TaskCounters, Tasks, Logic, Talks, Scene, Count };
  using SectionTaker = Callback<void(const LoginSections&)>;
  /// Each owner says, as the program starts, what takes its sections; so the base needs to know none of them. True,
  /// for a static registration.
  static bool TakeSections(SectionOwner owner, SectionTaker take);

  /// The connection that the sync talks through, which the network offers as the program loads.
  struct Connection {
    /// Whether the socket is up.
    bool (*connected)();
    void (*send)(const pb::data_sync& message, Callback<void(std::string_view data)> reply);
    void (*reConnect)(Action done);
    /// Logs in again; `done` runs once that login has been applied.
    void (*logInAgain)(Action done);
    /// Closes the connection, for the way back to the login screen.
    void (*enterLogin)();
    /// `refused` hears of every message of changes that the server refuses, while the subscription lasts.
    Subscription (*listenForRefusals)(Action refused);
    /// `replaced` runs when another device has logged in to the account.
    void (*listenForReplaceAccount)(Action replaced);
    /// Shows the player the message of an error code.
    void (*showErrorCode)(int64_t errorCode);
  };
  /// Set once, as the program loads.
  static void SetConnection(Connection connection) { s_Connection = connection; }

  /// What drops the stacks that a shrunken container no longer holds; without it they are gone. Main thread.
  using SurplusDrop = void (*)(const ResourceArray& removed);
  /// Set once, as the program loads.
  static void SetSurplusDrop(SurplusDrop drop) { s_SurplusDrop = drop; }

  /// Main thread, as a login reply arrives: what to hand Login with it. The reply may wait for the worker, and for the
  /// tables, while the login is abandoned (another device takes the account over); then it must not be applied.
  uint64_t LoginTicket() const;
  /// Replaces the game state with the reply's, at the first login and after a reconnect. Worker thread. If it throws,
  /// the player is already on the way to the login screen, with an error. A reply that lacks unconfirmed changes is
  /// passed over: they are sent, and then the client logs in once more. False when the login has been abandoned since
  /// `ticket` was taken: then nothing is applied, and nothing that waits for the login is to follow.
  bool Login(const pb::net_login_back& login, std::optional<uint64_t> ticket = std::nullopt);
  /// Abandons the login, with every change that the server has not confirmed. Main thread.
  void EnterLogin();
  /// The error that ended the last login, such as another device's login with the same account; 0 when it was lost
  /// otherwise, or none was lost since the last success. Any thread.
  static int64_t LoginEndedBy() { return s_LoginEndedBy; }

  // Any thread.

  /// Every section of the login has been handed to its owner.
  bool DataSyncComplete() const { return m_DataSyncComplete; }
  /// That, and the offline calculation is over.
  bool LoginSuccess() const { return m_LoginSuccess; }
  /// For the network indicator, so it is also true on the way to the login screen.
  bool IsConnected() const { return m_EnterLogin || (m_Connected && !m_ReConnected); }
  bool HasUnconfirmedChanges() const;
  bool HasDataLogin() const;
  /// The role's record. Throws while nobody is logged in.
  pb::role_login DataLogin() const;

  /// For a request that the server must judge by the client's state: `send` runs once the changes so far have been
  /// confirmed, which may be at once. If the login is abandoned first, or has been and no login has followed,
  /// `abandoned` runs instead.
  void AfterSync(Action send, Action abandoned);

  /// The message that the open transaction's writers fill, on its thread.
  Ptr<pb::data_sync> DataSync() const { return m_DataSync.get(); }
  /// That message, for a writer inside a commit; none if the server is not to be told. Without a server every commit is
  /// written, also one that asks for no sync.
  static Ptr<pb::data_sync> OutgoingSync(bool existServer);

  int32_t Priority() const override { return kLastPriority; }
  /// Watches the oldest message's deadline.
  void Update(float elapseSeconds, float realElapseSeconds) override;

  /// Main thread: LoginSuccess has become true, or EnterLogin has cleared it.
  static inline Event<> LoginSuccessEvent;
  /// Main or worker thread: IsConnected may have changed.
  static inline Event<> ConnectedChangedEvent;

 protected:
  void Initialize() override;
  void Shutdown() override;

 private:
  struct Unconfirmed {
    std::shared_ptr<const pb::data_sync> message;
    /// On the server-corrected clock.
    int64_t deadline;
  };

  struct HeldRequest {
    /// It waits until m_ConfirmedCount has reached this, and for the end of a reconnect.
    uint64_t due;
    Action send;
    Action abandoned;
  };

  void ApplySections(const pb::net_login_back& login);
  /// Announces an applied login, once, unless the offline calculation is running.
  void CompleteLogin();
  void OnOfflineCalcStateChanged(bool replaying);
  bool IsOfflineCalcOver() const;
  void Abandon();
  void EnterLoginWithError(int64_t errorCode);

  void WatchCapacities();
  void OnCapacityChanged(Ptr<Object> capacity, const int64_t& oldValue, const int64_t& value);

  void OnStart();
  void OnCommit();
  void DoSync();
  void OnSyncReply(const std::shared_ptr<const pb::data_sync>& sent, std::string_view data);
  void TakeSyncReply(const std::shared_ptr<const pb::data_sync>& sent, bool confirmed);
  void SendHeldRequests();
  void OnRefusal();
  bool IsLate() const;
  /// Says whether one was in flight.
  bool ForgetMessageInFlight();

  void OnClose();
  void OnReplaceAccount();
  void ReConnect();
  void DoConnectedChanged();
  void UpdateLossTimer();
  void OnLossTimer();

  /// Guards the next eight. Never held while sending or raising an event.
  mutable std::mutex m_Mutex;
  /// Oldest first. A message stays at the head while it is in flight.
  std::deque<Unconfirmed> m_DataSyncQueue;
  /// The head is in flight.
  bool m_SyncState = false;
  /// A login reply has been passed over.
  bool m_LoginPutOff = false;
  uint64_t m_ConfirmedCount = 0;
  std::deque<HeldRequest> m_HeldRequests;
  std::shared_ptr<const pb::role_login> m_DataLogin;
  /// Abandonments so far: the login ticket.
  uint64_t m_Abandonments = 0;
  uint32_t m_ReConnectedTimer = 0;

  static inline SurplusDrop s_SurplusDrop = nullptr;
  static inline Connection s_Connection{};
  static inline std::atomic<int64_t> s_LoginEndedBy = 0;

  std::shared_ptr<pb::data_sync> m_DataSync;
  std::vector<Subscription> m_Subscriptions;

  std::atomic<bool> m_LoginSuccess = false;
  std::atomic<bool> m_DataSyncComplete = false;
  std::atomic<bool> m_LoginUnannounced = false;
  /// The scheduler has said that no replay is owed, or that the owed one is settled. Until the next logout.
  std::atomic<bool> m_OfflineCalcOver = false;
  /// Connection failures since the last sync pass or login.
  std::atomic<uint32_t> m_ErrorTimes = 0;
  std::atomic<bool> m_Connected = false;
  /// The login has been abandoned.
  std::atomic<bool> m_EnterLogin = false;
  /// From the start of a reconnect until the queue has run empty.
  std::atomic<bool> m_ReConnected = false;
};

}  // namespace rules
