#pragma once

#include "rules/common.h"
#include "tarnwick/external_action/host_interfaces.h"

namespace rules {

namespace pb {
class tarnwick_login;
}

/// The logic's data between client and server: it comes with the login and with push 2008, and the client's own changes
/// go back in data_sync.
class TarnwickDataPersistentImplement final : public IDataPersistent {
 public:
  /// The registered IDataPersistent, if it is one of these.
  static Ptr<TarnwickDataPersistentImplement> Installed();

  /// Makes the entities and the global properties those of the login section. Worker thread, outside any transaction.
  void Login(const pb::tarnwick_login& login);

  /// Also starts to listen for the push.
  void OnLogin(LoginCallback callback) override;
  void WriteEntities(Ptr<EntityMap> entityMap) override;
  void WriteDynamicProperties(Ptr<PropertyMap> dynamicPropertyMap) override;

 private:
  LoginCallback m_LoginCallback;
};

}  // namespace rules
