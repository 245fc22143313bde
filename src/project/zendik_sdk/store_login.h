#pragma once

#include "binding/base/data_consumer.h"
#include "project/common.h"
#include "rules/zendik_sdk/initializer_for_zendik_sdk.h"

namespace engine {
struct StoreAccount;
}  // namespace engine

namespace project {

/// Signs in to the store's account, trying again three times half a second apart, then through the error dialog. The
/// account's name and token travel in the game's login. Main thread.
class DRLoginForZendikSdk : public DataRenderer {
  REFLECTED(DRLoginForZendikSdk);

 public:
  static constexpr int32_t MaxRetryCount = 3;
  /// Seconds.
  static constexpr float RetryInterval = 0.5f;

  static inline std::optional<std::string> AccountId;
  /// A secret: never log it.
  static inline std::optional<std::string> Token;
  static inline std::string AccountName;
  /// After every login, silent or not. A handler that throws makes the login a failure.
  static inline Event<> OnLoginSuccess;

  static void LoginAsync();
  /// Takes the account that the store remembers, if any; answers whether there was one.
  static void TrySilenceLogin(Callback<void(bool)> answer = {});
  /// Whether a login is under way.
  static bool LoginTaskRunning() { return m_LoginTaskRunning; }

  void Execute() override { LoginAsync(); }

 private:
  static void DoLogin();
  static void OnLoginFailed(const std::exception& error);
  static void TakeAccount(const engine::StoreAccount& account);
  static void OnAccountLogout();

  static inline int32_t m_RetryCount = 0;
  static inline bool m_LoginTaskRunning = false;
};

/// Signs the store account out, and tells everyone who keeps something of it.
class DRLogoutForSdk : public DataRenderer {
  REFLECTED(DRLogoutForSdk);

 public:
  static void Logout() { InitializerForZendikSdk::Logout(); }
  static inline Event<>& OnLogout = InitializerForZendikSdk::OnLogout;

  void Execute() override { Logout(); }
};

/// Takes the account that the store remembers, if there is one.
class DRSilentLogin : public DataRenderer {
  REFLECTED(DRSilentLogin);

 public:
  void Execute() override;
};

}  // namespace project
