#include "rules/task/task_handle_auto_complete_for_main_mission.h"
#include "rules/common.h"

#include <thread>

#include "orvanta/transaction/transaction_manager.h"
#include "rules/protobuf/login_section.pb.h"
#include "rules/table/tasks.schema.h"
#include "support/rules/game_logic_test.h"

namespace rules {
namespace {

using MainMission = TaskHandleAutoCompleteForMainMission;

/// Task 1 counts 3 catches; 2 also needs 4 wood. 3 (any) and 4 (all) wait for talk counter TalkedTo, whose talk 72
/// ends task 3 and is reached from 3's connected talk 70; 6 (total) has the same counter but its connected talk 80
/// ends nothing, and 9 has it with no connected talk at all. 5 is a condition task of 3 catches; 7 (all) and 8 (total)
/// count 3 catches.
class MainMissionHandle : public GameLogicTest {
 protected:
  // Before the first login, which lists the tasks once.
  std::string BaseContent() const override {
    return GameLogicTest::BaseContent().append(R"(
table ResourceTable  db_type=2 type=[ResourceTypeCode.MATERIAL]
  Wood = 11
table ResourcePackageTable
  Pack = 60  resource=[Wood] count=[4]
table CounterTable
  TalkedTo = 7300  type=CounterTypeCode.COMPLETE_NPC_TALK link=["72"]
table TaskTable
  1  counter=[Catches] counter_value=[3]
  2  counter=[Catches] counter_value=[3] input=Pack
  3  counter=[TalkedTo] counter_value=[1] counter_type=TaskCounterRelationCode.ANY
  4  counter=[TalkedTo] counter_value=[1] counter_type=TaskCounterRelationCode.ALL
  5  type=TaskTypeCode.CONDITION counter=[Catches] counter_value=[3]
  6  counter=[TalkedTo] counter_value=[1]
  7  counter=[Catches] counter_value=[3] counter_type=TaskCounterRelationCode.ALL
  8  counter=[Catches] counter_value=[3] counter_type=TaskCounterRelationCode.TOTAL
  9  counter=[TalkedTo] counter_value=[1]
table TaskConnectedTalkTable
  3  task_status=[1] sprite=[4] start_talk=[70]
  6  task_status=[1] sprite=[4] start_talk=[80]
table NpcTalkTable
  70  sprite=4 next=[72]
  72  sprite=4
  80  sprite=4
table NpcTalkInitiativeTable
  70
  72  task=[3]
  80
    )");
  }
  void SetUp() override {
    GameLogicTest::SetUp();
    // The framework's own watcher would ask for Complete; this one must be seen to ask for nothing.
    Tasks().RemoveTaskHandle<TaskHandleAutoComplete>();
  }

  void Start(const Amounts& holdings, std::vector<Tid> tids, const Amounts& counters) {
    std::vector<Ref<Task>> tasks;
    // Task 2 has reached its counters and waits for its input: no counter change can complete it.
    for (const Tid tid : tids) tasks.push_back(MakeTask(tid, tid == 2 ? TaskState::Complete : TaskState::Start));
    LogIn(holdings, tasks, counters);
    Step(2);
  }

  /// The count of the first stack, which the login gave uid 1.
  void SetStack(int64_t count) {
    CommitOnWorker([&] { Inventory().GetResource(1)->SetCount(count); });
    Settle();
    Step();
  }

