#include "orvanta/task/counter/task_counter_manager.h"
#include "project/common.h"
#include "support/binding/binding_test.h"
#include "support/rules/game_logic_test.h"
#include "support/rules/game_tasks.h"

namespace project {
namespace {

// Values for dpTodoType. The id of a task gives an empty list when it is asked for under kUpgrade.
constexpr int64_t kTask = 2, kUpgrade = 1;

/// Task 40 needs all of three counters (one without a counter row), 41 any, 42 their sum, 43 one, 44 resources.
class TodoRows : public GameLogicTest {
 protected:
  void SetUp() override {
    GameLogicTest::SetUp();
    Install(R"(
      table ResourceTable  db_type=2 type=[ResourceTypeCode.MATERIAL]
        Wood = 11  name=801 icon="wood"
        Stone = 12  name=802 icon="stone"
      table ResourcePackageTable
        Pack = 50  resource=[Wood, Stone, 999] count=[4, 2, 1]
      table TaskTable
        40  counter_type=TaskCounterRelationCode.ALL counter=[Catches, 9999, CarpCatches] counter_value=[5, 1, 2]
        41  counter_type=TaskCounterRelationCode.ANY counter=[Catches, CarpCatches] counter_value=[5, 2] name=601
        42  counter_type=TaskCounterRelationCode.TOTAL counter=[Catches, 9999, CarpCatches] counter_value=[5, 1, 2]
        43  counter_type=TaskCounterRelationCode.ALL counter=[Catches] counter_value=[4]
        44  input=Pack
      table TaskInfoTable
        41  brief=701 icon="any"
        42  brief=702 icon="total"
    )");
    Step(3);
    // Catches start at 3 and CarpCatches are not given, so the first dumps count from 3 and 0.
    LogIn({}, {}, {{"Catches", 3}});
    Step(2);
  }
  // Gives the player a started task whose start values hold Catches alone. CarpCatches then count
  // from 0: in task 41 a value of 2 meets the target of 2.
  void AddInstance(Tid tid, int64_t catchesAtStart) {
    Task::StartValues start;
    start.Set(kCatches, Int64::New(catchesAtStart));
    Ref<Task> task = Task::New(tid, TaskState::Start, start);
    CommitOnWorker([&] { Tasks().GetTaskMap()->SetItem(tid, List<Task>::New(std::vector<Ref<Task>>{task})); });
    // The map is changed on the worker, so the change has to settle and be stepped before a row is
    // read.
    Settle();
    Step(2);
  }
  void SetCounter(Tid counter, int64_t value) {
    CommitOnWorker([&] { TaskCounterManager::Instance()->GetCounter(counter)->SetValue(value); });
    Settle();
    Step(2);
  }
  // The id object itself is bound, so a test that keeps it can set another id and see the same
  // provider follow.
  Ptr<DataProvider> Rows(std::string_view member, Ref<Int64> id, int64_t type = kTask) {
    return AddBound(member, {{"dpTodoId", Given(id)}, {"dpTodoType", Given(Int64::New(type))}});
  }
};

TEST_F(TodoRows, AllDoneShowsEachCounterAndTheRealProgressOnceTheTaskHasAnInstance) {
  const Ref<Int64> id = Int64::New(40);
  const auto rows = Rows("DPTodoSubItemDataListForTaskCounterAllDone", id);
  // Counter 9999 gives no row, so the target 2 of CarpCatches comes right after the 5 of Catches.
  EXPECT_EQ(Dump(rows->Value()), R"([[0, 0, 5, ], [0, 0, 2, ]])") << "no instance yet";
  AddInstance(40, 1);
  // 3 catches minus the 1 at the start make 2.
  EXPECT_EQ(Dump(rows->Value()), R"([[0, 2, 5, ], [0, 0, 2, ]])");
  SetCounter(kCatches, 0);
  EXPECT_EQ(Dump(rows->Value()), R"([[0, 0, 5, ], [0, 0, 2, ]])") << "below the start value is 0";
  // Held across the change of id, to tell a row that is refilled from one that is replaced.
  const Ptr<Object> first = Cast<List<List<Object>>>(rows->Value())->GetItem(0);
  id->SetValue(43);
  Step();
  EXPECT_EQ(Dump(rows->Value()), R"([[0, 0, 4, ]])");
  EXPECT_TRUE(Same(Cast<List<List<Object>>>(rows->Value())->GetItem(0), first)) << "the first row is kept";
  EXPECT_EQ(Dump(Rows("DPTodoSubItemDataListForTaskCounterAllDone", Int64::New(40), kUpgrade)->Value()), "[]");
  // Task 41 has the relation ANY; the answer is an empty list, not a missing value.
  EXPECT_EQ(Dump(Rows("DPTodoSubItemDataListForTaskCounterAllDone", Int64::New(41))->Value()), "[]")
      << "another relation";
}

/// The binding alone: no task manager to ask for an instance.
class TodoRowsAlone : public binding::BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    rules::InstallGameContent(std::string(rules::kTaskContent) + R"(
table TaskTable
  43  counter_type=TaskCounterRelationCode.ALL counter=[Catches] counter_value=[4]
)");
    rules::InstallGameTasks();
  }
};

