/*
 * Binds task providers to a small set of tables and checks that the values they show follow task
 * states, bound tids and list changes. The fixture installs the tables, and tests that need task
 * instances log in with them through Start. Later changes of tasks are committed on the worker,
 * then settled and stepped, and only then is a provider's value read. Bound Int64 objects are
 * changed in place instead and need just a Step. Several tests compare the identity of value
 * objects, not only their content, to tell a fresh start from an update.
 */
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "project/common.h"
#include "support/binding/binding_test.h"
#include "support/rules/game_logic_test.h"

namespace project {
namespace {

/// Onboarding tasks 1 to 4 (4 a condition task); 10 waits for 11; 20's master is 10; 30 has sub tasks 31 and 32.
class TaskStateProviders : public GameLogicTest {
 protected:
  void SetUp() override {
    GameLogicTest::SetUp();
    // By these rows the master of 20 is 11 and that of 21 is 10, so a question about 21 leads to
    // 10 and on to its front task 11. Task 33 has an info row without sub tasks, while 99, used
    // below, has no row at all; the two give different answers.
    Install(R"(
      table TaskTable
        1
        2
        3
        4  type=TaskTypeCode.CONDITION counter=[Catches] counter_value=[5]
        10  type=TaskTypeCode.MAIN front=[11]
        11  type=TaskTypeCode.BRANCH
        12  type=TaskTypeCode.MAIN_HIDE_AUTO_START
        20  type=TaskTypeCode.BRANCH_HIDE
        21
        30
        31
        32
      table TaskInfoTable
        10  sub_task=[12]
        20  master_task=[11]
        21  master_task=[10]
        30  sub_task=[31, 32]
        33
      table TaskConnectedSpriteTable
        10  sprite_client=500
        11  sprite_client=501
        21  sprite_client=502
      table OnBoardingTaskInfoTable
        1
        2
        3
        4
      table TaskTidReferenceTable
        5  task_tid=30
    )");
    Step(3);
  }
  // Logs in with one instance for each pair. A tid left out gets no instance here, which several
  // tests rely on.
  void Start(std::vector<std::pair<Tid, TaskState>> states) {
    std::vector<Ref<Task>> tasks;
    for (const auto& [tid, state] : states) tasks.push_back(MakeTask(tid, state));
    LogIn({}, tasks);
    Step(2);
  }
  // The tid must have an instance already, since the result of GetTask is used at once. With
  // several instances it changes the one that GetTask returns.
  void SetState(Tid tid, TaskState state) {
    CommitOnWorker([&] { Tasks().GetTask(tid)->SetState(state); });
    Settle();  // the commit raises the change of state
    Step();
  }
  // Puts a new list holding just this task under the tid. To add a second instance beside an
  // existing one, tests call AddItem on the list itself.
  Ref<Task> AddInstance(Tid tid, TaskState state = TaskState::Start) {
    Ref<Task> task = MakeTask(tid, state);
    CommitOnWorker([&] { Tasks().GetTaskMap()->SetItem(tid, List<Task>::New(std::vector<Ref<Task>>{task})); });
    Settle();
    Step(2);
    return task;
  }
  Ptr<DataProvider> Of(std::string_view type, FieldValues fields) { return AddBound(type, std::move(fields)); }
  /// Sets an enumeration field by its enumerator's name, as a scene file does.
  static void SetEnum(Ptr<DataProvider> provider, std::string_view field, std::string_view name) {
    // A failed ASSERT returns from this helper only, so the calling test would run on with the
    // field unset.
    const FieldInfo* info = provider->GetTypeInfo().FindField(field);
    ASSERT_TRUE(info);
    // The value found here is written straight into the field's memory as 32 bits, so the field
    // must be an enumeration of that size.
    const Enumerator* enumerator = info->Type().FindEnumerator(name);
    ASSERT_TRUE(enumerator) << name;
    *static_cast<int32_t*>(info->In(*provider)) = static_cast<int32_t>(enumerator->value);
  }
};

// New tasks join at the end and the others keep their order: [2, 4] becomes [2, 4, 3], then [4, 3]
// once 2 is over, then [3].
TEST_F(TaskStateProviders, OnboardingTasksEnterAsTheyAppearAndLeaveAtOver) {
  Start({{1, TaskState::Over}, {2, TaskState::Start}});
  const auto onboarding = AddBound("DPTaskOnBoarding");
  EXPECT_EQ(Dump(onboarding->Value()), "[2, 4]")
      << "1 is over, 3 has no instance, a condition task runs while its counters are short";
  AddInstance(3);
  EXPECT_EQ(Dump(onboarding->Value()), "[2, 4, 3]");
  CommitOnWorker([&] { Tasks().GetTaskMap()->GetItem(3)->AddItem(MakeTask(3)); });
  Settle();
  Step(2);
  EXPECT_EQ(Dump(onboarding->Value()), "[2, 4, 3]") << "a second instance of a listed task adds nothing";
  SetState(2, TaskState::Over);
  EXPECT_EQ(Dump(onboarding->Value()), "[4, 3]");
  // Both events are raised before one Step. Task 3 is listed too but stays, as it is no condition
  // task. The event for 4 carries a newly made task, so the entry is matched by tid and not by
  // object.
  TaskHandleAutoComplete::TaskCompleteEvent.Raise(Tasks().GetTask(3));
  TaskHandleAutoComplete::TaskCompleteEvent.Raise(MakeTask(4));
  Step();
  EXPECT_EQ(Dump(onboarding->Value()), "[3]") << "only a condition task leaves as its conditions are met";
}

// Hidden and auto-start types count with their family: 12 is MAIN_HIDE_AUTO_START and shows as
// Main, 20 is BRANCH_HIDE and shows as Branch. Task 21 has no type in its row and takes Main from
// its master 10. A tid without a row, 99, belongs to no family asked for here.
TEST_F(TaskStateProviders, TheFamilyOfATaskOrOfItsMaster) {
  const struct {
    int64_t task;
    std::string targetType;
    bool expected;
  } cases[] = {{10, "Main", true},   {12, "Main", true}, {10, "Branch", false}, {11, "Branch", true},
               {20, "Branch", true}, {21, "Main", true}, {21, "Branch", false}, {99, "Main", false}};
  for (const auto& c : cases) {
    const auto type = Of("DPMainTaskIsTargetType", {{"taskTidDataProvider", Given(Int64::New(c.task))}});
    SetEnum(type, "targetType", c.targetType);
    EXPECT_EQ(Shown<Boolean>(type), c.expected) << c.task << " " << c.targetType;
  }
}

// Task 21 has sprite 502 in its own row, yet only 500, the sprite of its master 10, gives true.
// Task 11, a branch without an info row, shows false even for 501 from its own row.
TEST_F(TaskStateProviders, TheClientIsTheMastersWhenThereIsOne) {
  const struct {
    int64_t task, sprite;
    bool expected;
  } cases[] = {{10, 500, true}, {10, 501, false}, {21, 500, true}, {21, 502, false}, {11, 501, false}};
  for (const auto& c : cases) {
    const auto client = Of("DPMainTaskClient", {{"taskTidDataProvider", Given(Int64::New(c.task))},
                                                {"spriteTidDataProvider", Given(Int64::New(c.sprite))}});
    EXPECT_EQ(Shown<Boolean>(client), c.expected) << c.task << " " << c.sprite;
  }
}

TEST_F(TaskStateProviders, ClientAndDeliveryStartAfreshWhenTheirTaskOrSpriteChanges) {
  for (const std::string_view type : {"DPMainTaskClient", "DPMainTaskDelivery"}) {
    const Ref<Int64> task = Int64::New(11), sprite = Int64::New(500);
    const auto provider = Of(type, {{"taskTidDataProvider", Given(task)}, {"spriteTidDataProvider", Given(sprite)}});
    const Ptr<Object> first = provider->Value();
    ASSERT_TRUE(first) << type;
    // The bound Int64 keeps its identity and only its number changes, so the refresh must come
    // from listening to the value. The tables give task 10 a client sprite but no delivery sprite,
    // hence true for one provider and false for the other.
    task->SetValue(10);
    Step();
    EXPECT_FALSE(Same(provider->Value(), first)) << type << ": a new value object";
    EXPECT_EQ(Shown<Boolean>(provider), type == "DPMainTaskClient") << type << ": 500 gives task 10";
    // Taken after the first change, so the next comparison shows that a new sprite alone is enough
    // to replace the value object.
    const Ptr<Object> second = provider->Value();
    sprite->SetValue(501);
    Step();
    EXPECT_FALSE(Same(provider->Value(), second)) << type;
    EXPECT_FALSE(Shown<Boolean>(provider)) << type;
  }
}

TEST_F(TaskStateProviders, CanStartFollowsTheTasksThatHoldItBack) {
  Start({{11, TaskState::Start}});
  const Ref<Int64> task = Int64::New(21);  // its master, 10, is examined
  const Ref<Int64> sprite = Int64::New(0);
  const auto canStart =
      Of("DPMainTaskIsTargetState", {{"taskTidDataProvider", Given(task)}, {"spriteTidDataProvider", Given(sprite)}});
  SetEnum(canStart, "targetState", "CanStart");
  EXPECT_FALSE(Shown<Boolean>(canStart));
  SetState(11, TaskState::Over);
  EXPECT_TRUE(Shown<Boolean>(canStart)) << "a state change of its front task refreshes it";

  int assigned = 0;
  // The value object is looked up again at each event, so writes to other Booleans are not
  // counted. The subscription is declared after the counter it captures and is therefore destroyed
  // before it.
  const Subscription sets = Boolean::OnSetEvent.Subscribe(
      [&](Ptr<ObjectOf<bool>> target, bool, bool) { assigned += Same(target, canStart->Value()); });
  // Both inputs change within one Step and still cause two writes, so the refreshes are not merged
  // into one.
  task->SetValue(10);
  sprite->SetValue(7);
  Step();
  EXPECT_EQ(assigned, 2) << "each relied value that changed writes the state";
}

// Task 30 stays in Start throughout. Its answer moves only with 31 and 32: false with neither
// over, false with one, true with both.
TEST_F(TaskStateProviders, AMainTaskIsCompleteOnceItsSubTasksAreOverThoughItStillRuns) {
  Start({{30, TaskState::Start}, {31, TaskState::Start}, {32, TaskState::Start}});
  const auto complete = Of("DPMainTaskIsTargetState", {{"taskTidDataProvider", Given(Int64::New(30))},
                                                       {"spriteTidDataProvider", Given(Int64::New(0))}});
  SetEnum(complete, "targetState", "Complete");
  EXPECT_FALSE(Shown<Boolean>(complete));
  SetState(31, TaskState::Over);
  EXPECT_FALSE(Shown<Boolean>(complete));
  SetState(32, TaskState::Over);
  EXPECT_TRUE(Shown<Boolean>(complete)) << "as the character's dialogue judges it";
}

TEST_F(TaskStateProviders, SubTasksAreAllOverOnlyWhenTheLastUnfinishedOneIs) {
  Start({{31, TaskState::Start}, {32, TaskState::Start}});
  const Ref<Int64> parent = Int64::New(30);
  const auto all = Of("DPTaskChildrenIsAllCompleteBasic", {{"parentTaskDataProvider", Given(parent)}});
  EXPECT_FALSE(Shown<Boolean>(all));
  // Finished in the reverse of the table's order [31, 32], so a check that looked only at the last
  // listed sub task would turn true too early.
  SetState(32, TaskState::Over);
  EXPECT_FALSE(Shown<Boolean>(all));
  SetState(31, TaskState::Over);
  EXPECT_TRUE(Shown<Boolean>(all));
  // Row 33 exists with an empty list, so nothing is unfinished and the answer is true. A parent
  // without a row, such as 99 below, gives false instead.
  parent->SetValue(33);
  Step();
  EXPECT_TRUE(Shown<Boolean>(all)) << "no sub tasks";
  parent->SetValue(99);
  Step();
  EXPECT_FALSE(Shown<Boolean>(all)) << "no info row";
}

// The provider looks for the first instance again on a change of state, but not on one to Over or Failure: after its
// instance left the list, the one that took its place is found only then.
TEST_F(TaskStateProviders, TaskDataLooksAgainOnAChangeOfStateButToOverOrFailure) {
  Start({{30, TaskState::Start}});
  const auto data = Of("DPTaskData", {{"dataProvider", Given(Int64::New(30))}});
  const Ptr<Object> first = data->Value();
  CommitOnWorker([&] { Tasks().GetTaskMap()->GetItem(30)->AddItem(MakeTask(30)); });
  Settle();
  Step(2);
  // Index 0 is the instance the provider holds. With it gone, GetTask returns the one added after
  // it.
  CommitOnWorker([&] { Tasks().GetTaskMap()->GetItem(30)->DelItem(0); });
  Settle();
  Step(2);
  // From here on SetState(30, ...) changes this second instance, so the events come from a task
  // that the provider does not hold yet.
  const Ref<Task> second = Tasks().GetTask(30);
  ASSERT_FALSE(Same(second, first));
  ASSERT_TRUE(Same(data->Value(), first)) << "a removal is no change of state";
  SetState(30, TaskState::Failure);
  EXPECT_TRUE(Same(data->Value(), first)) << "Failure";
  SetState(30, TaskState::Over);
  EXPECT_TRUE(Same(data->Value(), first)) << "Over";
  SetState(30, TaskState::Complete);
  EXPECT_TRUE(Same(data->Value(), second));
}

TEST_F(TaskStateProviders, TaskDataStaysAtFailureAndTheSmallOnes) {
  Start({{30, TaskState::Start}});
  const auto data = Of("DPTaskData", {{"dataProvider", Given(Int64::New(30))}});
  const Ptr<Object> first = data->Value();
  ASSERT_TRUE(first);
  SetState(30, TaskState::Failure);
  EXPECT_TRUE(Same(data->Value(), first)) << "not started afresh";
  // Task 31 has a table row but no instance, and the provider then has no value at all.
  EXPECT_FALSE(Of("DPTaskData", {{"dataProvider", Given(Int64::New(31))}})->Value());

  // The uid is set to a number of its own so that the extra value read below can only come from
  // this instance. An extra tid that is not known, 999, gives no value rather than 0.
  CommitOnWorker([&] { Tasks().GetTask(30)->SetUid(77); });
  Settle();
  const auto extra = Of("DPTaskExtraForInt64",
                        {{"taskTidDataProvider", Given(Int64::New(30))}, {"extraTid", int64_t{Task::EXTRA_UID}}});
  EXPECT_EQ(Shown<Int64>(extra), 77);
  EXPECT_FALSE(
      Of("DPTaskExtraForInt64", {{"taskTidDataProvider", Given(Int64::New(30))}, {"extraTid", int64_t{999}}})->Value());
  EXPECT_EQ(Shown<Int64>(Of("DPTaskTidByReference", {{"referenceTid", int64_t{5}}})), 30);
  // A reference without a row gives 0, unlike the missing value of an unknown extra tid.
  EXPECT_EQ(Shown<Int64>(Of("DPTaskTidByReference", {{"referenceTid", int64_t{6}}})), 0);
  EXPECT_FALSE(Shown<Boolean>(Of("DPIsTaskCompleteAndInputEnough", {})));
}

// The provider starts at 0 although the list already holds 4 and 5: only later changes count.
// Adding 9 shows 9, and changing the first item from 4 to 6 in place shows 6.
TEST_F(TaskStateProviders, TheChangedItemIsTheLastAddedOrChanged) {
  const Ref<List<Int64>> list = List<Int64>::New(std::vector<int64_t>{4, 5});
  const auto changed = Of("DPChangedItemInList", {{"dpList", Given(list)}});
  EXPECT_EQ(Shown<Int64>(changed), 0);
  list->AddItem(Int64::New(9));
  Step();
  EXPECT_EQ(Shown<Int64>(changed), 9);
  list->GetItem(0)->SetValue(6);
  Step();
  EXPECT_EQ(Shown<Int64>(changed), 6);
  // Index 2 is the 9 added above, so the list is left with 6 and 5.
  list->DelItem(2);
  Step();
  EXPECT_EQ(Shown<Int64>(changed), 6) << "a deletion keeps the value";
}

}  // namespace
}  // namespace project
