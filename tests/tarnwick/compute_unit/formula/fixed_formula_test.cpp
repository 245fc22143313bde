/*
 * Tests formulas with a fixed price and product, for compositions and conversions alike, by
 * running each test once per kind. The "$" in a step is replaced by the kind, and the helpers also
 * build error names and client parameters from the step's own name. One catalogue object serves
 * both kinds from a single table of rows. Formulas are made at once or go through the queue:
 * adding, paying, working off and collecting. Input and output steps only stage resources; the
 * RESOURCE_HANDLE steps behind them move what is staged in or out of the bag.
 */
#include "support/tarnwick/inventory_test.h"
#include "tarnwick/external_action/formula_catalogues.h"

namespace tarnwick {
namespace {

using Properties = DynamicPropertyCode;
using Items = MemoryResources;
using testing::ElementsAre;

// The expectations contain these numbers as text, for example "13" for the secret formula or "[12,
// 11]" for a queue of stone and axe.
constexpr Tid kAxeFormula = 11, kStoneFormula = 12, kSecretFormula = 13, kForeignFormula = 14, kLateFormula = 15;
// Packages. That of a product has the product's tid.
constexpr Tid kPlainCost = 1, kStudyCost = 2, kCostByCount = 20;
// kWorkshop has to equal the number that the test of shared lists gives to its Workshop entity.
constexpr Tid kTask = 7, kWorkshop = 100;

// Both interfaces read the same rows, so a rule that holds for one kind can be checked for the
// other with the same data. Lookups by tid expect a formula that is in the table.
struct TestFormulas : IResourceComposeStatic, IResourceConversion {
  struct Row {
    Tid maker = 0, product = 0, study = 0;
    std::vector<Tid> conditions, keys;
  };

  std::vector<Tid> GetFormulaTidesByEntity(Tid) override { return rows.Keys(); }
  std::vector<Tid> GetConditions(Tid tid) override { return rows.At(tid).conditions; }
  std::vector<Tid> GetKeys(Tid tid) override { return rows.At(tid).keys; }
  Tid GetStudy(Tid tid) override { return rows.At(tid).study; }
  Tid GetInput(Tid) override { return 0; }
  // Only the axe has a price. The 0 for the others names no package, so they cost nothing.
  Tid GetInputByEntity(Ptr<Entity>, Tid tid) override { return tid == kAxeFormula ? kPlainCost : 0; }
  Tid GetInputByCount(int32_t count, Tid) override { return kCostByCount + count; }
  /// Only the third try succeeds. No draw is as low as the chance of the others.
  float GetStudyProbability(Tid, int64_t failTimes) override { return failTimes == 2 ? 1 : -1; }
  Tid GetEntity(Tid tid) override { return rows.At(tid).maker; }
  Tid GetResource(Tid tid) override { return rows.At(tid).product; }
  // The maker comes second in the list, behind an entity that nobody has, so a check that looked
  // at the first entry alone would fail.
  std::vector<Tid> GetEntities(Tid tid) override { return {404, GetEntity(tid)}; }
  Tid GetOutput(Tid tid) override { return GetResource(tid); }

  OrderedMap<Tid, Row> rows;
};

/// Every test runs for both kinds. A "$" in a step or a name stands for the kind.
class FixedFormulas : public InventoryTest, public testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    InventoryTest::SetUp();
    const Tid own = Id("Subject");
    // Each row differs from the plain ones in one respect: the secret formula must be studied and
    // asks for wood and a bucket as keys, the foreign one belongs to the workshop, and the late
    // one waits for a task. A study tid of 0 means that no study is needed.
    formulas->rows = {{kAxeFormula, {own, Items::kAxe}},
                      {kStoneFormula, {own, Items::kStone}},
                      {kSecretFormula, {own, Items::kStone, kStudyCost, {}, {Items::kWood, Items::kBucket}}},
                      {kForeignFormula, {kWorkshop, Items::kStone}},
                      {kLateFormula, {own, Items::kStone, 0, {kTask}}}};
    RegisterExternalAction(formulas);
    // The plain cost is 2 wood and 1000 milliseconds, and the study cost 3 wood. Packages 20 and
    // 24 are the prices by count, for counts 0 and 4.
    inventory->packages = {{kPlainCost, {{{Items::kWood, 2}}, 1000}}, {kStudyCost, {{{Items::kWood, 3}}}},
                           {kCostByCount, {{{Items::kCoin, 1}}}},     {kCostByCount + 4, {{{Items::kCoin, 5}}}},
                           {Items::kAxe, {{{Items::kAxe, 1}}}},       {Items::kStone, {{{Items::kStone, 1}}}}};
    tasks->rows[kTask] = {};
    OnWorker([&] { tasks->Login(); });
    // Steps refer to these by position: given.1 is the axe, given.2 the secret formula, given.3
    // the foreign one and given.4 the late one.
    Give({kAxeFormula, kSecretFormula, kForeignFormula, kLateFormula});
  }