TEST_F(TodoRowsAlone, ACounterTaskShowsItsTargetWithoutProgress) {
  // A precondition: with a manager present, the row below would not show that the table alone is
  // enough.
  ASSERT_FALSE(TaskManager::Instance());
  const auto rows = binding::AddBound(
      "DPTodoSubItemDataListForTaskCounterAllDone",
      {{"dpTodoId", binding::Given(Int64::New(43))}, {"dpTodoType", binding::Given(Int64::New(kTask))}});
  Settle();
  EXPECT_EQ(Dump(rows->Value()), R"([[0, 0, 4, ]])");
}

TEST_F(TodoRows, AnyDoneIsOneRowThatTurnsDoneAtTheFirstCounterReached) {
  AddInstance(41, 0);
  const auto rows = Rows("DPTodoSubItemDataListForTaskCounterAnyDone", Int64::New(41));
  // Progress is 0 or 1 of 1 here, not a count: 3 of 5 catches and 0 of 2 carp catches leave both
  // targets open.
  EXPECT_EQ(Dump(rows->Value()), R"([[701, 0, 1, any]])");
  SetCounter(kCarpCatches, 2);
  EXPECT_EQ(Dump(rows->Value()), R"([[701, 1, 1, any]])");
  const auto named =
      AddBound("DPTodoSubItemDataListForTaskCounterAnyDone",
               {{"dpTodoId", Given(Int64::New(41))}, {"dpTodoType", Given(Int64::New(kTask))}, {"isSubTask", true}});
  EXPECT_EQ(Dump(named->Value()), R"([[601, 1, 1, any]])") << "a sub task shows its name";
}

TEST_F(TodoRows, TotalDoneSumsTheCountersAndReportsOneWithoutARow) {
  AddInstance(42, 1);
  const auto rows = Rows("DPTodoSubItemDataListForTaskCounterTotalDone", Int64::New(42));
  // The target is 5 + 2 = 7, without the 1 of counter 9999. The progress is 3 - 1 = 2 catches plus
  // 0 carp catches.
  EXPECT_EQ(Dump(rows->Value()), R"([[702, 2, 7, total]])");
  const std::string missing = "不存在编号为[9999]的计数器，任务：[42]";
  EXPECT_THAT(TakeErrors(), testing::Contains(missing));
  SetCounter(kCarpCatches, 1);
  EXPECT_EQ(Dump(rows->Value()), R"([[702, 3, 7, total]])");
  EXPECT_THAT(TakeErrors(), testing::Contains(missing)) << "again at each computation";
}

TEST_F(TodoRows, InputResListsTheResourcesOfThePackageThatHaveRows) {
  const auto rows = Rows("DPTodoSubItemDataListForTaskInputRes", Int64::New(44));
  // The third entry of the package, 999, has no resource row and is left out; the counts 4 and 2
  // stay with their own resources.
  EXPECT_EQ(Dump(rows->Value()), R"([[801, 11, 4, wood], [802, 12, 2, stone]])");
  EXPECT_EQ(Dump(Rows("DPTodoSubItemDataListForTaskInputRes", Int64::New(44), kUpgrade)->Value()), "[]");
}

}  // namespace
}  // namespace project
