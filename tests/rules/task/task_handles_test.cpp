/*
 * Runs the task manager's Start, Complete and Over against task types with rules of their own:
 * missions, encouragers, fish, express and planting tasks. One set of tables serves all the tests,
 * and each test builds its state from a login, from counters or from extras passed to Start. The
 * helpers run their call on the worker and return whether the step was accepted, so a refused step
 * shows as false. Several tests set a task to CompleteInput directly, which skips the counters and
 * leads straight to Over.
 */
#include "orvanta/time/time.h"
#include "rules/common.h"
#include "rules/table/counters.schema.h"
#include "rules/table/tasks.schema.h"
#include "support/rules/game_logic_test.h"

namespace rules {
namespace {

using testing::ElementsAre;

/// Mission 10 has sub tasks 11 and 12, of which 12 waits for 13 and 14 is deemed done; mission 20 has no info row;
/// missions 26 and 27 have the sub task 25, a mission that waits for 13.
/// Encourager 30 ends past [10, 5] and then starts 31; 32's ranges do not fit its counters; 33 has no info row and 34
/// no ranges. Fish task 40 gives 7 points. Express task 50. Planting events 60 to 62.
class TaskHandles : public GameLogicTest {
 protected:
  void SetUp() override {
    GameLogicTest::SetUp();
    Install(R"(
      table CounterTypeTable
        Fish = 1030007
        CounterTypeCode.EXPRESS_COST_STAMINA
      table CounterTable
        FishPoints = 7300  type=Fish
        Stamina = 7400  type=CounterTypeCode.EXPRESS_COST_STAMINA
      table TaskTable
        10  type=TaskTypeCode.BRANCH counter=[Catches] counter_value=[1]
        11
        12  limit=[13]
        13
        14
        20  type=TaskTypeCode.BRANCH
        21  type=TaskTypeCode.BRANCH
        22  type=TaskTypeCode.BRANCH
        25  type=TaskTypeCode.BRANCH limit=[13]
        26  type=TaskTypeCode.BRANCH
        27  type=TaskTypeCode.BRANCH
        30  type=TaskTypeCode.ENCOURAGER counter=[Catches, CarpCatches] counter_value=[1, 1] next=[31]
        31
        32  type=TaskTypeCode.ENCOURAGER counter=[Catches] counter_value=[1] next=[31]
        33  type=TaskTypeCode.ENCOURAGER counter=[Catches] counter_value=[1] next=[31]
        34  type=TaskTypeCode.ENCOURAGER counter=[Catches] counter_value=[1] next=[31]
        40  type=TaskTypeCode.FISH
        50  type=TaskTypeCode.DAILY_TASK_FOR_EXPRESS
        60  type=TaskTypeCode.PLANTING
        61  type=TaskTypeCode.PLANTING
        62  type=TaskTypeCode.PLANTING
      table PlantingEventTable
        60  running_buff=[901, 902] death=60 complete_buff=[903] clear_buff_in_complete
        61  running_buff=[901]
        62  running_buff=[901] complete_buff=[903]
      table TaskInfoTable
        10  sub_task=[11, 12, 14]
        14  deemed_completed
        21
        22  sub_task=[]
        26  sub_task=[25]
        27  sub_task=[25]
      table EncouragerInfoTable
        30  counter_upper_range=[10, 5]
        32  counter_upper_range=[10, 5]
        34  counter_upper_range=[]
      table FishQuestBonusTable
        40  bonus_point=7
    )");
  }

