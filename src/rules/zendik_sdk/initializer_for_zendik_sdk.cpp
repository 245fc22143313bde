/*
 * Brings up the store SDK once, and turns each compliance code it reports into the class's static
 * flags and events. Initialize fills the options, starts the store, registers OnComplianceResult
 * and only then announces that the SDK is up. Each later result sets the flags afresh, may send
 * the player to the login, and ends with ComplianceOverEvent, so its listeners see the final
 * flags.
 */
#include "rules/zendik_sdk/initializer_for_zendik_sdk.h"

#include "engine/sdk/store.h"
#include "rules/network/network_manager.h"
#include "rules/zendik_sdk/reporter/system_reporters.h"

namespace rules {
namespace {

// The store issues them to the game; they come with the build's settings.
#ifndef ISLAND_STORE_CLIENT_ID
#define ISLAND_STORE_CLIENT_ID ""
#endif
#ifndef ISLAND_STORE_CLIENT_TOKEN
#define ISLAND_STORE_CLIENT_TOKEN ""
#endif

void EnterLogin() {
  if (const auto network = NetworkManager::Instance()) network->EnterLogin();
}

/// What the compliance module decided. The message is its own and goes nowhere.
void OnComplianceResult(int32_t code, const std::string&) {
  using Self = InitializerForZendikSdk;
  // The starting point is a result that holds, is no pass and has no age refusal. The cases change
  // only what differs, so an unknown code leaves the player not passed.
  Self::ComplianceInitialized = true;
  Self::ComplianceResult = false;
  Self::ComplianceAgeState = true;
  switch (code) {
    case Store::kCompliancePassed:
      Self::ComplianceResult = true;
      break;
    case 1000:
      Self::ComplianceInitialized = false;
      EnterLogin();
      break;
    case 1001:
      Self::ComplianceInitialized = false;
      EnterLogin();
      // Raised once ComplianceInitialized is false again, so a handler that reads it finds no
      // result that holds.
      Self::OnAccountChanged.Raise();
      break;
    case 1030:
    case 1050:
      EnterLogin();
      break;
    case 1100:
      // Cleared before Logout, so that OnLogout listeners can already see the refusal for age.
      Self::ComplianceAgeState = false;
      InitializerForZendikSdk::Logout();
      EnterLogin();
      break;
    case 1200:
    case 9002:
      Self::ComplianceInitialized = false;
      break;
    default:  // no pass
      break;
  }
  if (!Self::ComplianceOverEvent.Empty()) Self::ComplianceOverEvent.Raise();
}

}  // namespace

void InitializerForZendikSdk::Initialize() {
  if (Initialized) return;
  StoreOptions options;
  options.clientId = ISLAND_STORE_CLIENT_ID;
  options.clientToken = ISLAND_STORE_CLIENT_TOKEN;
  options.region = StoreOptions::Region::MainlandChina;
  options.preferredLanguage = StoreOptions::Language::SimplifiedChinese;
  options.overrideBuiltInParameters = false;
  options.collectAdvertiserId = false;
  options.automaticPurchaseEvents = false;
  options.oaidCertificate.reset();
  options.logging = false;
  options.showSwitchAccount = true;
  options.useAgeRange = false;

  Log::Info("Store: 初始化开始!");
  const std::shared_ptr<Store> store = Store::Get();
  store->Initialize(options);
  // Static, so the callback object outlives this call; results may arrive long after it returns.
  static const Store::ComplianceCallback callback = &OnComplianceResult;
  store->SetComplianceCallback(callback);
  // Has to come before the loading reports below: EventReporterBase::Send drops events while this
  // is false.
  Initialized = true;
  OnInitialized.Raise();
  Log::Info("Store: 初始化成功!");
  LoadingEventReporter::Reporter.ReportEvent({LoadingEventReporter::LoadingType::SdkInitialized});
  LoadingEventReporter::Reporter.ReportEvent({LoadingEventReporter::LoadingType::ConfigLoaded});
}

void InitializerForZendikSdk::Logout() {
  Log::Info("Store: 用户登出！");
  // The account is signed out before listeners hear of it. The compliance flags stay as they are.
  Store::Get()->Logout();
  OnLogout.Raise();
}

}  // namespace rules
