/*
 * Carries a login from the role lookup to applied game data, with its state in static members.
 * Start keeps the screen and account and looks up the roles, LogIn sends the login, and
 * LoginSuccess clears stale preferences before Apply hands the reply to ThreadManager; DoComplete
 * then tells the screen. A reconnect enters at DoConnect and joins that path at LoginSuccess. A
 * queue is polled by timer until it is over, and the screen's restart begins anew.
 */
#include "project/bound/login/login_flow.h"

#include "engine/device/device.h"
#include "engine/device/preferences.h"
#include "engine/sdk/analytics.h"
#include "orvanta/localization/localization_manager.h"
#include "orvanta/thread/thread_manager.h"
#include "orvanta/time/time.h"
#include "orvanta/timer/timer_manager.h"
#include "orvanta/utility/routine_utility.h"
#include "project/base/dp_role_uid.h"
#include "project/base/loading_dialog.h"
#include "project/bound/login/accounts.h"
#include "project/network/re_connect_form.h"
#include "project/scene/scene_manager.h"
#include "project/zendik_sdk/initializer/initializer_for_zendik_sdk.h"
#include "project/zendik_sdk/store_login.h"
#include "rules/base/data_sync_manager.h"
#include "rules/interface_implement/tarnwick_asset_implement.h"
#include "rules/network/commands.h"
#include "rules/network/network_settings.h"
#include "rules/network/server_failure.h"
#include "rules/protobuf/net_login.pb.h"
#include "rules/table/text.schema.h"
#include "rules/zendik_sdk/initializer_for_zendik_sdk.h"
#include "rules/zendik_sdk/reporter/system_reporters.h"
#include "toolkit/form/scene_loading_for_circular_form.h"

