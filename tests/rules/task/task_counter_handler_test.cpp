#include "orvanta/base/singleton_manager.h"
#include "orvanta/localization/localization_manager.h"
#include "rules/common.h"
#include "rules/initialize/game_services.h"
#include "rules/talk/talk_manager.h"
#include "support/rules/game_logic_test.h"
#include "support/rules/scripted_talks.h"

namespace rules {
namespace {

/// Talk 30 and then 31 make a chain; a counter waits for each.
class TalkCounters : public GameLogicTest {
 protected:
  void SetUp() override {}
  /// Starts with the feeder, and talks with or without a server behind them.
  void StartWith(bool server) {
    InstallGameServices(Authority::ThisProcess);
    Install(BaseContent());
    Install(R"(
      table CounterTypeTable
        NpcTalk = 1000010
      table CounterTable
        Talked30 = 7400  type=NpcTalk link=["30"]
        Talked31 = 7401  type=NpcTalk link=["31"]
      table NpcTalkTable
        30  sprite=1 mode=TalkTypeCode.TALK_START next=[31]
        31  sprite=1 mode=TalkTypeCode.TALK_START front=[30]
    )");
    auto talks = std::make_shared<ScriptedTalks>(TalkManager::ExternalAction);
    talks->server = server;
    TalkManager::ExternalAction = talks;
    StartLogic({&TypeOf<LocalizationManager>(), &TypeOf<ResourceManager>(), &TypeOf<TaskCounterManager>(),
                &TypeOf<TaskManager>(), &TypeOf<TalkManager>(), TypeRegistry::Find("Project.Task.TaskCounterHandler")});
    LogIn();
  }
  void Talk(Tid talk) {
    CommitOnWorker([&] { ASSERT_TRUE(TalkManager::Instance()->OverTalk(talk)); });
    Settle();
  }
};

TEST_F(TalkCounters, EachTalkThatIsOverIsCountedOnce) {
  StartWith(/*server=*/false);
  Talk(30);
  EXPECT_EQ(Counted("Talked30"), 1);
  EXPECT_EQ(Counted("Talked31"), 0);
  Talk(31);
  Talk(31);
  EXPECT_EQ(Counted("Talked31"), 1);
}

TEST_F(TalkCounters, WithAServerTheServerCounts) {
  StartWith(/*server=*/true);
  Talk(30);
  EXPECT_EQ(Counted("Talked30"), 0);
}

// A game without talks has nothing to feed, and its feeder neither listens nor lets go of any talks.
TEST_F(TalkCounters, WithoutTalksTheFeederStartsAndStopsHarmlessly) {
  InstallGameServices(Authority::ThisProcess);
  Install(BaseContent());
  StartLogic({&TypeOf<TaskCounterManager>(), TypeRegistry::Find("Project.Task.TaskCounterHandler")});
  SingletonManager::Shutdown();
  EXPECT_FALSE(SingletonManager::Initialized());
}

}  // namespace
}  // namespace rules
