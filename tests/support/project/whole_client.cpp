#include "support/project/whole_client.h"
#include "project/common.h"

#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/counter/task_counter_manager.h"
#include "orvanta/task/task_manager.h"
#include "project/initialize/project_initialize.h"
#include "rules/interface_implement/tarnwick_asset_implement.h"
#include "rules/protobuf/net_login.pb.h"
#include "rules/table/structure.schema.h"
#include "rules/talk/talk_manager.h"
#include "rules/zendik_sdk/initializer_for_zendik_sdk.h"
#include "startup/startup.h"
#include "support/base/clean_slate.h"
#include "support/rules/tables.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {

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

void WholeClientTest::StartGame(std::string_view contentText, std::vector<const TypeInfo*> singletons) {
  TarnwickManager::InitializeOnLoad();
  singletons.insert(
      singletons.begin(),
      {&TypeOf<ResourceManager>(), &TypeOf<TaskCounterManager>(), &TypeOf<TaskManager>(), &TypeOf<TransactionManager>(),
       &TypeOf<TarnwickManager>(), &TypeOf<DataSyncManager>(), &TypeOf<TalkManager>(), &TypeOf<ProjectInitialize>()});
  StartClient(singletons);

  m_Content = CompileTestContent(contentText);
  AddDerivedTables(m_Content);
  for (const ConfigTable* table : ConfigTable::All()) {
    const auto entry = m_Content.entries.find(table->EntryName());
    startup::Startup::Tables().Add(table->EntryName(), entry == m_Content.entries.end() ? "{}" : entry->second);
  }
  startup::Startup::Tables().Finish();
  WaitUntil(&TarnwickAssetImplement::LoadOver);
}

pb::net_login_back WholeClientTest::LoginReply() const {
  pb::net_login_back reply;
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
  Cmd::Login({}, [](const pb::net_login_back& login) {
    ThreadManager::Instance()->Do(nullptr, [login] { DataSyncManager::Instance()->Login(login); }, "Test.LogIn");
  });
  Expect(Cmd::Login);
  server.Reply(request, LoginReply());
  Digest();
  Await([] { return DataSyncManager::Instance()->LoginSuccess(); });
}

pb::data_sync WholeClientTest::TakeSync(std::source_location where) {
  pb::data_sync changes = Expect(Cmd::DataSync, where);
  pb::data_sync_back reply;
  reply.set_state(true);
  server.Reply(request, reply);
  Drain();
  return changes;
}

void WholeClientTest::Digest() {
  Drain();
  Settle();
  Drain();
}

}  // namespace project
