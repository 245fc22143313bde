// The client's managers against the real server.
#include "base/system/clock.h"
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
  explicit ServedClient(std::vector<std::string> serverOptions = {})
      : ServedClientTest(SmallGame(), std::move(serverOptions)) {}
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

/// A server that closes a connection within seconds when it does not log in, or falls silent.
class TakenOver : public ServedClient {
 protected:
  TakenOver() : ServedClient({"--silence", "4"}) {}

  /// A login that another device has replaced shows the login screen, and stays there while that screen asks the
  /// server something, which connects again, and past the server's close of that connection. Meanwhile `other` keeps
  /// the account.
  void ExpectToStayOut(WireClient& other) {
    WaitUntil([] { return ErrorHandler::_text == "elsewhere"; });
    Settle();
    EXPECT_FALSE(IsLoggedIn());
    Cmd::LookupServerCloseTime({}, [](const pb::net_lookup_server_close_time_back&) {});
    for (const double end = Clock::Seconds() + 6; Clock::Seconds() < end;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      Step();
      ASSERT_TRUE(other.Ask(Cmd::DataSync, {}).state()) << "the replaced client has logged in again";
    }
    EXPECT_FALSE(IsLoggedIn());
    EXPECT_THAT(other.TakePushIds(), testing::Not(testing::Contains(Port::ReplaceAccount.id)));
  }
};

TEST_F(TakenOver, IsToldAndStaysOut) {
  ASSERT_TRUE(LogIn());
  InstallErrorTexts();
  WireClient other(localServer.Port());
  other.LogIn("ann");
  ExpectToStayOut(other);
}

TEST_F(TakenOver, StaysOutWhenTheTakeOverComesBeforeItsLoginIsApplied) {
  InstallErrorTexts();
  // The reply waits for the worker, as it does at the first start while the tables load.
  const auto held = std::make_shared<std::atomic<bool>>(true);
  const auto release = [held] { *held = false, held->notify_all(); };
  const ScopeExit releaseAnyway(release);
  ThreadManager::Instance()->Do(nullptr, [held] { held->wait(true); }, "Test.Hold");
  AwaitLoginReply();
  WireClient other(localServer.Port());
  other.LogIn("ann");
  WaitUntil([] { return ErrorHandler::_text == "elsewhere"; });
  release();
  ExpectToStayOut(other);
}

}  // namespace
}  // namespace server