  bool Start(Tid tid) {
    return OnWorker([&] { return Tasks().Start(tid); });
  }
  bool Over(Tid tid) {
    return OnWorker([&] { return Tasks().Over(tid); });
  }
  bool Complete(Tid tid) {
    return OnWorker([&] { return Tasks().Complete(tid); });
  }
  bool Exists(Tid tid) { return static_cast<bool>(Tasks().GetTask(tid)); }
};

TEST_F(TaskHandles, AMissionStartsTheSubTasksThatCanStartAndCompletesWhenTheyAreDone) {
  LogIn({}, {}, {{"Catches", 5}});
  ASSERT_TRUE(Start(10));
  EXPECT_TRUE(Exists(11));
  EXPECT_FALSE(Exists(12));
  EXPECT_EQ(Tasks().GetTask(10)->GetStartTime()->Value(), Time::Now());
  // Catches stays at 5 throughout, so only the sub tasks change the answer: first 11 is still
  // open, then 12 has not been started, and at last both are over while 14 counts by its
  // deemed_completed mark.
  EXPECT_FALSE(Complete(10));
  ASSERT_TRUE(Complete(11) && Over(11));
  EXPECT_FALSE(Complete(10));  // 12 is neither over nor deemed done
  // The order matters: 12 has the limit 13, so 13 must be over before 12 can start.
  ASSERT_TRUE(Start(13) && Complete(13) && Over(13) && Start(12) && Complete(12) && Over(12));
  EXPECT_TRUE(Complete(10));
}

TEST_F(TaskHandles, ASubMissionWithLimitsIsStartedOnlyOnceTheyAreOver) {
  LogIn();
  ASSERT_TRUE(Start(26));
  EXPECT_FALSE(Exists(25));
  // Mission 27 lists the same sub task as 26 but starts after 13 is over, so 25 finds its limit
  // met.
  ASSERT_TRUE(Start(13) && Complete(13) && Over(13) && Start(27));
  EXPECT_TRUE(Exists(25));
}

TEST_F(TaskHandles, AMissionCompletesWithAnEmptySubTaskListAndNeverWithoutOne) {
  ASSERT_TRUE(Start(20) && Start(21) && Start(22));
  EXPECT_FALSE(Complete(20)) << "no info row";
  EXPECT_FALSE(Complete(21)) << "a row without a list";
  // An empty list leaves no sub task open, whereas a missing list is not taken for an empty one.
  EXPECT_TRUE(Complete(22));
}

TEST_F(TaskHandles, AnEncouragerStartsItsNextTasksOnlyPastItsUpperRange) {
  struct Case {
    Tid task;
    int64_t catches, carps;
    bool next;
  };
  // One counter past its own range is enough: 6 is above 5 in the first case and 11 above 10 in
  // the second, while 10 and 5 only reach their ranges. Task 32 has two ranges for one counter,
  // which is reported but still lets 31 start; without a row or without ranges 31 stays out,
  // however high the counters are.
  const Case cases[] = {{30, 10, 6, true}, {30, 11, 0, true},   {30, 10, 5, false},
                        {32, 1, 0, true},  {33, 99, 98, false}, {34, 99, 97, false}};
  for (const Case& each : cases) {
    // The trace differs for each case, such as 1006 for 10 and 6, and so names the one that
    // failed.
    SCOPED_TRACE(each.catches * 100 + each.carps);
    // The new login replaces the tasks, so a 31 started by an earlier case does not count for this
    // one.
    LogIn({}, {MakeTask(each.task, TaskState::CompleteInput)},
          {{"Catches", each.catches}, {"CarpCatches", each.carps}});
    ASSERT_TRUE(Over(each.task));
    EXPECT_EQ(Exists(31), each.next);
  }
  // Only the mismatch of task 32 is an error; the missing row of 33 and the empty list of 34 pass
  // silently.
  EXPECT_THAT(TakeErrors(), ElementsAre("任务32计数器数值上限表格格式不正确"));
}

TEST_F(TaskHandles, ABookTaskAddsItsPointsWhenItEnds) {
  LogIn({}, {MakeTask(40, TaskState::CompleteInput)});
  ASSERT_TRUE(Over(40));
  EXPECT_EQ(Counted("FishPoints"), 7);
}

TEST_F(TaskHandles, AnExpressTaskOfAnEarlierDayCannotEndAndGoesAtLogin) {
  LogIn({}, {}, {{"Stamina", 0}});
  ASSERT_TRUE(Start(50));
  const int64_t started = Tasks().GetTask(50)->GetStartTime()->Value();
  // Express tasks keep their start in milliseconds, unlike the mission above, whose start equals
  // Time::Now().
  EXPECT_EQ(started, Time::NowMillisecond());
  Ref<Task> yesterdays = MakeTask(50, TaskState::CompleteInput);
  // Time::DAY is in seconds, hence the factor of 1000 to take a whole day off a start in
  // milliseconds.
  yesterdays->SetStartTime(started - Time::DAY * 1000);
  Ref<Task> todays = MakeTask(50, TaskState::CompleteInput);
  todays->SetStartTime(started);
  LogIn({}, {todays});
  EXPECT_TRUE(Over(50));
  LogIn({}, {yesterdays});
  EXPECT_FALSE(Exists(50));
  // The login has already dropped the old task, so it is put back into the map by hand to reach
  // the check that Over makes itself. Its state is the same as that of today's task, which Over
  // accepted; only the day differs.
  CommitOnWorker([&] { Tasks().GetTaskMap()->SetItem(50, List<Task>::New(std::vector<Ref<Task>>{yesterdays})); });
  EXPECT_FALSE(Over(50));
}

TEST_F(TaskHandles, AnExpressTaskKeepsTheStaminaSpentWhenItStarts) {
  LogIn({}, {}, {{"Stamina", 35}});
  ASSERT_TRUE(Start(50));
  const Ref<Int64> spent =
      Cast<Int64>(Tasks().GetTask(50)->GetExtra(TaskPropertyCode::EXPRESS_DAILY_START_COST_STAMINA));
  ASSERT_TRUE(spent);
  // The extra holds the counter's value at the moment of the start, here the 35 from the login.
  EXPECT_EQ(spent->Value(), 35);
}

TEST_F(TaskHandles, APlantingEventPutsItsBuffsOnItsField) {
  const Ref<Entity> field = AddEntity("Subject");
  const int64_t now = Time::NowMillisecond();
  CommitOnWorker([&] {
    field->BuffList()->AddItem(Buff::New(901, now - 5000, 1000));  // not looked at: only the last one counts
    field->BuffList()->AddItem(Buff::New(902, now - 1000, 1000));
    field->BuffList()->AddItem(Buff::New(901, now - 1000, 120'000));  // covers the new span
  });
  // Each buff as its tid, its start relative to now and its life in milliseconds; a buff that a
  // task has just put on starts at 0.
  const auto buffs = [&] {
    std::vector<std::array<int64_t, 3>> all;
    for (const Ref<Buff>& buff : field->BuffList()) {
      all.push_back({buff->Tid()->Value(), buff->StartTime()->Value() - now, buff->Life()->Value()});
    }
    return all;
  };
  const auto extras = TaskExtraMap::New();
  // This extra ties the task to the field by its uid; a planting task without it cannot start, as
  // 61 shows below.
  extras->SetItem(Task::EXTRA_COUNTER_DYNAMIC_ID, Int64::New(field->Uid()));
  ASSERT_TRUE(OnWorker([&] { return Tasks().Start(60, extras); }));
  using B = std::array<int64_t, 3>;
  // The last 901 runs until now + 119'000, past the new span's end at now + 60'000, so no other is
  // added. The last 902 ends just at now, so a new one is put on, with a life of 60 seconds from
  // death=60.
  EXPECT_THAT(buffs(), ElementsAre(B{901, -5000, 1000}, B{901, -1000, 120'000}, B{902, 0, 60'000}));
  Tasks().GetTask(60)->SetState(TaskState::CompleteInput);
  ASSERT_TRUE(Over(60));
  // With clear_buff_in_complete the end removes both copies of 901 as well as 902. The complete
  // buff 903 gets the largest 32-bit life, which stands for no end.
  EXPECT_THAT(buffs(), ElementsAre(B{903, 0, 2'147'483'647}));

  EXPECT_FALSE(Start(61));  // bound to nothing
  extras->SetItem(Task::EXTRA_COUNTER_DYNAMIC_ID, Int64::New(field->Uid()));
  ASSERT_TRUE(OnWorker([&] { return Tasks().Start(62, extras); }));
  // Task 62 has no death, so its running buff gets the endless life too.
  EXPECT_THAT(buffs(), ElementsAre(B{903, 0, 2'147'483'647}, B{901, 0, 2'147'483'647}));
  // Without clear_buff_in_complete its end keeps the running buff.
  Tasks().GetTask(62)->SetState(TaskState::CompleteInput);
  ASSERT_TRUE(Over(62));
  // The 903 left by task 60 never ends, so the end of 62 adds no second one.
  EXPECT_THAT(buffs(), ElementsAre(B{903, 0, 2'147'483'647}, B{901, 0, 2'147'483'647}));

  // One that never ends stays, even when it starts later than the new one.
  CommitOnWorker([&] {
    field->BuffList()->Clear();
    field->BuffList()->AddItem(Buff::New(901, now + 5000, 2'147'483'646));
  });
  ASSERT_TRUE(OnWorker([&] { return Tasks().Start(61, extras); }));
  // The start of 5000 and the life one below the largest show that this is the old buff; one put
  // on by task 61 would read 0 and 2'147'483'647.
  EXPECT_THAT(buffs(), ElementsAre(B{901, 5000, 2'147'483'646}));
}

TEST_F(TaskHandles, APlantingEventWhoseFieldIsGoneCannotEnd) {
  const Ref<Entity> field = AddEntity("Subject");
  const auto extras = TaskExtraMap::New();
  extras->SetItem(Task::EXTRA_COUNTER_DYNAMIC_ID, Int64::New(field->Uid()));
  ASSERT_TRUE(OnWorker([&] { return Tasks().Start(62, extras); }));
  Tasks().GetTask(62)->SetState(TaskState::CompleteInput);
  OnWorker([&] { Manager().RemoveEntity(field->Uid()); });
  EXPECT_FALSE(Over(62));
  // A refused end leaves the state as it was.
  EXPECT_EQ(Tasks().GetTask(62)->GetState(), TaskState::CompleteInput);
}

}  // namespace
}  // namespace rules
