/*
 * Runs SellTaskLineManager over five small task lines and checks which tasks it puts in slots,
 * starts, reports and queues. The tests keep the server's view of the tasks in m_States: Hold
 * edits it, LogIn sends it to the task manager, and End does both before calling the manager's
 * handler itself. Enable creates the manager, so states that it must see from the start have to be
 * held and logged in before that call. Outcomes are read back from the list in the global
 * variable, from the manager's queue and monitor map, and from the recorded analytics.
 */
#include "project/ui/widgets/sell_task_line_manager.h"
#include "project/common.h"

#include "orvanta/task/task_manager.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/base/global_variable.h"
#include "support/rules/game_tasks.h"
#include "support/rules/recorded_analytics.h"

namespace project {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Tids = std::vector<Tid>;
// Ties the two sides together: SetUp declares the list under this number, Enable hands it to the
// manager, and Lines() reads it back.
constexpr int64_t kVariable = 7001;
constexpr auto kStart = TaskState::Start, kOver = TaskState::Over;

/// Line 1: four tasks in two slots. Line 2: one task and its final one. Line 3 waits on condition task 90. Line 4,
/// which waits on task 91, has more slots than tasks before its final one. Line 5, which waits on task 92, begins with
/// the lowest task number.
constexpr std::string_view kLines = R"(
table TaskTable  type=TaskTypeCode.MAIN counter=[CarpCatches] counter_value=[2]
  1
  11
  12
  13
  14
  21
  22
  31
  32
  41
  42
  52
  53
  90
  91
  92
table SellTasklineTable
  1  tasks=[11, 12, 13, 14] task_count=2
  2  tasks=[21, 22] task_count=1
  3  tasks=[31, 32] task_count=1 conditions=[90]
  4  tasks=[41, 42] task_count=2 conditions=[91]
  5  tasks=[1, 52, 53] task_count=2 conditions=[92]
table SellChallengeTable
  11  taskline=1
  12  taskline=1
  13  taskline=1
  14  taskline=1
  21  taskline=2
  22  taskline=2
  31  taskline=3
  32  taskline=3
  41  taskline=4
  42  taskline=4
  1  taskline=5
  52  taskline=5
  53  taskline=5
)";

class SellTaskLines : public orvanta::RuntimeTest {
 protected:
  void SetUp() override {
    InstallGameContent(std::string(kTaskContent) + std::string(kLines));
    InstallGameTasks();
    Start<TransactionManager, ResourceManager, TaskCounterManager, TaskManager>();
    // m_States is still empty here, so this logs in with no tasks held.
    LogIn();
    // Has to come before Enable: the manager finds its list through variableId, and one test adds
    // a record to the list before there is a manager.
    GlobalVariable::Declare(kVariable, List<DSSellTaskline>::New());
  }

  // The object is inactive while the component is added, so variableId is set before the component
  // is first enabled.
  Ptr<SellTaskLineManager> Enable() {
    const Ptr<SceneObject> object = SceneObject::Create("Lines");
    object->SetActive(false);
    manager = object->AddComponent<SellTaskLineManager>();
    manager->variableId = kVariable;
    object->SetActive(true);
    Settle();
    return manager;
  }
  /// The tasks as the server has them; the rest are not held.
  void LogIn() {
    std::vector<Ref<Task>> tasks;
    // Sends the whole of m_States each time, not just what changed since the last login.
    for (const auto& [tid, state] : m_States) tasks.push_back(MakeTask(tid, state));
    OnWorker([&] { LogInTasks(tasks); });
  }
  /// The task ends, and the manager hears of it.
  void End(Tid tid) {
    // The new state goes in first, so that GetTask below returns the task as already over. The old
    // state passed on is Start, whatever m_States held before.
    m_States[tid] = kOver;
    LogIn();
    manager->OnTaskStateChange(TaskManager::Instance()->GetTask(tid), kStart, kOver);
    Settle();
  }
  // Takes effect with the next LogIn or End; until then the task manager knows nothing of it.
  void Hold(Tid tid, TaskState state) { m_States[tid] = state; }
  /// Slot by slot, for each record.
  static std::vector<Tids> Lines() {
    std::vector<Tids> lines;
    for (const Ref<DSSellTaskline>& record : *Cast<List<DSSellTaskline>>(GlobalVariable::GetVariable(kVariable))) {
      Tids slots{record->Members().Id->Value()};
      for (const auto& [slot, task] : *record->Members().Tasks) slots.push_back(task->Value());
      lines.push_back(slots);
    }
    return lines;
  }
  static bool Running(Tid tid) { return TaskManager::Instance()->IsRunning(tid); }
  // Taking the events also removes them, so a call returns what was sent since the one before.
  std::vector<std::string> Reports() {
    Settle();
    return analytics->Take();
  }

