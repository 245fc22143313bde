// The client's managers against the real server.
#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/counter/task_counter_manager.h"
#include "orvanta/task/task_manager.h"
#include "project/base/error_handler.h"
#include "project/common.h"
#include "rules/base/data_sync_manager.h"
#include "support/rules/error_texts.h"
#include "support/rules/game_tasks.h"
#include "support/server/served_client.h"
#include "support/server/wire_client.h"

namespace server {
using namespace ::project;
namespace {

using namespace small_game;

class ServedClient : public ServedClientTest {
 protected:
  void SetUp() override { StartClient(localServer.Port()); }

  bool Verdict(const std::function<void(Callback<void(bool)>)>& request) {
    std::optional<bool> verdict;
    request([&](bool state) { verdict = state; });
    WaitUntil([&] { return verdict.has_value(); });
    AwaitSync();
    return *verdict;
  }
};

TEST_F(ServedClient, PlaysWithFlowsOfBothSidesAndFindsItAllAfterARestart) {
  ASSERT_TRUE(LogIn());
  EXPECT_TRUE(DataSyncManager::Instance()->LoginSuccess());
  EXPECT_EQ(Owned(kSapling), 2);
  EXPECT_EQ(Owned(kCoin), 10);

  // The server adds to the stack that the client has made, and the client to the server's count.
  for (const Tid flow : {kSow, kFell, kSow, kFell}) ASSERT_TRUE(Do(flow));
  ASSERT_TRUE(Do(kReap, 7));
  AwaitSync();
  EXPECT_EQ(Owned(kWood), 6);
  EXPECT_EQ(Owned(kSapling), 0);
  EXPECT_EQ(Owned(kCoin), 11);
  EXPECT_EQ(FarmProperty(kSown), 2);
  EXPECT_EQ(FarmProperty(kReaped), 7);
  EXPECT_GE(ResourceManager::Instance()->GetUnlockResourceList()->GetItemIndexByValue(kWood), 0);

  Stop();
  ASSERT_EQ(localServer.Process().Stop(), 0);
  localServer.Start();
  const RoleState saved = WireClient(localServer.Port()).LogIn("ann");
  EXPECT_EQ(Held(saved, kWood), 6);
  EXPECT_EQ(Held(saved, kSapling), 0);
  EXPECT_EQ(saved.resources.currency_container_map().at(kPurse).value(), 11);
  EXPECT_EQ(PropertyOf(saved, kFarm, kSown), 2);
  EXPECT_EQ(PropertyOf(saved, kFarm, kReaped), 7);
}

TEST_F(ServedClient, ATaskCountsCompletesAndPays) {
  ASSERT_TRUE(LogIn());
  const Ptr<TaskManager> tasks = TaskManager::Instance();
  ASSERT_TRUE(Verdict([&](auto done) { tasks->AsyncStart(done, kAngler); }));
  ASSERT_TRUE(Verdict([&](auto done) { TaskCounterManager::Instance()->Add(kCatchType, 2, done); }));
  WaitUntil([&] { return tasks->GetTask(kAngler)->GetState() == TaskState::Complete; });

  ASSERT_TRUE(Verdict([&](auto done) { tasks->AsyncOver(done, kAngler); }));
  EXPECT_TRUE(tasks->IsOver(kAngler));
  EXPECT_EQ(Owned(kWood), 2);
}

TEST_F(ServedClient, IsToldOfATakeOverAndStaysOut) {
  ASSERT_TRUE(LogIn());
  InstallErrorTexts();
  WireClient other(localServer.Port());
  other.LogIn("ann");

  WaitUntil([] { return !IsLoggedIn(); });
  EXPECT_EQ(ErrorHandler::_text, "elsewhere");
  Step(10);
  EXPECT_TRUE(other.Ask(Cmd::DataSync, {}).state());
}

}  // namespace
}  // namespace server