  void LogInAs(RoleKey role) {
    OnWorker([&] {
      LogInInventory({});
      pb::task_login login;
      (*login.mutable_counter_map())[kCatches] = 0;
      TaskCounterImplement::Installed()->Login(login);
      TaskImplement::Installed()->Login(login, role);
    });
    Step(2);
  }
};

TEST_F(MainMissionHandle, JudgesCountersInputAndTalksWithoutAskingForCompletion) {
  Start({{"Wood", 3}}, {1, 2, 3, 4, 6}, {{"Catches", 3}});

  EXPECT_TRUE(MainMission::IsComplete(1));
  EXPECT_EQ(Tasks().GetTask(1)->GetState(), TaskState::Start);  // nothing was requested
  EXPECT_FALSE(MainMission::IsComplete(2)) << "one wood short";
  EXPECT_TRUE(MainMission::IsComplete(3)) << "its connected talk ends it";
  EXPECT_TRUE(MainMission::IsComplete(4)) << "all: a talk counter counts as 1";
  EXPECT_FALSE(MainMission::IsComplete(6)) << "no connected talk ends it";
  EXPECT_TRUE(MainMission::IsComplete(5));
  EXPECT_FALSE(MainMission::IsComplete(99));
  EXPECT_FALSE(TaskHandleAutoComplete::IsComplete(1)) << "the framework's watcher is not there";
}

TEST_F(MainMissionHandle, ATalkCounterOfATaskWithNoConnectedTalkIsNeverReachedAndIsToldOnce) {
  Start({}, {9}, {});
  EXPECT_FALSE(MainMission::IsComplete(9));
  EXPECT_FALSE(MainMission::IsComplete(9));
  EXPECT_THAT(TakeErrors(), testing::ElementsAre(testing::HasSubstr("The task 9's talk counter 7300")));
}

TEST_F(MainMissionHandle, ACounterBelowZeroCountsDownwardUnlessTheTaskCountsATotal) {
  Start({}, {7, 8}, {{"Catches", -5}});
  EXPECT_TRUE(MainMission::IsComplete(7)) << "five down";
  EXPECT_FALSE(MainMission::IsComplete(8)) << "five short";
  // Three down is just the target; two is not.
  for (const auto& [count, reached] : {std::pair{-3, true}, {-2, false}}) {
    Start({}, {7}, {{"Catches", count}});
    EXPECT_EQ(MainMission::IsComplete(7), reached) << count;
  }
}

TEST_F(MainMissionHandle, TellsItsOwnEventsWhenInputComesAndGoes) {
  Start({{"Wood", 3}}, {2}, {{"Catches", 3}});
  std::vector<std::string> told;
  const Subscription complete = MainMission::TaskCompleteEvent.Subscribe(
      this, [&](Ptr<Task> task) { told.push_back(Format("+{0}", task->Tid())); });
  const Subscription uncomplete = MainMission::TaskUnCompleteEvent.Subscribe(
      this, [&](Ptr<Task> task) { told.push_back(Format("-{0}", task->Tid())); });
  const Subscription count = MainMission::ResourceCountChangedEvent.Subscribe(
      this, [&](Tid, Ptr<Resource>, int64_t oldCount, int64_t newCount) {
        told.push_back(Format("{0}>{1}", oldCount, newCount));
      });
  const Subscription framework =
      TaskHandleAutoComplete::TaskCompleteEvent.Subscribe(this, [&](Ptr<Task>) { told.push_back("framework"); });

  SetStack(4);
  EXPECT_TRUE(MainMission::IsComplete(2));
  SetStack(2);
  EXPECT_FALSE(MainMission::IsComplete(2));
  EXPECT_THAT(told, testing::ElementsAre("+2", "3>4", "-2", "4>2"));
}

// A counter looks at no input: it completes a started task that lacks it, and the next drop of that input takes it
// back.
TEST_F(MainMissionHandle, ACounterCompletesAStartedTaskThatLacksItsInput) {
  LogIn({{"Wood", 3}}, {MakeTask(2)}, {{"Catches", 2}});
  Step(2);
  std::vector<std::string> told;  // of task 2: the condition task 5 counts the same catches
  const auto note = [&](std::string_view sign) {
    return [&told, sign](Ptr<Task> task) {
      if (task->Tid() == 2) told.push_back(std::string(sign));
    };
  };
  const Subscription complete = MainMission::TaskCompleteEvent.Subscribe(this, note("+"));
  const Subscription uncomplete = MainMission::TaskUnCompleteEvent.Subscribe(this, note("-"));

  TaskCounterManager::Instance()->Add(kCatchType, 1);
  Settle();
  Step();
  EXPECT_TRUE(MainMission::IsComplete(2));
  SetStack(2);
  EXPECT_FALSE(MainMission::IsComplete(2));
  EXPECT_THAT(told, testing::ElementsAre("+", "-"));
}

// Screens ask from any thread while the main thread moves tasks between the sets; the thread sanitizer checks it.
TEST_F(MainMissionHandle, MayBeAskedFromAnotherThreadWhileChangesComeIn) {
  Start({{"Wood", 3}}, {2}, {{"Catches", 3}});
  std::atomic<int> asked = 0;
  // Stopped and joined however the test ends.
  std::jthread reader([&](const std::stop_token& stop) {
    while (!stop.stop_requested()) {
      MainMission::IsComplete(2);
      MainMission::IsComplete(5);
      ++asked;
    }
  });
  // The reader asks before, while and after the changes come in.
  const auto askedAgain = [&asked] {
    const int from = asked;
    for (int spin = 0; spin < 1'000'000 && asked == from; ++spin) std::this_thread::yield();
    return asked > from;
  };
  EXPECT_TRUE(askedAgain());
  for (int i = 0; i < 10; ++i) SetStack(i % 2 == 0 ? 4 : 2);
  EXPECT_TRUE(askedAgain());
  reader.request_stop();
  reader.join();
  EXPECT_FALSE(MainMission::IsComplete(2));
}

TEST_F(MainMissionHandle, ForgetsCompleteConditionTasksWhenAnotherRoleLogsIn) {
  Start({}, {}, {{"Catches", 3}});
  ASSERT_TRUE(MainMission::IsComplete(5));

  LogInAs({});  // the same role: a condition task stays complete once it has been
  EXPECT_TRUE(MainMission::IsComplete(5));

  LogInAs({.serverId = 1, .roleId = 2});
  EXPECT_FALSE(MainMission::IsComplete(5));
}

TEST_F(MainMissionHandle, ComparesEachCounterWithItsOwnTarget) {
  Start({}, {}, {{"Catches", 10}, {"CarpCatches", 0}});
  struct Case {
    Task::CounterType mode;
    int64_t catchesStart, carpStart;
    int64_t catchesTarget, carpTarget;
    bool reached;
  };
  using enum Task::CounterType;
  const Case cases[] = {
      {Total, 0, 0, 5, 5, false},  // 10 and 0: one far above does not make up for the other
      {All, 0, 0, 5, 5, false},    {Any, 0, 0, 5, 5, true}, {Any, 10, 0, 5, 5, false},  // progress 0 and 0
      {Total, 0, 0, 10, 0, true},   // a target of 0 is reached by nothing
      {Total, 12, 0, 0, 0, false},  // a counter reset after the start gives a progress below 0
  };
  for (const Case& each : cases) {
    orvanta::TaskCounters targets;
    targets.Add(kCatches, each.catchesTarget);
    targets.Add(kCarpCatches, each.carpTarget);
    const Ref<Dictionary<Tid, Int64>> starts = Dictionary<Tid, Int64>::New();
    starts->SetItem(kCatches, Int64::New(each.catchesStart));
    starts->SetItem(kCarpCatches, Int64::New(each.carpStart));
    EXPECT_EQ(MainMission::CheckReached(nullptr, each.mode, starts, targets), each.reached)
        << static_cast<int>(each.mode) << " " << each.catchesStart << " " << each.catchesTarget;
  }
  EXPECT_TRUE(MainMission::CheckReached(nullptr, Total, nullptr, orvanta::TaskCounters()));
  EXPECT_THROW(MainMission::CheckReached(nullptr, static_cast<Task::CounterType>(7), nullptr,
                                         orvanta::TaskCounters{{kCatches, 1}}),
               std::out_of_range);
}

}  // namespace
}  // namespace rules