  Ptr<SellTaskLineManager> manager;
  const std::shared_ptr<RecordedAnalytics> analytics = RecordedAnalytics::Start();

 private:
  // Nothing is ever removed from it, so a task that has ended stays ended in later logins.
  OrderedMap<Tid, TaskState> m_States;
};

TEST_F(SellTaskLines, SlotsTakeTheNextTasksAndTheFinalOneWaitsForTheOthers) {
  Enable();
  EXPECT_THAT(Lines(), ElementsAre(Tids{1, 11, 12}));
  EXPECT_TRUE(Running(11) && Running(12));
  EXPECT_THAT(manager->WaitingSellTaskLineQueue(), ElementsAre(2)) << "one line at a time";
  EXPECT_TRUE(manager->TaskMonitorMap().Contains(90));

  // A login carries just what m_States holds, so 12 has to be in it for End(11) to send 12 as
  // still running.
  Hold(11, kStart), Hold(12, kStart);
  End(11);
  EXPECT_THAT(Lines(), ElementsAre(Tids{1, 13, 12})) << "the freed slot takes the next task";
  EXPECT_TRUE(Running(13));
  EXPECT_THAT(Reports(), ElementsAre(R"(fizzer_challenge {"challenge_type":1,"challenge_soda":3,"soda_num":2})"));

  Hold(13, kStart);
  End(13);
  EXPECT_THAT(Lines(), ElementsAre(Tids{1, 13, 12})) << "the task that ran in a freed slot still moves the line";
  EXPECT_THAT(Reports(), ElementsAre(testing::HasSubstr(R"("challenge_type":1)")));
  EXPECT_FALSE(Running(14)) << "the final task waits for slot 1";

  End(12);
  EXPECT_THAT(Lines(), ElementsAre(Tids{1, 14, 12}));
  EXPECT_TRUE(Running(14));
  // Drops the report for 12, so that the next check sees the one for 14 alone.
  Reports();

  Hold(14, kStart);
  End(14);
  EXPECT_THAT(Reports(), ElementsAre(testing::HasSubstr(R"("challenge_type":2)")));
  EXPECT_THAT(Lines(), ElementsAre(Tids{2, 21})) << "the finished line makes room for the next";
  EXPECT_TRUE(Running(21));
}

TEST_F(SellTaskLines, EnablingAgainQueuesEachWaitingLineOnce) {
  Enable();
  manager->Owner()->SetActive(false);
  EXPECT_THAT(manager->WaitingSellTaskLineQueue(), IsEmpty());
  manager->Owner()->SetActive(true);
  Settle();
  EXPECT_THAT(manager->WaitingSellTaskLineQueue(), ElementsAre(2));
  EXPECT_THAT(Lines(), ElementsAre(Tids{1, 11, 12}));
}

// Task 1 is a task like any other: the slot that holds it keeps the final task waiting.
TEST_F(SellTaskLines, TheFinalTaskWaitsForASlotHoldingTheLowestTaskNumber) {
  Hold(11, kOver), Hold(21, kOver), Hold(92, kOver);
  LogIn();
  Enable();
  ASSERT_THAT(Lines(), ElementsAre(Tids{5, 1, 52}));
  Hold(1, kStart), Hold(52, kStart);
  // Slot 1 is free now, but 53 is the final task and 1 still runs in slot 0.
  End(52);
  EXPECT_THAT(Lines(), ElementsAre(Tids{5, 1, 52}));
  EXPECT_FALSE(Running(53));
  End(1);
  EXPECT_THAT(Lines(), ElementsAre(Tids{5, 53, 52}));
  EXPECT_TRUE(Running(53));
}

