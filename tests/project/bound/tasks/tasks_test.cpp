/*
 * Covers providers that read task tables, counters, localized names and versions. The fixture adds
 * a few tasks to the shared task content, starts the managers and logs in with counter values. The
 * tests then bind providers by their short names and change either a counter, through the worker,
 * or a bound Int64 in place. After a Step they check the shown value, the writes made on the way,
 * or whether a new list object was made.
 */
#include "engine/device/device.h"
#include "orvanta/localization/localization_manager.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/counter/task_counter_manager.h"
#include "orvanta/task/task_manager.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/common.h"
#include "rules/table/tasks.schema.h"
#include "support/binding/binding_test.h"
#include "support/rules/game_tasks.h"

namespace project {
namespace {

using binding::NumbersOf;

using testing::ElementsAre;

class TaskProviders : public BindingTest {
 protected:
  void SetUp() override {
    // Task 1 names CarpCatches before Catches, so the order of its counters decides which one of a
    // type comes first. The links of 1 to 4 form a ring on purpose: 1 leads to 2 and 3, both lead
    // to 4, and 4 leads back to 1. Only 1, 8 and 9 have a chapter.
    InstallGameContent(std::string(kTaskContent) + R"(
table TaskTable  type=TaskTypeCode.MAIN
  1  next=[2, 3] counter=[Pets, CarpCatches, Catches] counter_value=[1, 1, 1] counter_type=2 name=501
  2  next=[4] front=[1]
  3  next=[4] front=[1]
  4  next=[1] front=[2]
  8  type=TaskTypeCode.BRANCH
  9  type=TaskTypeCode.ORDER
table TaskInfoTable
  1  chapter=20
  8  chapter=10
  9  chapter=10
table ChapterInfoTable
  20  title=502
table CounterTable
  Lowest = 1  type=Catch link=["9"]
)");
    InstallGameTasks();
    Start<TransactionManager, ResourceManager, TaskCounterManager, TaskManager, LocalizationManager, BindingDriver>();
    // Counter 1 is given 4. The number is also the tid of a task, which lets a test show that the
    // provider reads it as a counter.
    OnWorker([&] { LogInTasks({}, {{kCatches, 2}, {kCarpCatches, 5}, {1, 4}}); });
    Step();
  }
  // Tests pass only the last part of the type name; the namespace is put in front here.
  static Ptr<DataProvider> Of(std::string_view kind, FieldValues fields = {}) {
    return AddBound(Format("Project.Tarnwick.DataProvider.{0}", kind), fields);
  }
  // The counter must exist. The Step afterwards lets providers hear of the change before a test
  // reads them.
  void Count(Tid counter, int64_t value) {
    OnWorker([&] { TaskCounterManager::Instance()->GetCounter(counter)->SetValue(value); });
    Step();
  }
};

TEST_F(TaskProviders, ACounterValueFollowsTheCounterThatItsTidNamesNow) {
  const auto type = Given(Int64::New(kCatchType));
  // The same type with two extension values leads to a narrower counter, CarpCatches; without
  // them, below, it is plain Catches.
  const auto tid = Of("DPTaskCounterTid",
                      {{"dataProvider", type},
                       {"extensionDataProviders", std::vector<Any>{Given(Int64::New(3)), Given(Int64::New(7))}}});
  EXPECT_EQ(Shown<Int64>(tid), kCarpCatches);
  EXPECT_EQ(Shown<Int64>(Of("DPTaskCounterTid", {{"dataProvider", type}})), kCatches);

  const auto chosen = Given(Int64::New(kCatches));
  const auto value = Of("DPTaskCounterValue", {{"dataProvider", chosen}});
  EXPECT_EQ(Shown<Int64>(value), 2);
  Count(kCatches, 3);
  EXPECT_EQ(Shown<Int64>(value), 3);
  // Only the number inside the bound object changes. The provider must read the new counter, which
  // stands at 5, and also move its listening from the old counter to the new one; the next two
  // counts test each half.
  Cast<Int64>(chosen->Value())->SetValue(kCarpCatches);
  Step();
  EXPECT_EQ(Shown<Int64>(value), 5);
  Count(kCarpCatches, 6);
  EXPECT_EQ(Shown<Int64>(value), 6) << "the new counter's changes are heard";
  Count(kCatches, 8);
  EXPECT_EQ(Shown<Int64>(value), 6) << "the old counter's are not";
  Cast<Int64>(chosen->Value())->SetValue(1);
  Step();
  EXPECT_EQ(Shown<Int64>(value), 4) << "tid 1 is a counter's";
  Cast<Int64>(chosen->Value())->SetValue(0);
  Step();
  EXPECT_EQ(Shown<Int64>(value), 0);
}

TEST_F(TaskProviders, FactsOfATask) {
  // Finds the first counter of the given type in a task's list. Task 1 gives CarpCatches for the
  // catch type although Catches is listed too, and an unknown type or task gives 0.
  const auto first = [&](Tid task, int64_t type) {
    return Shown<Int64>(Of("DPTaskFirstSpecifiedTypeCounter",
                           {{"dpTaskTid", Given(Int64::New(task))}, {"dpCounterType", Given(Int64::New(type))}}));
  };
  EXPECT_EQ(first(1, kCatchType), kCarpCatches);
  EXPECT_EQ(first(1, kPetType), kPets);
  EXPECT_EQ(first(1, 99), 0);
  EXPECT_EQ(first(77, kCatchType), 0);

  const auto relation = Given(Int64::New(1));
  const auto related =
      Of("DPTaskIsTargetCounterRelation", {{"dataProvider", relation}, {"counterRelation", int64_t{2}}});
  EXPECT_TRUE(Shown<Boolean>(related));
  // Task 2 has no counter_type in its row, so it does not match the relation 2 that task 1 has.
  Cast<Int64>(relation->Value())->SetValue(2);
  Step();
  EXPECT_FALSE(Shown<Boolean>(related));
  std::vector<bool> assigned;
  const Subscription sets = Boolean::OnSetEvent.Subscribe([&](Ptr<ObjectOf<bool>> target, bool, bool value) {
    if (Same(target, related->Value())) assigned.push_back(value);
  });
  // Two changes before one Step: the value ends at false, as it began, and only the recorded
  // writes show that the true in between was written too.
  Cast<Int64>(relation->Value())->SetValue(1);
  Cast<Int64>(relation->Value())->SetValue(2);
  Step();
  EXPECT_THAT(assigned, testing::ElementsAre(true, false)) << "each change writes the test of the task it carried";

  // The ids are those in the tables: 501 is the name of task 1 and 502 the title of its chapter
  // 20. A task without a row leaves both parts empty, so just the dash remains.
  LocalizationManager::Instance()->AddRawString(501, "Landing");
  LocalizationManager::Instance()->AddRawString(502, "The Cove");
  EXPECT_EQ(Shown<String>(Of("DPTaskLineName", {{"dataProvider", Given(Int64::New(1))}})), "The Cove-Landing");
  EXPECT_EQ(Shown<String>(Of("DPTaskLineName", {{"dataProvider", Given(Int64::New(77))}})), "-");
}

// The walk goes level by level: 1, then 2 and 3, then 4 once for each of them. Duplicates are
// kept, which gives 1, 2, 3, 4, 4; going down each branch first would give 1, 2, 4, 3, 4.
TEST_F(TaskProviders, ListsOfTasks) {
  // 4 leads back to 1: the walk leaves that link out, with one error.
  EXPECT_THAT(NumbersOf(Of("DPTaskTidesByTaskLine", {{"dataProvider", Given(Int64::New(1))}})),
              ElementsAre(1, 2, 3, 4, 4));
  EXPECT_EQ(log.Errors().size(), 1u);
  log.Clear();
  // The start is listed even though no task has tid 0.
  EXPECT_THAT(NumbersOf(Of("DPTaskTidesByTaskLine", {{"dataProvider", Given(Int64::New(0))}})), ElementsAre(0));
  EXPECT_THAT(NumbersOf(Of("DPTaskTidesByTaskType", {{"dataProvider", Given(Int64::New(TaskTypeCode::BRANCH))}})),
              ElementsAre(8));
  // Chapter 10 sorts before 20, so 8 comes before 1. Tasks 2, 3 and 4 have no info row and are not
  // listed.
  EXPECT_THAT(NumbersOf(Of("DPTaskTidesForTaskLine")), ElementsAre(8, 1)) << "by chapter; 9 is no line";

  // Another start or type makes a new list.
  for (const std::string_view name : {"DPTaskTidesByTaskLine", "DPTaskTidesByTaskType"}) {
    // The same number serves as a start task for one provider and as a task type for the other.
    // Only the identity of the list is compared.
    const auto input = Given(Int64::New(2));
    const auto tasks = Of(name, {{"dataProvider", input}});
    const Ref<Object> before = tasks->Value();
    Cast<Int64>(input->Value())->SetValue(TaskTypeCode::BRANCH);
    Step();
    EXPECT_FALSE(Same(tasks->Value(), before)) << name;
  }
  log.Clear();

  // The tids are the lists' own, and go back to the pool with them.
  const std::vector<Ptr<DataProvider>> lists{
      Of("DPTaskTidesByTaskLine", {{"dataProvider", Given(Int64::New(0))}}),
      Of("DPTaskTidesByTaskType", {{"dataProvider", Given(Int64::New(TaskTypeCode::BRANCH))}}),
      Of("DPTaskTidesForTaskLine")};
  // Each item is kept with the Life it had while its list existed. A different Life after the
  // list's owner is destroyed shows that the item was given back, even though the reference here
  // still points at it.
  std::vector<std::pair<Ref<Object>, int32_t>> firsts;
  for (const Ptr<DataProvider>& list : lists) {
    const Ref<Object> first = Cast<ICollectionList>(list->Value())->GetItem(0);
    firsts.emplace_back(first, first->Life());
    Destroy(list->Owner());
  }
  Step(2);
  for (size_t i = 0; i < firsts.size(); ++i) EXPECT_NE(firsts[i].first->Life(), firsts[i].second) << i;
}

// An unknown table gives an empty list, not a missing value.
TEST_F(TaskProviders, TableIdsAndVersions) {
  EXPECT_THAT(NumbersOf(Of("DPTableTides", {{"tableName", std::string("TaskTable")}})), ElementsAre(1, 2, 3, 4, 8, 9));
  EXPECT_THAT(NumbersOf(Of("DPTableTides", {{"tableName", std::string("NoSuchTable")}})), testing::IsEmpty());
  EXPECT_EQ(Shown<Int64>(Of("DPTableTid", {{"tableName", std::string("TaskTable")}, {"tid", int64_t{8}}})), 8);
  EXPECT_FALSE(Of("DPTick", {{"dataProvider", Given(Int64::New(8))}})->Value());
  EXPECT_EQ(Shown<String>(Of("DPVersionOfResource")), "2025.06.131109");
  EXPECT_EQ(Shown<String>(Of("DPVersionOfApplication")), Device::ApplicationVersion());
}

}  // namespace
}  // namespace project
