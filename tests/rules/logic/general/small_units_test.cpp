/*
 * Tests of single steps: passing and computing parameters, wearing tools, raising counters, ending
 * tasks and choosing buffs. Many tests install the few rows they need, hand in values with Give,
 * run a script and then read outputs, counters or the entity itself. A failed run leaves nothing
 * of what its earlier steps changed, and some tests put a step that works before one that fails to
 * show this.
 */
#include "rules/common.h"
#include "rules/logic/base/game_unit.h"
#include "support/rules/game_logic_test.h"

namespace rules::logic {
namespace {

using testing::ElementsAre;
using testing::Pair;

using SmallUnitTest = GameLogicTest;
using Numbers = std::vector<int64_t>;

TEST_F(SmallUnitTest, ParametersPassValuesOnAndKeepAbsence) {
  constexpr int64_t kMost = std::numeric_limits<int64_t>::max();
  Give({kMost, int64_t{1}, Numbers{2, 3}, Numbers{kMost, 1}});
  // sum is 2 + 3 = 5 and length is 2, so product is 10 and the map holds 10 under the key 5. The
  // vector step gets no value and gives the zero vector.
  EXPECT_TRUE(RunSteps(R"(
    most = MEMORY_PARAM_INT64 VALUE=given.1
    HANDLE_VALUE_INT64_ADD_FOR_MEMORY_PARAM VALUE=most ADD=given.2
    list = MEMORY_PARAM_INT64_ARRAY VALUE=given.3
    sum = HANDLE_VALUE_INT_LIST_SUM_FOR_MEMORY LIST=list
    length = HANDLE_VALUE_INT64_LIST_LENGTH_FOR_MEMORY VALUE=list
    product = HANDLE_VALUE_INT64_MULTIPLY_FOR_MEMORY_PARAM VALUE=sum MULTIPLIER=length
    MEMORY_PARAM_INT64_INT64_MAP_BY_KEY_VALUE KEY=sum VALUE=product
    MEMORY_PARAM_VECTOR3)"));
  // The addition wraps round: the largest value plus 1 is the smallest, written as -kMost - 1
  // because its positive counterpart does not fit the type.
  EXPECT_EQ(Output<int64_t>(ComputeUnitCode::HANDLE_VALUE_INT64_ADD_FOR_MEMORY_PARAM), -kMost - 1);
  EXPECT_THAT(Output<CountMap>(ComputeUnitCode::MEMORY_PARAM_INT64_INT64_MAP_BY_KEY_VALUE), ElementsAre(Pair(5, 10)));
  EXPECT_EQ(Output<Vec3>(ComputeUnitCode::MEMORY_PARAM_VECTOR3), Vec3());

  // Without a value the array stays absent, and the run fails instead of giving a sum of 0. A sum
  // beyond the range fails as well, unlike the addition above. The two failures together leave one
  // recorded error.
  EXPECT_FALSE(RunSteps("list = MEMORY_PARAM_INT64_ARRAY\nHANDLE_VALUE_INT_LIST_SUM_FOR_MEMORY LIST=list"));
  EXPECT_FALSE(RunSteps("HANDLE_VALUE_INT_LIST_SUM_FOR_MEMORY LIST=given.4"));
  EXPECT_EQ(TakeErrors().size(), 1);
}

TEST_F(SmallUnitTest, TheOwnershipStepNamesTheEntitysOwner) {
  const Ref<Entity> subject = Subject();
  OnWorker([&] { subject->Owner()->SetValue(77); });
  ASSERT_TRUE(RunSteps("OWNERSHIP"));
  EXPECT_EQ(Output<int64_t>(ComputeUnitCode::OWNERSHIP), 77);
}

TEST_F(SmallUnitTest, AToolWearsDownToNothingAndListsItselfOnlyWhenItHasWorn) {
  Install(R"(
    table ResourceTable
      Axe = 9  db_type=3 type=[905]
    table ResourceTypeTable
      905  properties=[ResourcePropertyCode.DURABILITY] values=[5] max_values=[10]
    table ResourcePropertyTable
      ResourcePropertyCode.DURABILITY  structure=DataStructureCode.INT64
  )");
  LogIn({{"Axe", 1}});
  const Ref<Resource> axe = Inventory().GetResource(1);
  // Returns the durability left whether or not the run passed; a refusal shows in ErrorId
  // afterwards.
  const auto wear = [&](int64_t amount) {
    Give({axe, amount});
    RunSteps("RESOURCE_HANDLE_DURABILITY_REDUCE_FOR_MEMORY RESOURCE=given.1 VALUE=given.2");
    return Cast<Int64>(axe->GetExtra(tarnwick::ResourcePropertyCode::DURABILITY))->Value();
  };
  const auto worn = [&] {
    return Output<std::vector<Uid>>(ComputeUnitCode::RESOURCE_HANDLE_DURABILITY_REDUCE_FOR_MEMORY);
  };
  EXPECT_EQ(wear(-1), 5);
  EXPECT_EQ(wear(0), 5);
  EXPECT_EQ(worn(), std::vector<Uid>{axe->Uid()}) << "a wear of nothing passes";
  // With 5 left, a wear of 6 is refused as a whole and not cut down to 5. The axe and the 6 stay
  // given for the next run.
  EXPECT_EQ(wear(6), 5);
  EXPECT_EQ(ErrorId(), ErrorCode::RESOURCE_HANDLE_DURABILITY_REDUCE_FOR_MEMORY_DURABILITY_DEFICIENCY);
  // A flow that goes on without the wear finds no worn tool.
  ASSERT_TRUE(
      RunSteps("if not RESOURCE_HANDLE_DURABILITY_REDUCE_FOR_MEMORY RESOURCE=given.1 VALUE=given.2\n"
               "  MEMORY_PARAM_INT64 VALUE=given.2"));
  EXPECT_THAT(worn(), testing::IsEmpty());
  EXPECT_EQ(wear(5), 0);
  EXPECT_EQ(worn(), std::vector<Uid>{axe->Uid()});
}

TEST_F(SmallUnitTest, CountersTellVarietiesAndToolTypesApart) {
  Install(R"(
    table CounterTypeTable
      MAKE_NORMAL_SODA
      MAKE_NORMAL_SODA_VARIETIES_COUNT
      EQUIP_TOOL
      EQUIP_TOOL_TYPE
    table CounterTable
      Colas = 1  type=MAKE_NORMAL_SODA link=["8"]
      Varieties = 2  type=MAKE_NORMAL_SODA_VARIETIES_COUNT
      Equipped = 3  type=EQUIP_TOOL
      Axes = 4  type=EQUIP_TOOL_TYPE link=["21"]
      FirstSodas = 5  type=MAKE_NORMAL_SODA link=["1"]
    table ResourceTable
      Axe = 9  db_type=3 type=[20, 21]
  )");
  // Colas is entered at 0, and the first soda made after that still counts as a new variety.
  LogIn({{"Axe", 1}}, {}, {{"Colas", 0}});
  Give({int64_t{8}, int64_t{1}, int64_t{5}});
  // Two sodas of one kind raise Colas to 2 and Varieties to 1. Both equips count for Equipped, but
  // the inventory holds no resource with uid 5, so Axes gets 1. Catches goes to 5, and a maximum
  // of 1 does not lower it.
  EXPECT_TRUE(RunSteps(R"(
    F_COUNTER_FOR_SODA_MAKE_TIMES SODA_TID=given.1
    F_COUNTER_FOR_SODA_MAKE_TIMES SODA_TID=given.1
    F_COUNTER_FOR_EQUIP_TOOL CONTAINER_TID=1 UID=given.2
    F_COUNTER_FOR_EQUIP_TOOL CONTAINER_TID=1 UID=given.3
    F_COUNTER_ADD COUNTER_TYPE=Catch ADD_VALUE=given.3
    F_COUNTER_SET_MAX COUNTER_TYPE=Catch VALUE=given.2)"));
  // The display step is given no ship and fails, which also undoes the 5 added before it.
  EXPECT_FALSE(RunSteps("F_COUNTER_ADD COUNTER_TYPE=Catch ADD_VALUE=given.3\nF_COUNTER_FOR_DISPLAY_SHIP"));
  EXPECT_THAT(
      (Numbers{Counted("Colas"), Counted("Varieties"), Counted("Equipped"), Counted("Axes"), Counted("Catches")}),
      ElementsAre(2, 1, 2, 1, 5));

  // The first soda's tid is 1; there is none of 0.
  Give({int64_t{1}, int64_t{0}});
  EXPECT_TRUE(RunSteps("F_COUNTER_FOR_SODA_MAKE_TIMES SODA_TID=given.1"));
  EXPECT_FALSE(RunSteps("F_COUNTER_FOR_SODA_MAKE_TIMES SODA_TID=given.2"));
  EXPECT_EQ(Counted("FirstSodas"), 1);
}

TEST_F(SmallUnitTest, EachActionReachesItsOwnCounter) {
  Install(R"(
    properties Own = 1
      PLANTING_GIGANTISM
    table ResourceTable
      Cola = 8  type=[20, 21]
    table TwResourceComposeStaticTable
      8
  )");
  // With this set, a harvest raises the gigantism counter as well as the plain one, so HARVEST
  // stands in the table twice.
  Set(DynamicPropertyCode::PLANTING_GIGANTISM, true);
  Give({int64_t{8}});
  // A link of two parts, the entity's tid and the work type.
  const std::string subject = Format("\"{0}\", \"3\"", Id("Subject"));
  const std::tuple<const char*, const char*, std::string> cases[] = {
      {"COLLECT_WATER", "WATER_COLLECT_TIMES", ""},
      {"EXPRESS_ORDER_FLUSH_TIMES", "EXPRESS_ORDER_FLUSH_TIMES", ""},
      {"HARVEST", "PLANTATION_TOTAL_GIGANTISM_HARVEST_TIMES", ""},
      {"HARVEST", "PLANTATION_TOTAL_HARVEST_TIMES", ""},
      {"DISPLAY_SHIP SHIP_TID=given.1", "DISPLAY_SHIP_COUNT", R"("8")"},
      {"USE_SODA_ON_BAG SODA_TID=given.1", "BAG_SODA_ADD", R"("8")"},
      {"INSECT_WORK_COUNT WORK_TYPE=3", "INSECT_WORK_COUNT_FOR_SPECIFIED_ENTITY_AND_WORK", subject},
      {"MAKE_SPECIFIED_TYPE_RESOURCE_COUNT RES_TID=given.1", "MAKE_SPECIFIED_TYPE_RESOURCE_COUNT", R"("21")"},
      {"MAKE_RESOURCE_COMPOSE_STATIC_FORMULA_TIMES FORMULA=given.1", "MAKE_RESOURCE_COMPOSE_STATIC_FORMULA_TIMES",
       R"("8")"},
  };
  constexpr Tid kFirstCounter = 900;
  std::string counters;
  // Both loops walk the cases in the same order, so the case at index i has counter 900 + i in
  // each. An empty link becomes an empty list.
  for (Tid counter = kFirstCounter; const auto& [step, type, link] : cases) {
    counters += Format("table CounterTypeTable\n  CounterTypeCode.{0}\n", type);
    counters += Format("table CounterTable\n  {0}  type=CounterTypeCode.{1} link=[{2}]\n", counter++, type, link);
  }
  Install(counters);
  for (Tid counter = kFirstCounter; const auto& [step, type, link] : cases) {
    // Starting at 10, the counter must reach 11, which shows one addition to the stored count and
    // not a counter begun afresh.
    LogIn({}, {}, {{counter, 10}});
    EXPECT_TRUE(RunSteps(Format("F_COUNTER_FOR_{0}", step))) << step;
    EXPECT_EQ(Counted(counter++), 11) << type;
  }
}

TEST_F(SmallUnitTest, ThePlayerEndsOnlyATaskThatIsComplete) {
  Install("table TaskTable  type=TaskTypeCode.MAIN counter=[Catches] counter_value=[3]\n  7\n  8");
  LogIn({}, {MakeTask(7, TaskState::Complete), MakeTask(8)});
  const auto ending = [](int64_t tid) { return Values{{ComputeUnitCode::TASK_OVER, tid}}; };
  // Task 7 is complete and ends. Task 8 exists but is not complete, and 9 is not in the table,
  // which has an error of its own.
  EXPECT_TRUE(RunSteps("task = TASK_OVER\nASSERT_TASK_OVER_FOR_MEMORY TASK_TID=task", ending(7)));
  EXPECT_FALSE(RunAgain(ending(8)));
  EXPECT_EQ(ErrorId(), ErrorCode::TASK_OVER_OVER_FAIL);
  EXPECT_FALSE(RunAgain(ending(9)));
  EXPECT_EQ(ErrorId(), ErrorCode::TASK_OVER_INVALID_TID);
}

TEST_F(SmallUnitTest, BuffsAreChosenByTidOrConditionAndReachAChildsWaitingFlow) {
  Install(R"(
    table TwBuffTable  life=100
      1  condition=3
      2  condition=4
      3  condition=3
    entity Slot = 60  parent=Subject
      flow Work = 61
        Wait static.1=1000
  )");
  const Ref<Entity> busy = AddEntity("Slot", {}, Subject()), idle = AddEntity("Slot", {}, Subject());
  // Wait keeps this flow among busy's running flows. idle has none and is passed over without
  // failing the run.
  Run(busy, "Slot.Work");
  Give({Numbers{1, 2, 3}, Numbers{idle->Uid(), busy->Uid()}, Numbers{3}});
  // Condition 3 picks buffs 1 and 3, and dropping 3 leaves 1 for this run. The entity still has
  // both, so the waiting flow gets 3 and 1.
  EXPECT_TRUE(RunSteps(R"(
    BUFF_ADD_BY_TIDES_MEMORY IDS=given.1
    BUFF_EXTRACT_BY_CONDITIONS CONDITIONS=[3] LEVEL=1
    BUFF_ABANDON_BY_TIDES_MEMORY IDS=given.3
    BUFF_EXTRACT_BY_CONDITION_FOR_RUNNING_FLOW ID=3 FLOW=61 LEVEL=2 UID_LIST=given.2)"));
  EXPECT_THAT(ToPlain(reached->record->BuffMap()), ElementsAre(Pair(Subject()->Uid(), Numbers{1})));
  EXPECT_THAT(ToPlain(busy->FlowRunningMap()->GetItem(61)->BuffMap()),
              ElementsAre(Pair(Subject()->Uid(), Numbers{3, 1})));
  EXPECT_FALSE(RunAgain());
  EXPECT_EQ(ErrorId(), ErrorCode::BUFF_ADD_BY_TIDES_MEMORY_BUFF_EXIST);

  EXPECT_TRUE(RunSteps("BUFF_REMOVE_BY_CONDITIONS CONDITIONS=[3]"));
  EXPECT_EQ(Subject()->BuffList()->Count(), 1);
  EXPECT_TRUE(Subject()->FindBuff(2));

  // A listed uid without an entity fails the run.
  Give({Numbers{busy->Uid(), 999}});
  // busy comes before 999 and could have received buff 2, which has condition 4. Its unchanged map
  // shows that the failed run left nothing behind.
  EXPECT_FALSE(RunSteps("BUFF_EXTRACT_BY_CONDITION_FOR_RUNNING_FLOW ID=4 FLOW=61 LEVEL=2 UID_LIST=given.1"));
  EXPECT_THAT(ToPlain(busy->FlowRunningMap()->GetItem(61)->BuffMap()),
              ElementsAre(Pair(Subject()->Uid(), Numbers{3, 1})));
}

TEST_F(SmallUnitTest, BuffsListedInMemoryAreTakenFromTheEntityAtTheLevelAsked) {
  Install(R"(
    table TwBuffTable  life=100
      1
      2
  )");
  const Ref<Entity> parent = Subject();
  Give({Numbers{1, 2}});
  ASSERT_TRUE(RunSteps("BUFF_ADD_BY_TIDES_MEMORY IDS=given.1"));
  SetSubject(AddEntity("Subject", {}, parent));

  // LEVEL counts upwards from the entity that runs the step: 1 is the child itself, 2 its parent,
  // which carries the buffs added above.
  Give({Numbers{2}});
  EXPECT_TRUE(RunSteps("BUFF_EXTRACT_BY_TIDES_MEMORY IDS=given.1 LEVEL=2"));
  EXPECT_THAT(ToPlain(reached->record->BuffMap()), ElementsAre(Pair(parent->Uid(), Numbers{2})));
  EXPECT_TRUE(RunSteps("BUFF_EXTRACT_BY_TIDES_MEMORY IDS=given.1 LEVEL=1"));
  EXPECT_EQ(reached->record->BuffMap()->Count(), 0) << "the child itself carries none";
  EXPECT_TRUE(RunSteps("BUFF_EXTRACT_BY_TIDES_MEMORY IDS=given.2 LEVEL=2"));
  EXPECT_EQ(reached->record->BuffMap()->Count(), 0) << "without a list nothing matches";
  EXPECT_FALSE(RunSteps("BUFF_EXTRACT_BY_TIDES_MEMORY IDS=given.1"));
  EXPECT_EQ(ErrorId(), 0) << "a level that cannot be read fails the step without an error of its own";
}

TEST_F(SmallUnitTest, AValueIsRaisedByTheStepsStaticBuffsAndNothingIsWrittenForNone) {
  Install(R"(
    table TwBuffTable  style=BuffStyleCode.PER_HUNDRED life=3600
      Swift = 45  type=BuffTypeCode.STATIC_PROPERTY value=100
  )");
  const Ref<Entity> subject = Subject();
  OnWorker([&] { subject->BuffList()->AddItem(Buff::New(Id("Swift"), kStartTime, 3'600'000)); });
  constexpr std::string_view kRaise = R"(
    BUFF_EXTRACT_BY_TYPE  ID=BuffTypeCode.STATIC_PROPERTY LEVEL=1
    HANDLE_VALUE_DOUBLE_BUFF_STATIC_PROP  INPUT_VALUE=given.1)";
  // Looks for the key itself, which tells a value not written from a written 0.
  const auto written = [&] {
    return reached->memory.contains(MemoryKey(ComputeUnitCode::HANDLE_VALUE_DOUBLE_BUFF_STATIC_PROP, 1));
  };
  Give({2.5});
  ASSERT_TRUE(RunSteps(kRaise));
  // 100 per hundred of the value is added on top of it: 2.5 + 2.5 = 5.
  EXPECT_EQ(Output<double>(ComputeUnitCode::HANDLE_VALUE_DOUBLE_BUFF_STATIC_PROP), 5);
  for (const double none : {0.0, -1.0}) {
    Give({none});
    ASSERT_TRUE(RunSteps(kRaise)) << none;
    EXPECT_FALSE(written()) << none;
  }
}

}  // namespace
}  // namespace rules::logic
