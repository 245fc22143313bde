// What the game's sides of the framework's modules share.
#pragma once

#include <atomic>
#include <utility>

#include "rules/common.h"

namespace rules {

/// The game's side of one of the framework's modules, `Interface` being its external action: whether a server stands
/// behind it, and the framework's callback for the records of a login, which the leaf calls when it reads them.
template <class Interface>
class ExternalActionImplement : public Interface {
 public:
  using LoginCallback = typename Interface::LoginCallback;

  /// Without a server, commits are written back even if they ask for no sync.
  bool ExistServer() const { return m_ExistServer; }
  void SetExistServer(bool exists) { m_ExistServer = exists; }

  bool HasServer() const override { return ExistServer(); }
  void OnLogin(LoginCallback callback) override { m_LoginCallback = std::move(callback); }

 protected:
  LoginCallback m_LoginCallback;

 private:
  std::atomic<bool> m_ExistServer = true;
};

}  // namespace rules
