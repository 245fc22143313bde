/*
 * Tests the steps that steer other steps: flows run from within a flow, loops, and the queue of
 * tasks. The fixture for nested flows has three tools, which a list of uids selects. The loop
 * tests run on the plain fixture and use DURABILITY to count passes. A Script step runs the test's
 * own function, which sets the start and length of the run, since loops by duration and the
 * completion time of a task are worked out from them. A task goes from the queue to the current
 * task and then to the completed ones, whose tasks, times and buffs stand in three parallel lists.
 */
#include "orvanta/time/time.h"
#include "support/tarnwick/logic_test.h"

namespace tarnwick {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using Unit = ComputeUnitCode;
using Props = DynamicPropertyCode;
using Numbers = std::vector<int64_t>;

class NestedFlows : public LogicTest {
 protected:
  void SetUp() override {
    StartLogic();
    Install(R"(
      entity Tool = 10  count=4
        flow Create = 11
          UPGRADE
        flow Wear = 12
          DURABILITY_REDUCE VALUE=1
        flow Rest = 13
          Wait static.1=1000
        flow Hand = 14
          OWNERSHIP_TRANSFER_FOR_MEMORY
    )");
    // The tools get uids 1, 2 and 3. The second has nothing left to wear, so Tool.Wear fails in
    // the middle of a list and shows what happens to the tools before and after it.
    for (int durability : {5, 0, 5}) tools.push_back(AddEntity("Tool", {{Props::DURABILITY, durability}}));
    // Uid 99 belongs to nobody and the subject is no tool. Steps that run a tool's flow pass over
    // both, so 1, 2 and 3 are the uids that count.
    Give({Numbers{1, 99, Subject()->Uid(), 2, 3}});
  }

  Numbers Durabilities() const {
    Numbers left;
    for (const Ref<Entity>& tool : tools) left.push_back(Get<Int64>(tool, Props::DURABILITY));
    return left;
  }

