// What a screen shows of the store's SDK: the account, the agreement, the age check and which SDKs the build has.
#include "binding/base/data_provider_of.h"
#include "binding/provider/storage/storage.h"
#include "project/common.h"
#include "project/zendik_sdk/open_protocol.h"
#include "project/zendik_sdk/sdk_enabled.h"
#include "project/zendik_sdk/store_login.h"
#include "rules/zendik_sdk/initializer_for_zendik_sdk.h"

namespace project {

using Sdk = InitializerForZendikSdk;

/// Follows the logins once the SDK has started, and from then on.
template <class T>
class AccountProvider : public DataProviderOf<T> {
  REFLECTED(AccountProvider);

 protected:
  virtual void OnAccountLogin() = 0;

  void ListenForLogins() {
    if (Sdk::Initialized) return this->Listen(DRLoginForZendikSdk::OnLoginSuccess, &AccountProvider::OnAccountLogin);
    this->Listen(Sdk::OnInitialized, &AccountProvider::OnSdkInitialized);
  }

 private:
  void OnSdkInitialized() {
    this->StopListening(Sdk::OnInitialized);
    this->Listen(DRLoginForZendikSdk::OnLoginSuccess, &AccountProvider::OnAccountLogin);
  }
};

/// Whether the store account is signed in.
class DPLoginStateForZendikSdk : public AccountProvider<Boolean> {
  REFLECTED(DPLoginStateForZendikSdk);

  Ref<Object> Initialize() override {
    const bool loggedIn = !DRLoginForZendikSdk::Token.value_or("").empty();
    ListenForLogins();
    Listen(Sdk::OnAccountChanged, &Self::OnAccountChanged);
    // Signed in already: a logout must still be heard.
    if (loggedIn) Listen(DRLogoutForSdk::OnLogout, &Self::OnAccountLogout);
    return Boolean::New(loggedIn);
  }
  void OnAccountLogin() override {
    if (DRLoginForZendikSdk::Token.value_or("").empty()) throw Error("SDK 登录成功后返回的AccessToken为空！");
    Listen(DRLogoutForSdk::OnLogout, &Self::OnAccountLogout);
    Publish(true);
  }
  void OnAccountLogout() {
    StopListening(DRLogoutForSdk::OnLogout);
    Publish(false);
  }
  void OnAccountChanged() { Publish(false); }
};
DESCRIBE(DPLoginStateForZendikSdk, "Project.Tarnwick.DataProvider");

/// The store account's union id.
class DPUserIdForZendikSdk : public AccountProvider<String> {
  REFLECTED(DPUserIdForZendikSdk);

  Ref<Object> Initialize() override {
    ListenForLogins();
    return String::New(DRLoginForZendikSdk::AccountId.value_or(""));
  }
  void OnAccountLogin() override {
    if (DRLoginForZendikSdk::AccountId.value_or("").empty()) throw Error("SDK 登录成功后返回的Account Id为空！");
    Publish(*DRLoginForZendikSdk::AccountId);
  }
};
DESCRIBE(DPUserIdForZendikSdk, "Project.Tarnwick.DataProvider");

/// The store account's name; empty while none is signed in.
class DPSDKAccountName : public DataProviderOf<String> {
  REFLECTED(DPSDKAccountName);

  Ref<Object> Initialize() override {
    Listen(DRLoginForZendikSdk::OnLoginSuccess, [this] { Publish(DRLoginForZendikSdk::AccountName); });
    Listen(DRLogoutForSdk::OnLogout, [this] { Publish(""); });
    return String::New(DRLoginForZendikSdk::AccountName);
  }
};
DESCRIBE(DPSDKAccountName, "Project.Tarnwick.DataProvider");

/// Whether the user agreement was accepted.
class DPProtocolStateForZendikSdk : public DataProviderOf<Boolean> {
  REFLECTED(DPProtocolStateForZendikSdk);

  Ref<Object> Initialize() override {
    if (Sdk::Initialized) {
      Listen(DROpenProtocolForZendikSdk::OnProtocolConfirmed, &Self::OnConfirmProtocol);
    } else {
      Listen(Sdk::OnInitialized, &Self::OnSdkInitialized);
    }
    return Boolean::New(DROpenProtocolForZendikSdk::IsProtocolConfirmed());
  }
  void OnSdkInitialized() {
    StopListening(Sdk::OnInitialized);
    Listen(DROpenProtocolForZendikSdk::OnProtocolConfirmed, &Self::OnConfirmProtocol);
    OnConfirmProtocol();
  }
  void OnConfirmProtocol() { Publish(DROpenProtocolForZendikSdk::ProtocolConfirmed); }
};
DESCRIBE(DPProtocolStateForZendikSdk, "Project.Tarnwick.DataProvider");

/// Whether the store's check has refused the player for their age.
class DPAgeStateForSdk : public ComputedProvider<Boolean> {
  REFLECTED(DPAgeStateForSdk);

  void Subscribe() override { Listen(Sdk::ComplianceOverEvent, &Self::Refresh); }
  bool Compute() override { return !Sdk::ComplianceAgeState; }
};
DESCRIBE(DPAgeStateForSdk, "Project.Tarnwick.DataProvider");

Ref<Object> DPSDKEnabled::Initialize() {
  if (role == Role::Any) return Boolean::New(QUORLE_SDK);
  if (role == Role::All) return Boolean::New(!ZENDIK_SDK);
  return Boolean::New(false);
}

DESCRIBE_ENUM(DPSDKEnabled::Role, "Project.Tarnwick.DataProvider.DPSDKEnabled", Any, All);
DESCRIBE(DPSDKEnabled, "Project.Tarnwick.DataProvider")
    .Field(FIELD(role))
    .Field(FIELD(ZENDIK_SDK))
    .Field(FIELD(QUORLE_SDK));

/// The store's bill messages: none are kept yet.
class DPBillMessagesForZendikSdk : public DataProviderOf<List<Int64>> {
  REFLECTED(DPBillMessagesForZendikSdk);

  Weak<DPStorageForDictionary> titleDataProvider;
  Weak<DPStorageForDictionary> contentDataProvider;

  Ref<Object> Initialize() override { return List<Int64>::New(); }
};
DESCRIBE(DPBillMessagesForZendikSdk, "Project.Tarnwick.DataProvider")
    .Field(FIELD(titleDataProvider))
    .Field(FIELD(contentDataProvider));

/// The build runs with an account SDK, and it is the store's.
class DPIsSdk : public DataProviderOf<Boolean> {
  REFLECTED(DPIsSdk);

  Ref<Object> Initialize() override { return Boolean::New(true); }
};
DESCRIBE(DPIsSdk, "Project.Tarnwick.DataProvider");

class DPIsQuorSdk : public DataProviderOf<Boolean> {
  REFLECTED(DPIsQuorSdk);

  Ref<Object> Initialize() override { return Boolean::New(true); }
};
DESCRIBE(DPIsQuorSdk, "Project.Tarnwick.DataProvider");

}  // namespace project