  std::string Fill(std::string text) const {
    // The loop ends because the kinds themselves contain no "$".
    for (size_t at; (at = text.find('$')) != text.npos;) text.replace(at, 1, GetParam());
    return text;
  }
  int64_t CodeOf(const std::string& name) const { return Constant(Fill(name)); }
  bool Play(const std::string& steps) { return RunSteps(Fill(steps)); }
  // The client's value is filed under the code of the first unit in `step`, so a step that takes
  // one has to come first in the text.
  Values ParamOf(const std::string& step, const Any& value) const { return {{CodeOf(UnitOf(step)), value}}; }
  bool Play(const std::string& steps, const Any& param) { return RunSteps(Fill(steps), ParamOf(steps, param)); }
  /// `role` is the end of the error's name.
  void Refused(const std::string& step, const std::string& role, std::string_view values = {}, const Any& param = {}) {
    ExpectRefusal(Fill(step), CodeOf(UnitOf(step) + "_" + role), values, ParamOf(step, param));
  }
  // Cuts at the first space or line break. Without either, the search gives npos and substr
  // returns the whole text.
  static std::string UnitOf(const std::string& step) { return step.substr(0, step.find_first_of(" \n")); }

  /// Has the tasks completed a second apart.
  void Complete(const std::vector<Tid>& formulaTids) {
    // These runs have no wait of their own, so each task is completed at the present time of the
    // clock: 1000, 2000 and so on after the start.
    for (const Tid tid : formulaTids) {
      Clock::AdvanceMilliseconds(1000);
      Set(Properties::QUEUE_CURRENT_TASK, tid);
      ASSERT_TRUE(RunSteps("LOOP_BY_QUEUE_EXTRACT_TO_COMPLETED_TASK"));
    }
  }

  const std::shared_ptr<TestFormulas> formulas = std::make_shared<TestFormulas>();
  const std::string add = "LOOP_BY_QUEUE_FOR_RESOURCE_$_ADD QUEUE_CAPACITY=3\n";
  const std::string collect = "RESOURCE_$_RESOURCE_OUTPUT_BY_QUEUE_COMPLETED\n";
  const std::string collectAll = "RESOURCE_$_RESOURCE_OUTPUT_BY_QUEUE_ALL_COMPLETED\n";
};
INSTANTIATE_TEST_SUITE_P(Kinds, FixedFormulas, testing::Values("COMPOSE_STATIC", "CONVERSION"));

