#pragma once

#include "project/common.h"

namespace rules::pb {
class login_queuing_lookup_back;
class net_login;
class net_login_back;
}  // namespace rules::pb

namespace project {

/// The way from an account's name to a game state that is ready: role lookup, login, queue, and the same again after a
/// lost connection. It outlives the login screen, which only starts it and hears of it. Main thread.
class LoginFlow {
 public:
  struct Screen {
    /// The handle of its scene, which routes the work.
    int32_t sceneHandle = 0;
    /// The queue is over: start again.
    Action restart;
    /// After every login, also an automatic one, with the account as the server knows it.
    Callback<void(const std::string& account)> completed;
  };

  /// What every request of the login says.
  static pb::net_login Request(const std::string& account);

  /// A role lookup was answered less than ten seconds after `now`'s attempt began, and nothing has failed since.
  static bool IsLocked(int64_t now);
  /// An empty `server` keeps the present addresses.
  static void Start(const std::string& server, std::string account, int64_t startTime, Screen screen);
  /// The screen is going: stops asking the queue, and reporting failures.
  static void Detach();

 private:
  static pb::net_login LoginRequest();
  static void LogIn(const std::string& knownAs, int64_t startTime);
  /// `ticket`, the data sync's login ticket as the reconnect began, ends the attempts once the login is abandoned.
  static void DoConnect(int count, uint64_t ticket);
  static void OnReConnectFailed(int count, uint64_t ticket, const std::string& failure);

  /// `ticket`: the data sync's login ticket as the reply came, or as its reconnect began.
  static void LoginSuccess(const pb::net_login_back& reply, uint64_t ticket);
  static void ForgetOtherData(const std::string& dbVersion);
  static void Apply(std::shared_ptr<const pb::net_login_back> reply, uint64_t ticket);
  static void DoComplete(int64_t roleId);
  static void CloseLoadingDialog();

  static void OnLoginQueuingStart(const pb::login_queuing_lookup_back& place);
  static void OnLoginQueuingOver();
  static void OnTimer();
  static void StopTimer();

  static void OnConnectionFail(int64_t cmd);
  /// A closed connection is a failure of no command.
  static void OnConnectionClosed(const std::string& text) { OnConnectionFail(0); }

  static Screen s_Screen;
  static inline std::string s_Account;
  /// What the last reconnect wanted done once the login is applied.
  static inline Action s_Callback;
  /// The next failure is only the close of the former server's connection.
  static inline bool s_IgnoreError = false;
  /// Asks the queue.
  static inline uint32_t s_Timer = 0;
  static inline std::vector<Subscription> s_FailureHandlers;
};

}  // namespace project