TEST_F(SellTaskLines, AFinalTaskPlacedOnEnablingEndsItsLine) {
  const Ref<DSSellTaskline> record = SellTaskLineManager::InitSellTaskLine(1, false);
  record->Members().Tasks->SetItem(0, Int64::New(13));
  record->Members().Tasks->SetItem(1, Int64::New(12));
  Cast<List<DSSellTaskline>>(GlobalVariable::GetVariable(kVariable))->AddItem(record);
  Hold(11, kOver), Hold(12, kOver), Hold(13, kOver), Hold(21, kOver);
  LogIn();
  Enable();
  EXPECT_THAT(Lines(), ElementsAre(Tids{1, 14, 12}));
  EXPECT_TRUE(Running(14));
  EXPECT_THAT(Reports(),
              ElementsAre(testing::HasSubstr(R"("challenge_type":1)"), testing::HasSubstr(R"("challenge_type":1)")))
      << "the tasks that ended while it was off count as just ended";
  EXPECT_THAT(TakeErrors(), ElementsAre(testing::HasSubstr("未找到taskTid=13的任务")))
      << "the final task took its slot";
  EXPECT_THAT(manager->WaitingSellTaskLineQueue(), IsEmpty()) << "a line whose first task is over is done";

  Hold(14, kStart);
  End(14);
  EXPECT_THAT(Lines(), IsEmpty());
  EXPECT_THAT(manager->RunningTaskList(), IsEmpty());
}

TEST_F(SellTaskLines, ALineWhoseConditionsAreMetWaitsForTheNextStartPass) {
  Hold(11, kOver), Hold(21, kOver);
  LogIn();
  Enable();
  EXPECT_THAT(Lines(), IsEmpty());
  End(90);
  EXPECT_THAT(manager->WaitingSellTaskLineQueue(), ElementsAre(3));
  EXPECT_FALSE(manager->TaskMonitorMap().Contains(90));
  EXPECT_THAT(Lines(), IsEmpty()) << "not at once";
  manager->Owner()->SetActive(false);
  manager->Owner()->SetActive(true);
  Settle();
  EXPECT_THAT(Lines(), ElementsAre(Tids{3, 31}));
}

TEST_F(SellTaskLines, ASlotWithoutATaskBeforeTheFinalOneStartsEmptyAndHoldsNothingUp) {
  Hold(11, kOver), Hold(21, kOver), Hold(91, kOver);
  LogIn();
  Enable();
  EXPECT_THAT(Lines(), ElementsAre(Tids{4, 41, 0})) << "the second slot is shown, empty";
  EXPECT_FALSE(Running(42));

  Hold(41, kStart);
  End(41);
  EXPECT_THAT(Lines(), ElementsAre(Tids{4, 42, 0}));
  EXPECT_TRUE(Running(42)) << "the empty slot runs nothing to wait for";
}

TEST_F(SellTaskLines, AnEndedTaskWithoutItsSlotIsLoggedAndChangesNothing) {
  Enable();
  // Empties slot 0 behind the manager's back, so that the end of 11 matches no slot.
  Cast<List<DSSellTaskline>>(GlobalVariable::GetVariable(kVariable))
      ->GetItem(0)
      ->Members()
      .Tasks->SetItem(0, Int64::New(0));
  Hold(12, kStart);
  End(11);
  EXPECT_THAT(TakeErrors(), ElementsAre(testing::HasSubstr("未找到taskTid=11的任务")));
  // Task 13 must not move into the emptied slot, and 12 keeps its own.
  EXPECT_THAT(Lines(), ElementsAre(Tids{1, 0, 12}));
}

}  // namespace
}  // namespace project
