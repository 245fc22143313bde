/*
 * Starts the game's managers against a scripted server, feeds them their tables through the
 * startup code and takes them through a login. StartGame comes first; what a test then writes to
 * `saved` goes into the reply when LogIn or LogInUnsettled runs. Later requests are taken with
 * Expect and answered through `request`, as TakeSync does for a data_sync. Two hooks clear, before
 * each test, static state that would outlive the one before.
 */
#include "support/rules/whole_client.h"
#include "rules/common.h"

#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/counter/task_counter_manager.h"
#include "orvanta/task/task_manager.h"
#include "rules/initialize/game_services.h"
#include "rules/interface_implement/tarnwick_asset_implement.h"
#include "rules/protobuf/net_login.pb.h"
#include "rules/table/structure.schema.h"
#include "rules/table/table_load.h"
#include "rules/talk/talk_manager.h"
#include "rules/zendik_sdk/initializer_for_zendik_sdk.h"
#include "startup/startup.h"
#include "support/base/clean_slate.h"
#include "support/rules/tables.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace rules {

// The store's SDK starts once a process; each test starts it, and gives its verdicts, as it needs.
ON_EACH_TEST(StoreSdk) {
  InitializerForZendikSdk::Initialized = false;
  InitializerForZendikSdk::ComplianceInitialized = false;
  InitializerForZendikSdk::ComplianceResult = false;
  InitializerForZendikSdk::ComplianceAgeState = true;
}

// The tables are forgotten before each test; so is that they were all asked for, or a login would not wait for the
// new ones to arrive and would read its values without their kinds.
ON_EACH_TEST(TableRequests) { TarnwickAssetImplement::Forget(); }

void WholeClientTest::Compose(std::vector<const TypeInfo*>&) {
  // A fixture that overrides Compose may leave this null; StartGame and TearDown both check for
  // that.
  m_TableLoader = std::make_shared<TarnwickAssetImplement>();
  RegisterExternalAction(m_TableLoader);
  InstallGameServices(Authority::Server);
}

void WholeClientTest::StartGame(std::string_view contentText, std::vector<const TypeInfo*> singletons) {
  TarnwickManager::InitializeOnLoad();
  std::vector<const TypeInfo*> managers{
      &TypeOf<ResourceManager>(), &TypeOf<TaskCounterManager>(), &TypeOf<TaskManager>(), &TypeOf<TransactionManager>(),
      &TypeOf<TarnwickManager>(), &TypeOf<DataSyncManager>(),    &TypeOf<TalkManager>()};
  Compose(managers);
  // The game's managers go in front of the test's own singletons, after Compose has had the chance
  // to change their list.
  singletons.insert(singletons.begin(), managers.begin(), managers.end());
  StartClient(singletons);
  if (m_TableLoader) {
    // What the game's preload thread asks for; none of it is waited for.
    TableLoad::RequestAll();
    TarnwickAssetImplement::AddTaskOver();
  }

  // Kept in a member, because Id looks names up in it for the rest of the test.
  m_Content = CompileTestContent(contentText);
  AddDerivedTables(m_Content);
  for (const ConfigTable* table : ConfigTable::All()) {
    const auto entry = m_Content.entries.find(table->EntryName());
    // A table without an entry in the content still arrives, as an empty object, so that no table
    // is missing when Finish is called.
    startup::Startup::Tables().Add(table->EntryName(), entry == m_Content.entries.end() ? "{}" : entry->second);
  }
  startup::Startup::Tables().Finish();
  WaitUntil(&TarnwickAssetImplement::LoadOver);
}

void WholeClientTest::TearDown() {
  if (m_TableLoader) m_TableLoader->Shutdown();
  GameClientTest::TearDown();
}

pb::net_login_back WholeClientTest::LoginReply() const {
  pb::net_login_back reply;
  // Each section is serialised by itself and found again by its id. `saved` is read now: a later
  // change to it does not reach this reply.
  const auto add = [&](int64_t id, const Message& section) {
    pb::net_login_back_single& single = *reply.add_data();
    single.set_id(id);
    single.set_data(SerializeMessage(section));
  };
  add(DataStructureCode::ROLE_LOGIN, saved.role);
  add(DataStructureCode::RESOURCE_LOGIN, saved.resources);
  add(DataStructureCode::TASK_LOGIN, saved.tasks);
  add(DataStructureCode::TARNWICK_LOGIN, saved.logic);
  add(DataStructureCode::TALK_LOGIN, saved.talks);
  add(DataStructureCode::SCENE_LOGIN, pb::scene_login());
  return reply;
}

void WholeClientTest::LogIn() {
  AnswerLogin();
  Digest();
  Await([] { return DataSyncManager::Instance()->LoginSuccess(); });
}

void WholeClientTest::LogInUnsettled() {
  AnswerLogin();
  // Unlike Digest, this does not call Settle, which is what leaves the login's further work to
  // later frames.
  Drain();
  Await([] { return DataSyncManager::Instance()->LoginSuccess(); });
}

void WholeClientTest::AnswerLogin() {
  Cmd::Login({}, [](const pb::net_login_back& login) {
    // The login is captured by value, since the callback's argument is a reference and the queued
    // work runs later.
    ThreadManager::Instance()->Do(nullptr, [login] { DataSyncManager::Instance()->Login(login); }, "Test.LogIn");
  });
  // Expect also stores the request that Reply needs, and throws if another command came first.
  Expect(Cmd::Login);
  server.Reply(request, LoginReply());
}

pb::data_sync WholeClientTest::TakeSync(std::source_location where) {
  // Passing `where` on makes a failure point at the test's line and not at this one.
  pb::data_sync changes = Expect(Cmd::DataSync, where);
  pb::data_sync_back reply;
  reply.set_state(true);
  server.Reply(request, reply);
  Drain();
  return changes;
}

void WholeClientTest::Digest() {
  Drain();
  // The work that Settle lets finish may send something itself, hence the second Drain.
  Settle();
  Drain();
}

}  // namespace rules
