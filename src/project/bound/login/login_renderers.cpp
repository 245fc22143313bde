#include "binding/base/data_consumer.h"
#include "binding/provider/storage/storage.h"
#include "binding/renderer/renderer.h"
#include "engine/sdk/platform.h"
#include "engine/sdk/store.h"
#include "orvanta/time/time.h"
#include "project/bound/login/accounts.h"
#include "project/bound/login/login_flow.h"
#include "rules/network/commands.h"
#include "rules/protobuf/net_login.pb.h"
#include "rules/zendik_sdk/initializer_for_zendik_sdk.h"
#include "startup/hot_update.h"

namespace project {

/// A renderer that asks a server about an account.
class AccountRenderer : public SourceRenderer<String> {
  REFLECTED(AccountRenderer);

 protected:
  /// Empty for the present server.
  Input<String> serverDataProvider;
  Input<String> accountDataProvider;
};

DESCRIBE(AccountRenderer, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(serverDataProvider))
    .Relied(FIELD(accountDataProvider));

/// Logs in to the game server.
class DRLoginForDev : public AccountRenderer {
  REFLECTED(DRLoginForDev);

  Weak<DPAccountsForDev> accountsDataProvider;
  /// Set once the login is complete.
  Weak<DPStorageForBool> statusDataProvider;

  void Initialize() override { Platform::Get()->CallHost("stopLogo"); }
  void Dispose() override { LoginFlow::Detach(); }

  void Execute() override {
    const int64_t startTime = Time::LocalNowMillisecond();
    if (startup::HotUpdate::IsCheckingUpdate() || LoginFlow::IsLocked(startTime) || AwaitsCompliance()) {
      return;
    }
    LoginFlow::Start(*serverDataProvider, *accountDataProvider, startTime,
                     {GetScene()->Handle(), {this, &Self::Execute}, {this, &Self::OnCompleted}});
  }

  /// Asks the store for its check, unless that has been passed. Only the first result resumes the login.
  bool AwaitsCompliance() {
    using Sdk = InitializerForZendikSdk;
    if (!Sdk::Initialized) return false;
    Sdk::ComplianceOverEvent.Remove(this, &Self::Execute);
    if (Sdk::ComplianceInitialized && Sdk::ComplianceResult) return false;

    if (!Sdk::ComplianceInitialized) Sdk::ComplianceOverEvent.Add(this, &Self::Execute);
    Store::Get()->CurrentAccount([](const std::optional<StoreAccount>& account) {
      if (account) Store::Get()->StartCompliance(account->unionId);
    });
    return true;
  }

  void OnCompleted(const std::string& account) {
    // Saved before the flag says done: what hears the flag may leave the screen, and the account with it.
    accountsDataProvider->Save(account);
    statusDataProvider->SetValue(true);
  }
};

DESCRIBE(DRLoginForDev, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(accountsDataProvider))
    .Relied(FIELD(statusDataProvider));

/// Counts the roles that an account has on a server.
class DRQueryServerRolesCount : public AccountRenderer {
  REFLECTED(DRQueryServerRolesCount);

  Weak<DPStorageForInt64> rolesCountStorage;
  /// Set when the answer has come.
  Weak<DPStorageForBool> queryStateStorage;

  void Execute() override {
    if (const std::string server = *serverDataProvider; !server.empty()) {
      rules::NetworkManager::Instance()->SwitchIp(server, false);
    }
    Cmd::LookupRoles(LoginFlow::Request(*accountDataProvider), {this, &Self::OnAnswer});
  }

  void OnAnswer(const pb::net_lookup_roles_back& reply) {
    rolesCountStorage->SetValue(reply.roles_size());
    queryStateStorage->SetValue(true);
  }
};

DESCRIBE(DRQueryServerRolesCount, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(rolesCountStorage))
    .Relied(FIELD(queryStateStorage));

/// Logs in again on a fresh connection.
class DRReConnect : public DataRenderer {
  REFLECTED(DRReConnect);

  void Execute() override { rules::NetworkManager::Instance()->ReConnect(); }
};

DESCRIBE(DRReConnect, "Project.Tarnwick.DataProvider");

}  // namespace project