  std::vector<Ref<Entity>> tools;
};

TEST_F(NestedFlows, TheThreeAnswersToAFailure) {
  // Tool 1 is worn down before tool 2 fails, but the outer flow fails as a whole and tool 1 has
  // its 5 back. The error names the inner flow, not the outer one.
  EXPECT_FALSE(RunSteps("EXECUTE_FLOW ID=Tool.Wear UID_LIST=given.1"));
  EXPECT_EQ(ErrorId(), Unit::ErrorCode::DURABILITY_REDUCE_ENTITY_DURABILITY_DEFICIENCY);
  EXPECT_EQ(error->flowId, Id("Tool.Wear"));
  EXPECT_THAT(Durabilities(), ElementsAre(5, 0, 5));

  // This variant keeps what was done before the failure, 5 to 4 for tool 1, and does not go on to
  // tool 3. The outer flow succeeds without an error but ends at this step.
  EXPECT_TRUE(RunSteps("EXECUTE_FLOW_FOR_BREAK_AFTER_FAIL ID=Tool.Wear UID_LIST=given.1"));
  EXPECT_FALSE(reached || error);
  EXPECT_THAT(Durabilities(), ElementsAre(4, 0, 5));

  // Here a failure costs tool 2 its own turn and nothing more: 4, 0, 5 becomes 3, 0, 4.
  EXPECT_TRUE(RunSteps("EXECUTE_FLOW_FOR_SUCCESS_AFTER_FAIL ID=Tool.Wear UID_LIST=given.1"));
  EXPECT_EQ(Output<Uid>(Unit::EXECUTE_FLOW_FOR_SUCCESS_AFTER_FAIL), 0);
  EXPECT_FALSE(error);
  EXPECT_THAT(Durabilities(), ElementsAre(3, 0, 4));
}

TEST_F(NestedFlows, CreatingGivesTheNewUid) {
  // Ids and values are paired by position. DURABILITY gets the 7, while INTEGER has no value at
  // its place and is not set; the other entry in the dump is the level that UPGRADE raised to 1.
  Give({Numbers{Props::DURABILITY, Props::INTEGER}, Numbers{7}});
  ASSERT_TRUE(
      RunSteps("EXECUTE_FLOW_FOR_CREATE_ENTITY ID=Tool.Create DYNAMIC_PROPERTY_IDS=given.1 "
               "DYNAMIC_PROPERTIES=given.2"));
  const Ref<Entity> made = Manager().GetEntity(Output<Uid>(Unit::EXECUTE_FLOW_FOR_CREATE_ENTITY));
  EXPECT_EQ(Dump(made->DynamicPropertyMap()), "{65792: 7, 65600: 1}");

  // Three tools and the new one reach the limit of 4. Removing one frees its place but not its
  // uid: the next tool gets the number after the last one, and the refused attempt in between took
  // none.
  EXPECT_FALSE(RunSteps("EXECUTE_FLOW ID=Tool.Create"));
  EXPECT_EQ(ErrorId(), Unit::ErrorCode::UPGRADE_ENTITY_COUNT_LIMIT);
  OnWorker([&] { Manager().RemoveEntity(1); });
  ASSERT_TRUE(RunAgain());
  EXPECT_EQ(Output<Uid>(Unit::EXECUTE_FLOW), made->Uid() + 1);
}

TEST_F(NestedFlows, AStepHandsValuesToTheFlowThatItRuns) {
  Give({Numbers{1}, Subject()->Uid()});
  // Tool.Hand itself names no OWNER. A parameter with a unit's name in front is passed on to that
  // unit in the inner flow.
  EXPECT_TRUE(RunSteps("EXECUTE_FLOW ID=Tool.Hand UID_LIST=given.1 OWNERSHIP_TRANSFER_FOR_MEMORY.OWNER=given.2"));
  EXPECT_EQ(tools[0]->Owner()->Value(), Subject()->Uid());
}

TEST_F(NestedFlows, InterruptForgetsASuspendedFlow) {
  ASSERT_TRUE(Run(tools[0], "Tool.Rest"));
  // Without a list of uids the step leaves the tool's suspended run alone. Only when the list
  // includes the tool is its run forgotten.
  EXPECT_TRUE(RunSteps("INTERRUPT_FLOW ID=Tool.Rest"));
  EXPECT_EQ(tools[0]->FlowRunningMap()->Count(), 1);
  EXPECT_TRUE(RunSteps("INTERRUPT_FLOW ID=Tool.Rest UID_LIST=given.1"));
  EXPECT_EQ(tools[0]->FlowRunningMap()->Count(), 0);

  EXPECT_FALSE(RunSteps("INTERRUPT_FLOW ID=777"));
  EXPECT_THAT(log.Warnings(), ElementsAre(HasSubstr("CUInterruptFlow lacks EntityFlowTable row [777]")));
}

TEST_F(LogicTest, LoopsRunTheirBodySoOften) {
  Give({3, false});
  // ANY reads the property that the step names with on=, here DURABILITY, which is the number of
  // the pass. The script succeeds in pass 2 alone, so a step under "if Script" runs once. The time
  // for the loop is set in the first pass only, because setting it again would refill it and the
  // loop by duration would not end.
  script = [](ComputeUnitParam& param) {
    const bool isFirstPass = param.GetDynamicProperty<Int64>(Props::ANY)->Value() == 1;
    if (isFirstPass) param.flowRunning->LoopDuration()->SetValue(1000);
    param.flowRunning->Duration()->SetValue(300);
    return ComputeUnit::SucceedIf(param.GetDynamicProperty<Int64>(Props::ANY)->Value() == 2);
  };
  // Extra times are added once, in pass 2: 3 + 2 = 5 and 3 + 3 = 6. By duration each pass takes
  // 300 from 1000, leaving 700, 400 and 100, and the fourth uses up the rest. A loop by times
  // without a number, or by a state that is false, ends after the first pass.
  const std::pair<std::string, int> cases[] = {
      {"LOOP_BY_TIMES TIMES=3", 3},
      {"LOOP_BY_TIMES TIMES=1", 1},
      {"LOOP_BY_TIMES", 1},
      {"LOOP_BY_TIMES_FOR_MEMORY TIMES=given.1", 3},
      {"if Script on=DURABILITY\n  LOOP_BY_TIMES_ADD TIMES=2\nLOOP_BY_TIMES TIMES=3", 5},
      {"if Script on=DURABILITY\n  LOOP_BY_TIMES_ADD_FOR_MEMORY TIMES=given.1\nLOOP_BY_TIMES TIMES=3", 6},
      {"if Script on=DURABILITY\n  NOW_TIME\nLOOP_BY_DURATION", 4},
      {"if Script on=DURABILITY\n  LOOP_INTERRUPT\nLOOP_BY_WHILE", 2},
      {"if not Script on=DURABILITY\n  LOOP_BY_WHILE", 2},
      {"LOOP_BY_STATE VALUE=given.2", 1},
  };
  for (const auto& [end, passes] : cases) {
    // The counter is set to 0 before LOOP_START, which is where each further pass begins. Inside
    // the loop it would be reset in every pass.
    EXPECT_TRUE(RunSteps("DURABILITY_INITIALIZE VALUE=0\nLOOP_START\nDURABILITY_INCREASE VALUE=1\n" + end)) << end;
    EXPECT_EQ(Get<Int64>(Props::DURABILITY), passes) << end;
  }

  // A millisecond left is time left: a pass that takes no time leaves it to the next.
  script = [](ComputeUnitParam& param) {
    const int64_t pass = param.GetDynamicProperty<Int64>(Props::ANY)->Value();
    // 301 - 300 leaves 1, the second pass takes nothing from it, and the third uses it up: three
    // passes.
    if (pass == 1) param.flowRunning->LoopDuration()->SetValue(301);
    param.flowRunning->Duration()->SetValue(pass == 2 ? 0 : 300);
    return ComputeUnit::Success;
  };
  EXPECT_TRUE(
      RunSteps("DURABILITY_INITIALIZE VALUE=0\nLOOP_START\nDURABILITY_INCREASE VALUE=1\nScript on=DURABILITY\n"
               "LOOP_BY_DURATION"));
  EXPECT_EQ(Get<Int64>(Props::DURABILITY), 3);

  // Passes that use up the time to the millisecond leave none for one more.
  script = [](ComputeUnitParam& param) {
    // Three passes of 300 bring 900 down to exactly 0. A fourth pass would mean that 0 still
    // counted as time left.
    if (param.GetDynamicProperty<Int64>(Props::ANY)->Value() == 1) param.flowRunning->LoopDuration()->SetValue(900);
    param.flowRunning->Duration()->SetValue(300);
    return ComputeUnit::Success;
  };
  EXPECT_TRUE(
      RunSteps("DURABILITY_INITIALIZE VALUE=0\nLOOP_START\nDURABILITY_INCREASE VALUE=1\nScript on=DURABILITY\n"
               "LOOP_BY_DURATION"));
  EXPECT_EQ(Get<Int64>(Props::DURABILITY), 3);
}

TEST_F(LogicTest, TheTimeIsTheRunsOwn) {
  Clock::AdvanceMilliseconds(1234);
  EXPECT_TRUE(RunSteps("NOW_TIME"));
  EXPECT_EQ(Output<int64_t>(Unit::NOW_TIME), Time::NowMillisecond());
}

TEST_F(LogicTest, AnEmptyQueueLoopsNoMore) {
  Set(Props::DURABILITY, 0);
  Set(Props::QUEUE_ALL_TASK, Numbers{});
  // The queue is looked at after the body, so the body runs once even with nothing queued.
  EXPECT_TRUE(RunSteps("LOOP_START\nDURABILITY_INCREASE VALUE=1\nLOOP_BY_QUEUE"));
  EXPECT_EQ(Get<Int64>(Props::DURABILITY), 1);
}

TEST_F(LogicTest, ALoopOutlastsASuspensionAndStartsAtTheTopWithoutAStart) {
  Set(Props::DURABILITY, 0);
  // With no LOOP_START the loop goes back to the first step. Each pass counts up and then
  // suspends, so a resumed run finishes its wait, reaches the loop and suspends again in the next
  // pass; the number of passes done has to survive that. The third resumption finds 3 of 3 done
  // and ends.
  EXPECT_TRUE(RunSteps("DURABILITY_INCREASE VALUE=1\nWait static.1=10\nLOOP_BY_TIMES TIMES=3"));
  for (int pass = 1; pass <= 3; ++pass) {
    EXPECT_TRUE(Suspended());
    EXPECT_EQ(Get<Int64>(Props::DURABILITY), pass);
    Clock::AdvanceMilliseconds(10);
    EXPECT_TRUE(RunAgain());
  }
  EXPECT_FALSE(Suspended());
}

TEST_F(LogicTest, TasksGoThroughTheQueue) {
  buffs->kinds = {
      {1, {BuffTypeCode::TIME_PASS, 100}}, {2, {BuffTypeCode::RESOURCE_OUTPUT}}, {3, {BuffTypeCode::RESOURCE_OUTPUT}}};
  script = [](ComputeUnitParam& param) {
    param.flowRunning->StartTime()->SetValue(1000);
    param.flowRunning->Duration()->SetValue(600);
    // The wait of 600 from 1000 would end at 1600, but the TIME_PASS buff of 100 doubles the
    // speed, so it ends at 1300. Of the two output buffs, the one that lasts until 1300 still
    // counts at that moment and is kept, and the one that ends at 1299 is not. The TIME_PASS buff
    // is not stored with the task.
    param.buffMap[param.entity->Uid()] = {Buff::New(1, 0, 9000), Buff::New(2, 0, 1300), Buff::New(3, 0, 1299)};
    return ComputeUnit::Success;
  };
  Set(Props::QUEUE_ALL_TASK, Numbers{7, 8});
  EXPECT_TRUE(RunSteps(R"(
    LOOP_BY_QUEUE_EXTRACT_TO_CURRENT_TASK
    Script
    LOOP_BY_QUEUE_EXTRACT_TO_COMPLETED_TASK
    LOOP_BY_QUEUE
  )"));
  EXPECT_EQ(Dump(Property(Props::QUEUE_COMPLETED_TASK)), "[7, 8]");
  // The script gives both tasks the same start, so their completion times are equal.
  EXPECT_EQ(Dump(Property(Props::QUEUE_COMPLETED_TASK_TIME)), "[1300, 1300]");
  EXPECT_EQ(Dump(Property(Props::QUEUE_COMPLETED_TASK_BUFF)), "[[(2, 0, 1300)], [(2, 0, 1300)]]");
  EXPECT_FALSE(Property(Props::QUEUE_CURRENT_TASK));

  EXPECT_TRUE(RunAgain());
  EXPECT_FALSE(reached) << "an empty queue ends the flow";
  // A current task that has not been dealt with makes the extraction fail, even though the queue
  // is empty.
  Set(Props::QUEUE_CURRENT_TASK, 9);
  EXPECT_FALSE(RunAgain());
  // Once the current task is removed, the loop by current task finds none and ends. A second
  // removal is an error.
  EXPECT_TRUE(RunSteps("LOOP_BY_QUEUE_REMOVE_CURRENT_TASK\nLOOP_BY_CURRENT_TASK"));
  EXPECT_FALSE(RunAgain());
  EXPECT_EQ(ErrorId(), Unit::ErrorCode::LOOP_BY_QUEUE_REMOVE_CURRENT_TASK_CURRENT_TASK_NOT_EXIST);
}

// A run that lacks its start or its length has no time of its own to finish at.
TEST_F(LogicTest, ATaskWithoutAWholeWaitIsCompletedNow) {
  for (const auto [start, duration] : {std::pair(1000, 0), std::pair(0, 600)}) {
    script = [start, duration](ComputeUnitParam& param) {
      param.flowRunning->StartTime()->SetValue(start);
      param.flowRunning->Duration()->SetValue(duration);
      return ComputeUnit::Success;
    };
    Set(Props::QUEUE_CURRENT_TASK, 7);
    ASSERT_TRUE(RunSteps("Script\nLOOP_BY_QUEUE_EXTRACT_TO_COMPLETED_TASK"));
  }
  // The list of times is not cleared between the two rounds, so it holds one entry from each, both
  // at the present time of the clock.
  EXPECT_EQ(Dump(Property(Props::QUEUE_COMPLETED_TASK_TIME)), Format("[{0}, {0}]", kStartTime));
}

TEST_F(LogicTest, ACompletedTaskKeepsItsBuffsWhenTheEntityGetsOthers) {
  buffs->kinds = {{1, {.type = BuffTypeCode::RESOURCE_OUTPUT, .life = 9000}}};
  Set(Props::QUEUE_CURRENT_TASK, 7);
  ASSERT_TRUE(RunSteps(R"(
    BUFF_ADD_BY_TID ID=1
    BUFF_EXTRACT_BY_TID ID=1 LEVEL=1
    Wait static.1=10
    LOOP_BY_QUEUE_EXTRACT_TO_COMPLETED_TASK
  )"));
  Clock::AdvanceMilliseconds(10);
  ASSERT_TRUE(RunAgain());

  // As a reply does, which writes into the records that the list has.
  OnWorker([&] { Subject()->BuffList()->SetItem(0, Buff::New(2, 5, 5)); });
  // The completed task needs its own copy of the buff. If it shared the record, overwriting the
  // entity's entry would show up here too.
  EXPECT_EQ(Dump(Property(Props::QUEUE_COMPLETED_TASK_BUFF)), Format("[[(1, {0}, 9000)]]", kStartTime));
}

}  // namespace
}  // namespace tarnwick