TEST_P(FixedFormulas, AreMadeAtOnce) {
  Own({{Items::kWood, 3}});
  ASSERT_TRUE(Play(R"(
    RESOURCE_$_RESOURCE_INPUT_BY_MEMORY FORMULA_TID=given.1
    RESOURCE_HANDLE_INPUT_WITHOUT_TIME CONTAINER=Bag
    RESOURCE_$_RESOURCE_OUTPUT_BY_MEMORY FORMULA_TID=given.1
    RESOURCE_HANDLE_OUTPUT CONTAINER=Bag)"));
  // 3 wood less the price of 2 leaves 1, and the axe is added.
  EXPECT_EQ(Bag(), "101x1 103x1");
}

TEST_P(FixedFormulas, AreQueuedPaidForAndWorkedOff) {
  Own({{Items::kWood, 3}});
  // The order of steps matters: the formula is queued first, and the input step then reads its
  // price from the last entry of the queue.
  const std::string order =
      add + "RESOURCE_$_RESOURCE_INPUT_BY_QUEUE_ALL_LAST\nRESOURCE_HANDLE_INPUT_WITHOUT_TIME CONTAINER=Bag";
  ASSERT_TRUE(Play(order, kStoneFormula));
  ASSERT_TRUE(Play(order, kAxeFormula));
  // One wood is left and the axe costs 2. The queue still has room, so it is the payment that
  // fails, and it takes the new entry back with it: the queue stays at two.
  EXPECT_FALSE(Play(order, kAxeFormula));
  EXPECT_EQ(Dump(Property(Properties::QUEUE_ALL_TASK)), "[12, 11]");

  // The stone is worked off first because it was queued first. Its current task has to be removed
  // before the axe can be taken from the queue.
  ASSERT_TRUE(Play(R"(
    LOOP_BY_QUEUE_EXTRACT_TO_CURRENT_TASK
    RESOURCE_$_RESOURCE_OUTPUT_BY_QUEUE_CURRENT
    RESOURCE_HANDLE_OUTPUT CONTAINER=Bag
    LOOP_BY_QUEUE_REMOVE_CURRENT_TASK
    LOOP_BY_QUEUE_EXTRACT_TO_CURRENT_TASK
    RESOURCE_$_RESOURCE_INPUT_BY_QUEUE_CURRENT)"));
  EXPECT_EQ(Bag(), "101x1 102x1");
  // No step follows that would take the wood, so the price of the axe is staged while the bag
  // above still holds its 1 wood.
  EXPECT_EQ(Staged(), "{101: 2}");
  EXPECT_EQ(reached->record->ResourceTime()->Value(), 1000);
}

TEST_P(FixedFormulas, BusyChildrenAndUncollectedTasksFillTheQueue) {
  Complete({kAxeFormula});
  Set(Properties::QUEUE_CURRENT_TASK, kAxeFormula);
  AddEntity("Subject", {}, Subject());
  AddEntity("Subject", {{Properties::QUEUE_CURRENT_TASK, kAxeFormula}}, Subject());
  // The completed task and the busy child take two of the three places, and this one takes the
  // last. The idle child and the entity's own current task take none, or this addition would be
  // refused already.
  ASSERT_TRUE(Play(add, kAxeFormula));
  Refused(add, "TASK_QUEUE_FULL", "", kAxeFormula);
}

TEST_P(FixedFormulas, ThePriceMayFollowACount) {
  const std::string input = "RESOURCE_$_RESOURCE_INPUT_FOR_ACCOUNT_BY_";
  ASSERT_TRUE(Play(input + "MEMORY FORMULA_TID=given.1"));
  EXPECT_EQ(Staged(), "{109: 1}");
  // The step asks for the price one below the number in the map: 5 for the axe gives package 20 +
  // 4 with 5 coins, and 1 for the stone gives package 20 with 1 coin, together 6. With no map at
  // all, as above, the price is that of count 0.
  Set(Properties::INTEGER_INTEGER_MAP, Dictionary<Tid, Int64>::New(CountMap{{kAxeFormula, 5}, {kStoneFormula, 1}}));
  Set(Properties::QUEUE_CURRENT_TASK, kStoneFormula);
  ASSERT_TRUE(Play(add + input + "QUEUE_ALL_LAST\n" + input + "QUEUE_CURRENT", kAxeFormula));
  EXPECT_EQ(Staged(), "{109: 6}");
}

TEST_P(FixedFormulas, CompletedTasksAreCollected) {
  Complete({kStoneFormula, kAxeFormula, kStoneFormula, kAxeFormula, kStoneFormula});
  // Index 1 is the second task, the axe completed at 2000. Its time leaves the list together with
  // it, and the start in the record is one millisecond before that completion.
  ASSERT_TRUE(Play(collect, 1));
  EXPECT_EQ(Staged(), "{} 103x1");
  EXPECT_EQ(reached->record->StartTime()->Value(), kStartTime + 1999);
  EXPECT_THAT(Get<List<Int64>>(Properties::QUEUE_COMPLETED_TASK_TIME),
              ElementsAre(kStartTime + 1000, kStartTime + 3000, kStartTime + 4000, kStartTime + 5000));

  // Three stones and an axe are left. The second collection finds nothing more and neither fails
  // nor adds anything. The recorded start now follows the last completion, 5000 - 1.
  ASSERT_TRUE(Play(collectAll + collectAll));
  EXPECT_EQ(Staged(), "{} 102x3 103x1");
  EXPECT_EQ(reached->record->StartTime()->Value(), kStartTime + 4999);
  // The three lists belong together by index, so a collection has to empty them all.
  for (const Tid list : {Properties::QUEUE_COMPLETED_TASK, Properties::QUEUE_COMPLETED_TASK_TIME,
                         Properties::QUEUE_COMPLETED_TASK_BUFF}) {
    EXPECT_EQ(Dump(Property(list)), "[]");
  }
}

// A composition's collection names its one product; a conversion's names them as a list.
TEST_P(FixedFormulas, ACollectedCompositionHandsItsProductToTheNextStep) {
  if (GetParam() != std::string_view("COMPOSE_STATIC")) GTEST_SKIP();
  Own({});
  Complete({kStoneFormula});
  // Play would take "made" for the name of the unit, so the parameter is built from `collect`
  // itself.
  ASSERT_TRUE(RunSteps(Fill("made = " + collect + "RESOURCE_HANDLE_OUTPUT_FOR_RESOURCE CONTAINER=Bag RESOURCE=made"),
                       ParamOf(collect, 0)));
  EXPECT_EQ(Bag(), "102x1");
}

// A collection of every completed task names all their products, as a list, for the next step to put away.
TEST_P(FixedFormulas, ACollectionOfAllHandsTheProductsToTheNextStep) {
  Own({});
  Complete({kStoneFormula, kAxeFormula, kStoneFormula});
  ASSERT_TRUE(Play("made = " + collectAll + "RESOURCE_HANDLE_OUTPUT_FOR_RESOURCES CONTAINER=Bag RESOURCES=made"));
  EXPECT_EQ(Bag(), "102x2 103x1");
}

TEST_P(FixedFormulas, ABuffAtTheCompletionCountsHoweverLateTheCollection) {
  Own({});
  buffs->kinds[1] = {.type = BuffTypeCode::RESOURCE_OUTPUT, .value = 200, .life = 5000};
  Set(Properties::QUEUE_CURRENT_TASK, kStoneFormula);
  ASSERT_TRUE(Play("BUFF_ADD_BY_TID ID=1\nBUFF_EXTRACT_BY_TID ID=1 LEVEL=1\nLOOP_BY_QUEUE_EXTRACT_TO_COMPLETED_TASK"));
  // The buff has a life of 5000, so it is long over when the product is collected. Its 200 percent
  // still counts, because it was running at the completion: 1 stone becomes 3.
  Clock::AdvanceMilliseconds(60'000);
  ASSERT_TRUE(Play(collect + "RESOURCE_HANDLE_OUTPUT CONTAINER=Bag", 0));
  EXPECT_EQ(Bag(), "102x3");
}

TEST_P(FixedFormulas, Refusals) {
  Own({{Items::kWood, 1}});
  Refused(add, "CLIENT_PARAM_FORMULA_ID_NOT_INT64", "", true);
  Refused(add, "FORMULA_ENTITY_TID_NOT_CURRENT", "14", kForeignFormula);
  Refused(add, "FORMULA_NOT_STUDY", "13", kSecretFormula);
  Refused(add, "CONDITION_NOT_REACH", "", kLateFormula);
  // This unit is named in full and not with "$", so the same step runs for both kinds.
  Refused("LOOP_BY_QUEUE_FOR_RESOURCE_COMPOSE_STATIC_ADD_BY_MEMORY FORMULA_TID=given.2", "FORMULA_NOT_STUDY", "13");
  Refused("RESOURCE_$_RESOURCE_INPUT_BY_MEMORY FORMULA_TID=given.3", "FORMULA_ENTITY_TID_NOT_CURRENT", "14");
  Refused("RESOURCE_$_RESOURCE_OUTPUT_BY_MEMORY FORMULA_TID=given.2", "FORMULA_NOT_STUDY", "13");
  Refused("RESOURCE_$_RESOURCE_INPUT_BY_QUEUE_ALL_LAST", "ALL_TASK_QUEUE_EMPTY");
  Refused("RESOURCE_$_RESOURCE_OUTPUT_BY_QUEUE_CURRENT", "CURRENT_TASK_NOT_RUNNING");
  Refused("RESOURCE_$_STUDY", "CLIENT_PARAM_NOT_EXIST");
  Refused("RESOURCE_$_STUDY_BY_CONFIG", "CLIENT_PARAM_NOT_EXIST");
  Refused("RESOURCE_$_STUDY_BY_CONFIG FORMULA=14", "FORMULA_ENTITY_TID_NOT_CURRENT");
  // The bag has the wood, so the key that is missing is the bucket, item 104.
  Refused("RESOURCE_$_STUDY_IGNORE_STUDIED FORMULA_TID=given.2", "KEY_NOT_EXIST", "item 104");
  Refused("RESOURCE_$_STUDY FORMULA_TID=given.4", "CONDITION_NOT_REACH");

  Complete({kForeignFormula, kAxeFormula});
  Refused(collect, "CLIENT_PARAM_TASK_INDEX_NOT_INT64");
  // The list has two tasks, so -1 and 2 lie just outside it. The last value would become the valid
  // index 1 if it were cut to 32 bits.
  for (const int64_t index : {int64_t{-1}, int64_t{2}, (int64_t{1} << 32) + 1}) {
    Refused(collect, "CLIENT_PARAM_TASK_INDEX_INVALID", ToText(index), index);
  }
  // The foreign formula was completed first, so it stands at index 0 and also stops the collection
  // of everything.
  Refused(collect, "FORMULA_ENTITY_TID_NOT_CURRENT", "14", 0);
  Refused(collectAll, "FORMULA_ENTITY_TID_NOT_CURRENT", "14");
  for (const std::string& step : {collect, collectAll}) {
    // Behind "if" a refused step is an unmet condition and the flow goes on. Both tasks must still
    // be there afterwards, so a refusal may not leave the lists half collected.
    ASSERT_TRUE(RunSteps(Fill("if " + step + "  LOOP_INTERRUPT"), ParamOf(step, 0)));
    EXPECT_EQ(Dump(Property(Properties::QUEUE_COMPLETED_TASK)), "[14, 11]");
  }

  // With its task over, the late formula can be queued, although it was refused before.
  OnWorker([&] { tasks->Login({MakeTask(kTask, TaskState::Over)}); });
  EXPECT_TRUE(Play(add, kLateFormula));
}

TEST_P(FixedFormulas, BelongAlsoToChildrenAndWithASharedListToEverybody) {
  Install("entity Workshop = 100\nproperties Shared = 77 target=Group\n  Known = 900032");
  const std::string input = "RESOURCE_$_RESOURCE_INPUT_BY_MEMORY FORMULA_TID=given.3";
  // The shared list makes the foreign formula usable while the subject still has nothing to do
  // with the workshop. Below, the list is not named, and having the workshop as parent is enough.
  EXPECT_TRUE(Play(input + " on=Known"));
  SetSubject(AddEntity("Subject", {}, AddEntity("Workshop")));
  EXPECT_TRUE(Play(input));
}

TEST_P(FixedFormulas, AFailedStudyIsPaidForAndRaisesTheChance) {
  Own({{Items::kWood, 10}, {Items::kBucket, 1}});
  const Tid failTimes = CodeOf("RESOURCE_$_STUDY_FAIL_TIMES"), studied = CodeOf("RESOURCE_$_FORMULA_LIST");
  const std::string study = "RESOURCE_$_STUDY FORMULA_TID=given.2\n";
  // A failed study does not fail the flow: the error is reported, the step behind it still takes
  // the 3 wood and the failure is counted. Otherwise the price and the count would be undone.
  ASSERT_TRUE(Play(study + "RESOURCE_HANDLE_INPUT_WITHOUT_TIME CONTAINER=Bag"));
  EXPECT_EQ(ErrorId(), CodeOf("RESOURCE_$_STUDY_FORMULA_STUDY_FAIL"));
  ASSERT_TRUE(RunAgain());
  EXPECT_EQ(Get<Int64>(failTimes), 2);
  EXPECT_EQ(Dump(Property(studied)), "[]");

  // The third try finds two failures and succeeds. Three tries at 3 wood leave 1 of 10. The bucket
  // is still there, since a key has to be owned but is not used up.
  ASSERT_TRUE(RunAgain());
  EXPECT_EQ(Bag(), "101x1 104x1");
  EXPECT_FALSE(Property(failTimes));
  EXPECT_TRUE(Play(add, kSecretFormula));
  Refused(study, "FORMULA_ALREADY_STUDY");

  // Studying again is possible with the variant that ignores what is known. It stages the price
  // once more but does not enter 13 a second time, and the 2 failures set here make it succeed.
  Set(failTimes, 2);
  ASSERT_TRUE(Play("RESOURCE_$_STUDY_IGNORE_STUDIED_BY_CONFIG FORMULA=13"));
  EXPECT_EQ(Staged(), "{101: 3}");
  EXPECT_EQ(Dump(Property(studied)), "[13]");
  Set(failTimes, 1);
  ASSERT_TRUE(Play("RESOURCE_$_STUDY_CLEAR_TIMES"));
  EXPECT_FALSE(Property(failTimes));
}

// The catalogues are the game's: until one is registered, its kind owns no formula and makes nothing.
TEST_F(InventoryTest, AKindWithoutItsCatalogueOwnsNoFormula) {
  // The bag could pay for the axe, so the refusal comes from the formula having no owner and not
  // from the price.
  Own({{Items::kWood, 3}});
  Give({kAxeFormula});
  for (const std::string kind : {"COMPOSE_STATIC", "CONVERSION"}) {
    const std::string input = "RESOURCE_" + kind + "_RESOURCE_INPUT_BY_MEMORY";
    ExpectRefusal(input + " FORMULA_TID=given.1", Constant(input + "_FORMULA_ENTITY_TID_NOT_CURRENT"), "11");
  }
}

}  // namespace
}  // namespace tarnwick
