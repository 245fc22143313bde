/*
 * Plays the login screen's part for the client's real managers, so that a test can log in, run
 * flows and compare what the client holds. StartClient comes first, then a login, then Do and
 * AwaitSync. A login's reply is applied in a job on the worker, so the methods wait for counters,
 * flags or empty jobs before they return. m_PendingLogins counts the logins sent whose reply or
 * failure has not come yet.
 */
#include "support/server/served_client.h"

#include "base/system/clock.h"
#include "orvanta/localization/localization_manager.h"
#include "orvanta/network/network_manager.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/counter/task_counter_manager.h"
#include "orvanta/task/task_manager.h"
#include "rules/base/data_sync_manager.h"
#include "rules/initialize/game_services.h"
#include "rules/network/commands.h"
#include "rules/network/network_settings.h"
#include "rules/protobuf/net_login.pb.h"
#include "rules/talk/talk_manager.h"
#include "server/role/tables.h"
#include "tarnwick/runtime/tarnwick_manager.h"
#include "tarnwick/table/compute_unit_code.schema.h"

namespace server {

void ServedClientTest::StartClient(int port, const std::vector<const TypeInfo*>& more) {
  Clock::Unfreeze();
  // The client loads the very package that the server runs on, so both know the same tables.
  LoadTables(localServer.Package());
  NetworkSettings::Current() = {.port = port};
  InstallGameServices(Authority::Server);
  std::vector<const TypeInfo*> singletons{&TypeOf<LocalizationManager>(),   &TypeOf<TransactionManager>(),
                                          &TypeOf<ResourceManager>(),       &TypeOf<TaskCounterManager>(),
                                          &TypeOf<TaskManager>(),           &TypeOf<TalkManager>(),
                                          &TypeOf<TarnwickManager>(),       &TypeOf<orvanta::NetworkManager>(),
                                          &TypeOf<rules::NetworkManager>(), &TypeOf<DataSyncManager>()};
  singletons.insert(singletons.end(), more.begin(), more.end());
  Start(singletons);
}

bool ServedClientTest::LogIn(const std::string& account) {
  // A retry reads m_Account again, so it changes only while no login is under way.
  WaitUntil([this] { return m_PendingLogins == 0; });
  m_Account = account;
  // The callbacks hold a share of this, so it outlives the method however late they run. It is
  // atomic because success is set on the worker while the test waits here.
  const auto result = std::make_shared<std::atomic<std::optional<bool>>>();
  SendLogin(/*reconnect=*/false, 1, [result] { *result = true; }, [result] { *result = false; });
  WaitUntil([&] { return result->load().has_value(); });
  if (!*result->load()) return false;

  InstallReLogin();
  // The login is announced on the main thread, which may take more than one frame on a slow machine.
  WaitUntil([] { return DataSyncManager::Instance()->LoginSuccess() || !IsLoggedIn(); });
  return true;
}

void ServedClientTest::AwaitLoginReply(const std::string& account) {
  WaitUntil([this] { return m_PendingLogins == 0; });
  m_Account = account;
  InstallReLogin();
  SendLogin(/*reconnect=*/false, 1, [] {}, [] {});
  // This ends when the reply has come, not when it has been applied: the count falls before the
  // login is handed to the worker.
  WaitUntil([this] { return m_PendingLogins == 0; });
}

void ServedClientTest::InstallReLogin() {
  rules::NetworkManager::Instance()->SetReConnectDoCallback([this](Action done) {
    // A reconnect gets up to 4 attempts, where the test's own logins get 1.
    SendLogin(/*reconnect=*/true, 4, done, [] { DataSyncManager::Instance()->EnterLogin(); });
  });
}

void ServedClientTest::SendLogin(bool reconnect, int attemptsLeft, Action done, Action failed) {
  pb::net_login login;
  login.set_channel_id("1");
  login.set_channel_uid(m_Account);
  login.set_reconnect(reconnect);
  const auto apply = [=, this](const pb::net_login_back& reply) {
    --m_PendingLogins;
    // The ticket is read when the reply comes and not when the job runs, so Login gets the one of
    // that moment, whatever happens in between.
    const auto logIn = [=, ticket = DataSyncManager::Instance()->LoginTicket()] {
      if (DataSyncManager::Instance()->Login(reply, ticket)) done();
    };
    ThreadManager::Instance()->Do(nullptr, logIn, "Test.Login");
  };
  const auto retry = [=, this] {
    --m_PendingLogins;
    // From 4 attempts, at most 3 more follow the first, and only while the client still counts as
    // logged in. The count has just been lowered, and SendLogin raises it again for the next
    // attempt.
    attemptsLeft > 1 && IsLoggedIn() ? SendLogin(reconnect, attemptsLeft - 1, done, failed) : failed();
  };
  ++m_PendingLogins;
  Cmd::Login(login, apply, retry);
}

bool ServedClientTest::Do(Tid flowTid, std::optional<int64_t> param) {
  RequestParams params;
  if (param) AddRequestParam(params, tarnwick::table::ComputeUnitCode::CLIENT_PARAM_INT64, Int64::New(*param));
  std::optional<bool> result;
  // The callback writes to a local variable, so this method must not return before it has run.
  TarnwickManager::Instance()->Do(small_game::kFarm, flowTid, [&](Uid, Tid, bool state) { result = state; }, params);
  WaitUntil([&] { return result.has_value(); });
  OnWorker([] {});  // the pushes that came ahead of the reply
  return *result;
}

void ServedClientTest::AwaitSync() {
  // Jobs already queued may still make changes, so they are let through before the question is
  // asked. The empty job at the end does the same for what came with the last confirmation.
  OnWorker([] {});
  const Ptr<DataSyncManager> sync = DataSyncManager::Instance();
  WaitUntil([&] { return sync->IsConnected() && !sync->HasUnconfirmedChanges(); });
  OnWorker([] {});
}

bool ServedClientTest::IsLoggedIn() { return DataSyncManager::Instance()->HasDataLogin(); }

// Counts what the client holds, which the server may not have confirmed before AwaitSync returns.
int64_t ServedClientTest::Owned(Tid resourceTid) {
  return ResourceManager::Instance()->GetResourceCountByTid(resourceTid);
}

int64_t ServedClientTest::FarmProperty(Tid propertyTid) {
  return TarnwickManager::Instance()->GetEntity(small_game::kFarm)->GetDynamicProperty<Int64>(propertyTid)->Value();
}

}  // namespace server
