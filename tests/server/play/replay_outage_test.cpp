// The replay of an absence through a broken connection: the login ends all the same, and so does the server's replay.
#include "project/bound/automation/automation_task_manager.h"
#include "project/bound/automation/entities/entity_automation_state.h"
#include "project/common.h"
#include "rules/base/data_sync_manager.h"
#include "rules/logic/properties.schema.h"
#include "support/server/cutting_proxy.h"
#include "support/server/served_client.h"
#include "support/server/wire_client.h"

namespace server {
using namespace ::project;
namespace {

class ReplayOutages : public ServedClientTest, public testing::WithParamInterface<int> {
 protected:
  ReplayOutages() : ServedClientTest(SmallGameWithAutomation()) {}

  void SetUp() override {
    // The role is made first, so that the client's login is a return that owes a replay.
    WireClient(localServer.Port()).LogIn("ann");
    StartClient(proxy.Port(), {&TypeOf<AutomationTaskManager>(), &TypeOf<EntityAutomationState>()});
  }
  void TearDown() override {
    ServedClientTest::TearDown();
    TakeErrors();  // of the failed connections and requests
  }

  /// What the server keeps, read by a reconnect, which owes nothing. It takes the role over from the client.
  bool ServerReplays() const {
    const RoleState saved = WireClient(localServer.Port()).LogIn("ann", /*reconnect=*/true);
    const auto& properties = saved.logic.dynamic_property_map();
    const auto state = properties.find(logic::DynamicPropertyCode::G_OFFLINE_CALCULATION_STATE);
    return state != properties.end() && state->second.bool_value();
  }

  Random random{static_cast<uint64_t>(GetParam())};
  CuttingProxy proxy{localServer.Port(), random.Bits()};
};

TEST_P(ReplayOutages, ACutInTheLoginOrTheBatchStillEndsTheLoginAndTheReplay) {
  // Somewhere in the login, its reply, the batch or its answer.
  proxy.CutWithin(random.Int64(0, 500));
  bool reached = false;
  for (int attempt = 0; attempt < 5 && !reached; ++attempt) reached = LogIn();
  ASSERT_TRUE(reached);
  ASSERT_TRUE(WaitUntil([] { return DataSyncManager::Instance()->LoginSuccess(); }));
  // The heartbeats meet the cut if nothing else did.
  ASSERT_TRUE(WaitUntil([&] { return proxy.Cuts() > 0; }));
  proxy.StopCutting();
  AwaitSync();
  EXPECT_TRUE(DataSyncManager::Instance()->LoginSuccess());
  EXPECT_FALSE(AutomationTaskManager::OfflineCalcState());
  // The client saw the state false in the server's answer, after its commit.
  EXPECT_FALSE(ServerReplays());
}

TEST_P(ReplayOutages, AServerKilledAfterACutInTheBatchEndsTheReplayOnceItIsBack) {
  // The cut falls somewhere in the login or the batch, before or after the server's commit; the server dies with it.
  proxy.CutWithin(random.Int64(0, 500));
  bool reached = false;
  for (int attempt = 0; attempt < 5 && !reached; ++attempt) reached = LogIn();
  ASSERT_TRUE(reached);
  ASSERT_TRUE(WaitUntil([&] { return proxy.Cuts() > 0; }));
  GetParam() % 2 == 0 ? localServer.Process().Kill() : localServer.Process().KillLeader();
  proxy.StopCutting();
  localServer.Start();

  // The client may find the server again by itself; if it was sent back to the login, it logs in afresh.
  ASSERT_TRUE(WaitUntil([] { return DataSyncManager::Instance()->LoginSuccess() || !IsLoggedIn(); }));
  if (!IsLoggedIn()) ASSERT_TRUE(LogIn());
  ASSERT_TRUE(WaitUntil([] { return DataSyncManager::Instance()->LoginSuccess(); }));
  AwaitSync();
  EXPECT_FALSE(AutomationTaskManager::OfflineCalcState());
  EXPECT_FALSE(ServerReplays());
}

TEST_P(ReplayOutages, TheEndOfTheReplayOutlivesAServerKilledJustAfterItsAnswer) {
  ASSERT_TRUE(LogIn());
  ASSERT_TRUE(WaitUntil([] { return DataSyncManager::Instance()->LoginSuccess(); }));
  localServer.Process().Kill();
  localServer.Start();
  // Committed before the answer went out: the restarted server has it.
  EXPECT_FALSE(ServerReplays());
  ASSERT_TRUE(WaitUntil([] { return !IsLoggedIn() || DataSyncManager::Instance()->IsConnected(); }));
  if (!IsLoggedIn()) ASSERT_TRUE(LogIn());
  ASSERT_TRUE(WaitUntil([] { return DataSyncManager::Instance()->LoginSuccess(); }));
  AwaitSync();
  EXPECT_FALSE(AutomationTaskManager::OfflineCalcState());
  EXPECT_FALSE(ServerReplays());
}

// The small game has no AutomationFixedValueTable, so no free time: that is said, and changes nothing else.
TEST_P(ReplayOutages, WithoutTheFreeTimeRowTheLoginEndsAllTheSame) {
  ASSERT_TRUE(LogIn());
  EXPECT_TRUE(DataSyncManager::Instance()->LoginSuccess());
  EXPECT_THAT(TakeErrors(), testing::Contains(testing::HasSubstr("100000001")));
  EXPECT_FALSE(AutomationTaskManager::OfflineCalcState());
}

INSTANTIATE_TEST_SUITE_P(Seeds, ReplayOutages, testing::Values(1, 2, 3, 4, 5, 6));

}  // namespace
}  // namespace server
