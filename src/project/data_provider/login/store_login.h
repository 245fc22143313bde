#pragma once

#include "project/common.h"
#include "tarnwick/data_rendering/base/data_consumer.h"

namespace project {

/// The store account that is signed in; its name and token travel in the game's login. Main thread.
// TODO(zendik_sdk): make this the renderer that signs in to the store, and sets these.
class DRLoginForZendikSdk {
 public:
  static inline std::optional<std::string> AccountId;
  /// A secret: never log it.
  static inline std::optional<std::string> Token;
  static inline std::string AccountName;
  static inline Event<> OnLoginSuccess;
};

/// Signs the store account out, and tells everyone who keeps something of it.
class DRLogoutForSdk : public DataRenderer {
  REFLECTED(DRLogoutForSdk);

 public:
  static void Logout();
  static inline Event<> OnLogout;

  void Execute() override { Logout(); }
};

}  // namespace project