namespace project {
namespace {

constexpr int64_t kLoginLockMilliseconds = 10'000;
constexpr uint32_t kQueuePollMilliseconds = 1000;
// Counted from 0, so a reconnect makes up to four attempts: 0, 1, 2 and 3.
constexpr int kLastReConnectAttempt = 3;

constexpr const char* kDbVersionKey = "DPAccountsForDev.DbVer";
constexpr const char* kAppVersionKey = "DPAccountsForDev.Version";

template <class... Args>
void ShowLoginProgress(int64_t textId, const Args&... args) {
  LoadingDialog::Show(LocalizationManager::Instance()->GetString(textId, args...).value_or(""));
}

void ShowPlaceInQueue(const pb::login_queuing_lookup_back& place) {
  // The place is shown as a 32-bit float, so a queue of more than 2^24 shows rounded.
  const float ahead = std::max(static_cast<float>(place.identifier_index() - place.index()), 0.0f);
  ShowLoginProgress(TranslateCode::LOGIN_QUEUING, ahead);
}

}  // namespace

LoginFlow::Screen LoginFlow::s_Screen;

pb::net_login LoginFlow::Request(const std::string& account) {
  const NetworkSettings& settings = NetworkSettings::Current();
  pb::net_login request;
  request.set_channel_id(settings.channelId);
  request.set_channel_uid(account);
  request.set_name(DRLoginForZendikSdk::AccountName);
  request.set_os_type(pb::android);
  request.set_app_ver(std::string(Device::ApplicationVersion()));
  request.set_res_ver(settings.resourceVersion);
  request.mutable_device()->set_model(Device::Model());
  request.mutable_device()->set_label(Device::Name());
  request.mutable_device()->set_mac(Device::Id());
  request.set_invitation_code(settings.invitationCode);
  return request;
}

// Reads s_Account at the call: the role lookup sends the name Start was given, the login sends
// what LogIn has made of it.
pb::net_login LoginFlow::LoginRequest() {
  pb::net_login request = Request(s_Account);
  request.set_verify_code(DRLoginForZendikSdk::Token.value_or(""));
  return request;
}

// Asking

bool LoginFlow::IsLocked(int64_t now) {
  // An attempt begun at 50,000 is locked up to 59,999 and free at 60,000. A lock of 0 is no lock
  // for any `now` from 10,000 on.
  return now - rules::NetworkManager::Instance()->LoginLock() < kLoginLockMilliseconds;
}

void LoginFlow::Start(const std::string& server, std::string account, int64_t startTime, Screen screen) {
  const Ptr<rules::NetworkManager> client = rules::NetworkManager::Instance();
  ShowLoginProgress(TranslateCode::LOGIN_START);
  s_Screen = std::move(screen);
  s_Account = std::move(account);

  Port::LoginQueuingStart(&OnLoginQueuingStart);
  Port::LoginQueuingOver([](const pb::login_queuing_lookup_back&) { OnLoginQueuingOver(); });
  s_FailureHandlers.clear();
  s_FailureHandlers.push_back(client->ConnectionCloseEvent.Subscribe(client, &OnConnectionClosed));
  s_FailureHandlers.push_back(
      client->ReceiveFailureEvent.Subscribe(client, [](int64_t cmd, const std::string&) { OnConnectionFail(cmd); }));

  // Set before the switch, so that a close told during SwitchIp is expected too. It stays set only
  // if a connection was up and the switch succeeded; otherwise the next failure is real and must
  // be shown.
  s_IgnoreError = client->Connected();
  if (server.empty() || !client->SwitchIp(server, false)) s_IgnoreError = false;

  SceneManager::SetReportGameLoaded(false);
  LoadingEventReporter::Reporter.ReportEvent({LoadingEventReporter::LoadingType::StartGame});
  Cmd::LookupRoles(LoginRequest(),
                   [startTime](const pb::net_lookup_roles_back& reply) { LogIn(reply.channel_uid(), startTime); });
}

void LoginFlow::LogIn(const std::string& knownAs, int64_t startTime) {
  // A name with a colon is kept; any other gives way to the uid in the reply. Queue polls, the
  // stale data check and the screen's callback then use the same name.
  if (s_Account.find(':') == std::string::npos) s_Account = knownAs;
  // The lock counts from the start of the attempt: a lookup that took 4 seconds leaves 6 of the
  // 10.
  rules::NetworkManager::Instance()->SetLoginLock(startTime);
  Cmd::Login(LoginRequest(),
             [](const pb::net_login_back& reply) { LoginSuccess(reply, DataSyncManager::Instance()->LoginTicket()); });
}

void LoginFlow::Detach() {
  StopTimer();
  s_FailureHandlers.clear();
  if (const auto client = rules::NetworkManager::Instance()) client->SetLoginLock(0);
}

void LoginFlow::DoConnect(int count, uint64_t ticket) {
  pb::net_login request = LoginRequest();
  request.set_reconnect(true);
  request.set_packet_loss(rules::NetworkManager::Instance()->PacketLoss());

  using Outcome = NetworkReconnectEventReport::EventType;
  // Copied into both handlers, which outlive this call. The clock starts anew with each attempt,
  // so the reported time leaves out the earlier ones.
  const auto report = [count, startTime = Time::LocalNowMillisecond()](Outcome outcome) {
    NetworkReconnectEventReport::Reporter.ReportEvent({outcome, Time::LocalNowMillisecond() - startTime, count});
  };
  const auto onReply = [report, ticket](const pb::net_login_back& reply) {
    report(Outcome::Success);
    LoginSuccess(reply, ticket);
  };
  const auto onFailure = [report, count, ticket](const std::string& failure) {
    report(Outcome::Fail);
    OnReConnectFailed(count, ticket, failure);
  };
  Cmd::Login(request, onReply, onFailure);
}

void LoginFlow::OnReConnectFailed(int count, uint64_t ticket, const std::string& failure) {
  // Abandoned meanwhile, with its own message, as when another device has taken the account: the player logs in again.
  if (DataSyncManager::Instance()->LoginTicket() != ticket) return;
  // The next attempt follows at once, under the same ticket, with no wait between them.
  if (count < kLastReConnectAttempt) return DoConnect(count + 1, ticket);
  DataSyncManager::Instance()->EnterLogin();
  const std::optional<ServerFailure> reason = ServerFailure::Parse(failure);
  if (reason && ErrorTable::Get(reason->type)) ShowErrorCode(reason->type);
}

// The reply

void LoginFlow::LoginSuccess(const pb::net_login_back& reply, uint64_t ticket) {
  // Nothing of the player goes to the services before the agreement is accepted.
  if (InitializerForZendikSdk::Initialized) Analytics::Get()->Login(ToText(reply.role_id()));
  ForgetOtherData(reply.db_ver());
  rules::NetworkManager::Instance()->SetReConnectDoCallback([](Action done) {
    s_Callback = std::move(done);
    DoConnect(0, DataSyncManager::Instance()->LoginTicket());
  });
  Apply(std::make_shared<const pb::net_login_back>(reply), ticket);
}

void LoginFlow::ForgetOtherData(const std::string& dbVersion) {
  // One difference is enough to wipe: with both versions unchanged, going from "ab_1" to "ab_2"
  // still does.
  if (Preferences::GetString(kDbVersionKey) == dbVersion &&
      Preferences::GetString(kAppVersionKey) == Device::ApplicationVersion() &&
      DPAccountsForDev::GetCurrentAccount() == s_Account) {
    return;
  }
  // Removes both version keys too, so they are written after it. The current account stays empty
  // until the screen saves it on completion, so a login abandoned before that leads to another
  // wipe.
  DPAccountsForDev::DeleteAll();
  Preferences::SetString(kDbVersionKey, dbVersion);
  Preferences::SetString(kAppVersionKey, Device::ApplicationVersion());
}

void LoginFlow::Apply(std::shared_ptr<const pb::net_login_back> reply, uint64_t ticket) {
  constexpr ProfilerTag kTag = "DRLoginForDev.Execute";
  // Tries again each frame until the assets are loaded; the shared pointer keeps the reply alive
  // through the wait and on the worker.
  if (!TarnwickAssetImplement::LoadOver()) {
    return RoutineUtility::DelayOneFrame(nullptr, [reply, ticket] { Apply(reply, ticket); }, kTag);
  }
  // Copies s_Callback here, on the main thread, so that the worker does not read a static that a
  // new reconnect may replace. The copy runs only if Login returns true.
  const auto apply = [reply, ticket, done = s_Callback] {
    Guarded([&] {
      if (DataSyncManager::Instance()->Login(*reply, ticket)) done();
    });
  };
  const auto complete = [roleId = reply->role_id()] { DoComplete(roleId); };
  ThreadManager::Instance()->Do(nullptr, apply, s_Screen.sceneHandle, complete, kTag);
}

void LoginFlow::DoComplete(int64_t roleId) {
  // What the worker posted has run by now, so a login that is not complete has been abandoned, with its own message.
  if (!DataSyncManager::Instance()->DataSyncComplete()) {
    // Without this, a new try would be refused until ten seconds after the attempt began.
    rules::NetworkManager::Instance()->SetLoginLock(0);
    return LoadingDialog::Close();
  }
  DPRoleUid::SetRoleUid(roleId);
  // The profile is a report: what goes wrong with it is logged, and the player plays on.
  Guarded([] { zendik_sdk::InitializerForZendikSdk::Login(); });
  // Comes before the dialog is closed, as what the screen does on completion may begin the scene
  // load that CloseLoadingDialog waits for.
  s_Screen.completed(s_Account);
  CloseLoadingDialog();
}

void LoginFlow::CloseLoadingDialog() {
  // In play the game is there at once; from the login screen, only once the way into it has begun. The scene that was
  // played before a return to the login screen is no game to show.
  const Ptr<SceneManager> scenes = SceneManager::Instance();
  const bool inPlay = scenes && scenes->GetPlayer();
  // A dialog that something else has closed ends the wait as well; otherwise the retry would go on
  // frame after frame.
  if (inPlay || SceneLoadingForCircularForm::IsLoading || !LoadingDialog::IsShown()) return LoadingDialog::Close();
  RoutineUtility::DelayOneFrame(nullptr, [] { CloseLoadingDialog(); }, "DRLoginForDev.CloseLoadingDialog");
}

// The queue

void LoginFlow::OnLoginQueuingStart(const pb::login_queuing_lookup_back& place) {
  if (s_Timer == 0) {
    s_Timer = TimerManager::Add(
        nullptr, kQueuePollMilliseconds, kQueuePollMilliseconds, 0, [] { OnTimer(); }, "DRLoginForDev.OnTimer");
  }
  ShowPlaceInQueue(place);
}

void LoginFlow::OnTimer() {
  pb::login_queuing_lookup request;
  request.set_channel_id(NetworkSettings::Current().channelId);
  request.set_channel_uid(s_Account);
  Cmd::QueuingLookup(request, [](const pb::login_queuing_lookup_back& place) {
    // An answer that arrives after the timer has stopped is dropped, as it would bring the dialog
    // back.
    if (s_Timer != 0) ShowPlaceInQueue(place);
  });
}

void LoginFlow::OnLoginQueuingOver() {
  StopTimer();
  LoadingDialog::Close();
  Action(s_Screen.restart)();  // a copy, since a start replaces the screen
}

// Callers need not check for a timer: Remove gets 0 if none runs. OnConnectionFail and the poll's
// reply also take 0 to mean that no queue is being watched.
void LoginFlow::StopTimer() { TimerManager::Remove(std::exchange(s_Timer, 0)); }

// Failures

void LoginFlow::OnConnectionFail(int64_t cmd) {
  // Only a closed connection ends the polling; after a failed command the timer runs on and the
  // dialog stays open.
  if (cmd == 0) StopTimer();
  // Used up by one failure. Returning here keeps the subscriptions, so the next failure is still
  // heard.
  if (std::exchange(s_IgnoreError, false)) return;
  if (s_Timer == 0) LoadingDialog::Close();
  // In a scene the reconnect form takes over; once it is open, as when Play is pressed on it, it is the one to tell.
  const Ptr<SceneManager> scenes = SceneManager::Instance();
  if (!scenes || !scenes->GetPlayer() || ReConnectForm::IsOpened()) ShowErrorCode(table::ErrorCode::NET_CONNECT_ERROR);
  // One failure is told per start; the next Start subscribes again.
  s_FailureHandlers.clear();
}

}  // namespace project
