/*
 * Asks the main mission's task state assertion about tasks and a character, and pins down which
 * handle decides that a task is complete. The fixture logs in tasks whose goals are reached while
 * only one of two completion handles watches them, so an answer shows which handle gave it. The
 * tests build a provider from a character, a task or list of tasks and a state, then read its
 * Boolean. They also cover lookups set on the plain decorator and the event that makes a provider
 * compute again.
 */
#include "binding/decorator/assert_task_state.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "project/common.h"
#include "rules/task/task_handle_auto_complete_for_main_mission.h"
#include "support/binding/binding_test.h"
#include "support/rules/game_logic_test.h"

namespace project {
namespace {

using Asked = binding::DDAssertTaskState::TaskState;
using MainMission = TaskHandleAutoCompleteForMainMission;

/// Task 1 counts 3 catches; 3 waits for a talk with character 4 (talk 70 leads to 72, which ends it); 5 is a condition
/// task of 3 catches. Only the main mission's handle watches them, so the framework's finds none of them complete.
class MainMissionTaskState : public GameLogicTest {
 protected:
  std::string BaseContent() const override {
    return GameLogicTest::BaseContent().append(R"(
table CounterTable
  TalkedTo = 7300  type=CounterTypeCode.COMPLETE_NPC_TALK link=["72"]
table TaskTable
  1  counter=[Catches] counter_value=[3]
  3  counter=[TalkedTo] counter_value=[1] counter_type=TaskCounterRelationCode.ANY
  5  type=TaskTypeCode.CONDITION counter=[Catches] counter_value=[3]
table TaskConnectedTalkTable
  3  task_status=[1] sprite=[4] start_talk=[70]
table NpcTalkTable
  70  sprite=4 next=[72]
  72  sprite=4
table NpcTalkInitiativeTable
  70
  72  task=[3]
    )");
  }
  void SetUp() override {
    GameLogicTest::SetUp();
    // With the framework's handle gone, its IsComplete answers false even for tasks whose counters
    // are reached. If it stayed, both handles could agree and the rows below could not tell them
    // apart.
    Tasks().RemoveTaskHandle<TaskHandleAutoComplete>();
    // Three catches meet the goal of 1 and 5, but only 1 and 3 get an instance.
    LogIn({}, {MakeTask(1), MakeTask(3)}, {{"Catches", 3}});
    Step(2);
  }
  Ptr<DataProvider> Ask(Ref<Int64> sprite, Ref<Object> source, Asked state) {
    return AddBound("DDAssertTaskStateForMainMission",
                    {{"spriteDataProvider", Given(sprite)}, {"dataProvider", Given(source)}, {"taskState", state}});
  }
};

TEST_F(MainMissionTaskState, ATaskThatTheCharactersTalkEndsIsJudgedByTheMainMissionsHandle) {
  ASSERT_TRUE(MainMission::IsComplete(1) && MainMission::IsComplete(3));
  ASSERT_FALSE(TaskHandleAutoComplete::IsComplete(1) || TaskHandleAutoComplete::IsComplete(3));
  const auto tids = [](std::vector<int64_t> each) { return List<Int64>::New(each); };
  struct Case {
    Tid sprite;
    Ref<Object> source;
    Asked state;
    bool shown;
    const char* why;
  };
  // Each row gets a fresh provider, so none depends on an earlier one. In the list {3, 1}, 3
  // passes through its talk with 4 and 1 does not, so the whole is false; an empty list has no
  // task that could fail the check and gives true.
  const Case cases[] = {
      {4, Int64::New(3), Asked::CompleteAndInputEnough, true, "its talk with 4 ends it"},
      {5, Int64::New(3), Asked::CompleteAndInputEnough, false, "no talk with 5 ends it: the framework's handle"},
      {4, Int64::New(1), Asked::CompleteAndInputEnough, false, "no talk ends 1: the framework's handle"},
      {4, tids({3, 1}), Asked::CompleteAndInputEnough, false, "every task of a list"},
      {4, Int64::New(3), Asked::Complete, false, "the instance itself is still running"},
      {4, Int64::New(3), Asked::Running, true, ""},
      {4, Int64::New(9), Asked::Running, false, "never started"},
      {4, Int64::New(9), Asked::Over, false, "never started"},
      {4, tids({}), Asked::Failure, true, "an empty list"},
      {4, Int64::New(5), Asked::RunningOrComplete, true, "a condition task"},
      {4, Int64::New(5), Asked::Failure, false, "a condition task"},
  };
  for (const Case& each : cases) {
    EXPECT_EQ(Shown<Boolean>(Ask(Int64::New(each.sprite), each.source, each.state)), each.shown)
        << static_cast<int>(each.state) << " with " << each.sprite << ": " << each.why;
  }
}

// While another player's ship is shown, the plain decorator's lookups are replaced; this one keeps its own handles and
// the local task states, or a task that the talk ends would read as the framework's handle has it.
TEST_F(MainMissionTaskState, TheReplacedLookupsOfThePlainDecoratorDoNotApply) {
  using Plain = binding::DDAssertTaskState;
  // These answers contradict the real states: 1 is running, yet the state lookup says Failure, so
  // a provider that used it would fail the Running check below and pass the Failure one.
  Plain::IsComplete1Callback = Callback<bool(Ptr<Component>, Tid)>([](Ptr<Component>, Tid) { return true; });
  Plain::IsComplete2Callback = Callback<bool(Ptr<Component>, Tid, Uid)>([](Ptr<Component>, Tid, Uid) { return false; });
  Plain::GetTaskStateCallback = Callback<int64_t(Ptr<Component>, Tid, Uid)>(
      [](Ptr<Component>, Tid, Uid) { return static_cast<int64_t>(TaskState::Failure); });
  // The callbacks are static and would carry over into later tests of the same process.
  ScopeExit unhook([] {
    Plain::IsComplete1Callback = nullptr;
    Plain::IsComplete2Callback = nullptr;
    Plain::GetTaskStateCallback = nullptr;
  });
  EXPECT_TRUE(Shown<Boolean>(Ask(Int64::New(4), Int64::New(3), Asked::CompleteAndInputEnough)));
  EXPECT_TRUE(Shown<Boolean>(Ask(Int64::New(4), Int64::New(1), Asked::Running)));
  EXPECT_FALSE(Shown<Boolean>(Ask(Int64::New(4), Int64::New(1), Asked::Failure)));
  EXPECT_TRUE(Shown<Boolean>(Ask(Int64::New(4), Int64::New(5), Asked::Running)))
      << "a condition task that no handle finds met";
}

TEST_F(MainMissionTaskState, ReadsTheCharacterAtEachComputationWithoutWatchingIt) {
  const Ref<Int64> sprite = Int64::New(5);
  const Ptr<DataProvider> done = Ask(sprite, Int64::New(3), Asked::CompleteAndInputEnough);
  ASSERT_FALSE(Shown<Boolean>(done));
  // The number changes inside the object the provider already holds. Character 4 would make the
  // answer true, but nothing has prompted a new computation yet.
  sprite->SetValue(4);
  Step(2);
  EXPECT_FALSE(Shown<Boolean>(done));

  // Both states are Start, so the event reports no real change; raising it is enough to make the
  // provider compute again, provided that the task is the one asked about.
  MainMission::TaskStateChangeEvent.Raise(Tasks().GetTask(1), TaskState::Start, TaskState::Start);
  EXPECT_FALSE(Shown<Boolean>(done)) << "another task's change";
  MainMission::TaskStateChangeEvent.Raise(Tasks().GetTask(3), TaskState::Start, TaskState::Start);
  EXPECT_TRUE(Shown<Boolean>(done));
}

}  // namespace
}  // namespace project
