/*
 * Runs short scripts of steps that queue, check, collect, study and match a machine's formulas,
 * and compares the error ids, outputs and properties they leave. SetUp installs the tables that
 * the tests share, and a test adds rows of its own with Install. Values handed to Give are read by
 * the scripts as given.1, given.2 and so on. RunAgain repeats the script run last, so the order of
 * runs matters: what a passing run stored is what the next one starts from.
 */
#include <set>

#include "base/system/clock.h"
#include "rules/common.h"
#include "rules/logic/base/game_unit.h"
#include "support/rules/game_logic_test.h"
#include "support/rules/recorded_analytics.h"

namespace rules::logic {
namespace {

using testing::ElementsAre;

using Tids = std::vector<Tid>;
using PackageProperty = tarnwick::DynamicPropertyCode;

class MachineTest : public GameLogicTest {
 protected:
  void SetUp() override {
    StartGame();
    // Values on a table's own line hold for its rows unless a row sets the same column: the
    // conversions take Logs and give Shavings, but Saw gives Planks, which is two of Plank. Apart
    // from Saw, each conversion has one obstacle: Plane must be studied, Carve needs the task
    // Lesson, and Foreign belongs to entity 55.
    Install(R"(
      properties Own = 1
        EXTEND_QUEUE_COUNT
        G_UNLOCKED_RESOURCES
        G_WAIT_UNLOCK_RESOURCES
        G_STUDIED_STATIC_FORMULA
        G_STUDIED_CONVERSION_FORMULA
        F_CAPSULE_UNLOCKED_STATE
        F_CAPSULE_COUNT_MAP
        F_CAPSULE_MAX_COUNT_MAP
        F_CAPSULE_MAX_LEVEL_MAP
        RESOURCE_COMPOSE_DYNAMIC_INGREDIENT_TID_COUNT_MAP
      table ResourceTable  db_type=2 type=[900]
        Wood = 7
        Plank = 8
        Mill = 9  type=[ResourceTypeCode.CAPSULE]
        Chair = 10
        Shaving = 11
      table ResourcePackageTable
        Logs = 30  resource=[Wood] count=[1]
        Planks = 31  resource=[Plank] count=[2]
        Shavings = 32  resource=[Shaving] count=[1]
      table TaskTable
        Lesson = 20  type=TaskTypeCode.MAIN counter=[Catches] counter_value=[3]
      table TwResourceConversionTable  entities=[Subject] input=[Logs] output=Shavings
        Saw = 1  output=Planks
        Plane = 2  study=Logs
        Carve = 3  condition=[Lesson]
        Foreign = 4  entities=[55]
      table CapsuleConversionFormulaInfoTable  capsule=Mill
        1  level=1 rank_limit=2
        2
        3
      table TwResourceComposeStaticTable  entity=Subject
        MakeMill = 5  target=Mill
        MakeChair = 6  target=Chair study=Logs
      table CapsuleStaticFormulaInfoTable
        6  capsule=Mill
    )");
  }
};

TEST_F(MachineTest, AFullQueueTakesAnotherFormulaOnceItIsExtended) {
  Install("table QueueExtendTable\n  1  input_resource_pack=Logs\n  2  condition=Lesson");
  const char* queuing = "LOOP_BY_QUEUE_FOR_RESOURCE_CONVERSION_ADD_BY_MEMORY FORMULA_TID=given.1 QUEUE_CAPACITY=1";
  // The order counts. The first three are refused and leave the queue empty, the fourth fills its
  // one place, and the same formula is then refused for want of room.
  const std::pair<const char*, int64_t> attempts[] = {
      {"Foreign", ErrorCode::LOOP_BY_QUEUE_FOR_RESOURCE_CONVERSION_ADD_BY_MEMORY_FORMULA_ENTITY_TID_NOT_CURRENT},
      {"Plane", ErrorCode::LOOP_BY_QUEUE_FOR_RESOURCE_CONVERSION_ADD_BY_MEMORY_FORMULA_NOT_STUDY},
      {"Carve", ErrorCode::LOOP_BY_QUEUE_FOR_RESOURCE_CONVERSION_ADD_BY_MEMORY_CONDITION_NOT_REACH},
      {"Saw", 0},
      {"Saw", ErrorCode::LOOP_BY_QUEUE_FOR_RESOURCE_CONVERSION_ADD_BY_MEMORY_TASK_QUEUE_FULL},
  };
  for (const auto& [formula, refusal] : attempts) {
    Give({Id(formula), Tids{1, 2}});
    EXPECT_EQ(RunSteps(queuing), refusal == 0) << formula;
    EXPECT_EQ(ErrorId(), refusal) << formula;
  }

  const auto analytics = RecordedAnalytics::Start();
  // given.2 is still the list of offers from the last attempt. Offer 1 has no condition and asks
  // for Logs; the run after it meets offer 2, whose condition Lesson is not fulfilled.
  EXPECT_TRUE(RunSteps("F_EXTEND_QUEUE_COUNT_CHECK EXTEND_INFO=given.2"));
  EXPECT_EQ(Output<Tid>(ComputeUnitCode::F_EXTEND_QUEUE_COUNT_CHECK), Id("Logs"));
  EXPECT_FALSE(RunAgain());
  Settle();
  EXPECT_THAT(analytics->Take(),
              ElementsAre(R"(mach_slots {"mach_id":)" + std::to_string(Subject()->Tid()) + R"(,"slots_id":1})"));
  // The capacity passed in is still 1. The one extension is added to it, so a second Saw fits.
  EXPECT_TRUE(RunSteps(queuing));
  EXPECT_EQ(Dump(Property(PackageProperty::QUEUE_ALL_TASK)), "[1, 1]");

  EXPECT_TRUE(RunSteps("RESOURCE_CONVERSION_LEVEL_CHECK_BY_QUEUE_ALL_LAST"));
  EXPECT_FALSE(RunSteps("RESOURCE_CONVERSION_RANK_CHECK_BY_QUEUE_ALL_LAST"));
  EXPECT_EQ(ErrorId(), ErrorCode::RESOURCE_CONVERSION_RANK_CHECK_BY_QUEUE_ALL_LAST_ENTITY_LEVEL_NOT_MATCH);

  // An offer is counted from the first on: a purchase that fails in a condition leaves the count at 0.
  SetSubject(AddEntity("Subject"));
  Give({Tids{2}});
  // The if catches the failed check, so the run itself passes and what the check stored is kept.
  EXPECT_TRUE(RunSteps("if not F_EXTEND_QUEUE_COUNT_CHECK EXTEND_INFO=given.1\n  NOW_TIME"));
  EXPECT_EQ(Dump(Property(DynamicPropertyCode::EXTEND_QUEUE_COUNT)), "0");
}

TEST_F(MachineTest, LevelChecksWeighOnlyTheFormulaQueuedLastAndPassAtTheLevelItself) {
  Install(R"(
    table CapsuleConversionFormulaInfoTable  capsule=Mill
      40  level=4 rank_limit=3
    table CapsuleStaticFormulaInfoTable  capsule=Mill
      41  level=4 rank_limit=3
  )");
  struct Check {
    const char* unit;
    Tid first, last;  // the first would pass at any level here
    // The smallest level that passes with last in the queue: the row's level for the level checks,
    // its rank_limit for the rank checks.
    int64_t lowest, emptyError, levelError;
  };
  const Check checks[] = {
      {"RESOURCE_CONVERSION_LEVEL_CHECK_BY_QUEUE_ALL_LAST", 1, 40, 4,
       ErrorCode::RESOURCE_CONVERSION_LEVEL_CHECK_BY_QUEUE_ALL_LAST_ALL_TASK_QUEUE_EMPTY,
       ErrorCode::RESOURCE_CONVERSION_LEVEL_CHECK_BY_QUEUE_ALL_LAST_ENTITY_LEVEL_NOT_MATCH},
      {"RESOURCE_CONVERSION_RANK_CHECK_BY_QUEUE_ALL_LAST", 1, 40, 3,
       ErrorCode::RESOURCE_CONVERSION_RANK_CHECK_BY_QUEUE_ALL_LAST_ALL_TASK_QUEUE_EMPTY,
       ErrorCode::RESOURCE_CONVERSION_RANK_CHECK_BY_QUEUE_ALL_LAST_ENTITY_LEVEL_NOT_MATCH},
      {"RESOURCE_COMPOSE_STATIC_LEVEL_CHECK_BY_QUEUE_ALL_LAST", 6, 41, 4,
       ErrorCode::RESOURCE_COMPOSE_STATIC_LEVEL_CHECK_BY_QUEUE_ALL_LAST_ALL_TASK_QUEUE_EMPTY,
       ErrorCode::RESOURCE_COMPOSE_STATIC_LEVEL_CHECK_BY_QUEUE_ALL_LAST_ENTITY_LEVEL_NOT_MATCH},
      {"RESOURCE_COMPOSE_STATIC_RANK_CHECK_BY_QUEUE_ALL_LAST", 6, 41, 3,
       ErrorCode::RESOURCE_COMPOSE_STATIC_RANK_CHECK_BY_QUEUE_ALL_LAST_ALL_TASK_QUEUE_EMPTY,
       ErrorCode::RESOURCE_COMPOSE_STATIC_RANK_CHECK_BY_QUEUE_ALL_LAST_ENTITY_LEVEL_NOT_MATCH},
  };
  for (const Check& check : checks) {
    Set(tarnwick::DynamicPropertyCode::LEVEL, check.lowest);
    Set(PackageProperty::QUEUE_ALL_TASK, Tids{});
    EXPECT_FALSE(RunSteps(check.unit)) << check.unit;
    EXPECT_EQ(ErrorId(), check.emptyError) << check.unit;

    // The easier formula stands first and the harder one last. With rows 1 and 40, level 4 passes
    // and level 3 fails, although 3 would do for row 1, whose level is 1. A check that weighed the
    // first entry would let it through.
    Set(PackageProperty::QUEUE_ALL_TASK, Tids{check.first, check.last});
    EXPECT_TRUE(RunSteps(check.unit)) << check.unit << " at the level itself";
    Set(tarnwick::DynamicPropertyCode::LEVEL, check.lowest - 1);
    EXPECT_FALSE(RunSteps(check.unit)) << check.unit;
    EXPECT_EQ(ErrorId(), check.levelError) << check.unit;
  }
}

TEST_F(MachineTest, ACompletedConversionIsCollectedByItsIndex) {
  // The three lists run in parallel: the front entry of each describes one conversion, here
  // formula 1, which is Saw, with its time and an empty list of buffs.
  Set(PackageProperty::QUEUE_COMPLETED_TASK, Tids{1});
  Set(PackageProperty::QUEUE_COMPLETED_TASK_TIME, Tids{kStartTime});
  Set(PackageProperty::QUEUE_COMPLETED_TASK_BUFF, List<Object>::New(std::vector{List<Buff>::New()}));
  // The first step picks the completed entry that the second one turns into output; made carries
  // the formula on, and the last step puts the two Planks into the inventory.
  EXPECT_TRUE(RunSteps(R"(
    F_EXTRACT_COMPLETED_TASK_FOR_INT64
    made = RESOURCE_CONVERSION_RESOURCE_OUTPUT_BY_QUEUE_COMPLETED_BY_MEMORY
    RESOURCE_CONVERSION_OUTPUT_FIRST_TID FORMULA_TID=made.FORMULA_TID
    RESOURCE_HANDLE_OUTPUT CONTAINER=1)"));
  EXPECT_EQ(Output<Tid>(ComputeUnitCode::RESOURCE_CONVERSION_OUTPUT_FIRST_TID), Id("Plank"));
  EXPECT_EQ(Owned("Plank"), 2);
  EXPECT_FALSE(RunSteps("RESOURCE_CONVERSION_RESOURCE_OUTPUT_BY_QUEUE_COMPLETED_BY_MEMORY"));
  EXPECT_EQ(ErrorId(),
            ErrorCode::RESOURCE_CONVERSION_RESOURCE_OUTPUT_BY_QUEUE_COMPLETED_BY_MEMORY_PARAM_TASK_INDEX_INVALID);
}

TEST_F(MachineTest, ASlotFindsItsParentsFormulaForTheStagedResource) {
  Install(R"(
    entity Slot = 60  parent=Subject
      flow Choose = 61
        package = CLIENT_PARAM_INT64
        RESOURCE_PACKAGE_PARSE_FOR_MEMORY PACKAGE_ID=package
        RESOURCE_EXTRACT_FORMULA_TO_CURRENT_TASK
  )");
  const Ref<Entity> slot = AddEntity("Slot", {}, Subject());
  // The formulas searched belong to Subject and take Logs, so Planks find none. For Logs the
  // answer is Saw, which is stored on the slot itself.
  EXPECT_FALSE(Run(slot, "Slot.Choose", {{tarnwick::ComputeUnitCode::CLIENT_PARAM_INT64, Id("Planks")}}));
  EXPECT_EQ(ErrorId(), ErrorCode::RESOURCE_EXTRACT_FORMULA_TO_CURRENT_TASK_FORMULA_NOT_EXIST);
  EXPECT_TRUE(Run(slot, "Slot.Choose", {{tarnwick::ComputeUnitCode::CLIENT_PARAM_INT64, Id("Logs")}}));
  EXPECT_EQ(Get<Int64>(slot, PackageProperty::QUEUE_CURRENT_TASK), Id("Saw"));

  // The parent itself has none above it to ask.
  Give({Id("Planks")});
  EXPECT_FALSE(
      RunSteps("RESOURCE_PACKAGE_PARSE_FOR_MEMORY PACKAGE_ID=given.1\nRESOURCE_EXTRACT_FORMULA_TO_CURRENT_TASK"));
  EXPECT_EQ(ErrorId(), ErrorCode::RESOURCE_EXTRACT_FORMULA_TO_CURRENT_TASK_FORMULA_NOT_EXIST);
}

TEST_F(MachineTest, ACapsuleUnlocksWhatCanBeMadeWithItOnce) {
  Give({Resource::New(1, 9, 1), Id("MakeMill"), Tids{1, 2}});
  // MakeChair is listed twice but noted once. The capsule then unlocks Chair, now studied, and
  // Plank, which needs no study; Shaving stays closed. The second unlock comes after Plane is
  // studied and yet adds nothing, because this capsule has had its turn.
  EXPECT_TRUE(RunSteps(R"(
    RESOURCE_COMPOSE_STATIC_STUDY_BY_LEVEL_UP FORMULA_LIST=[MakeChair, MakeChair]
    RESOURCE_UNLOCK_BY_STATIC_FORMULA_STUDY FORMULA_TID=given.2
    F_CAPSULE_UNLOCK_RESOURCE RSOURCE=given.1
    RESOURCE_CONVERSION_STUDY_BY_LEVEL_UP FORMULA_LIST=[Plane]
    F_CAPSULE_UNLOCK_RESOURCE RSOURCE=given.1)"));
  EXPECT_THAT(Get<List<Int64>>(DynamicPropertyCode::G_STUDIED_STATIC_FORMULA), ElementsAre(6));
  EXPECT_THAT(Get<List<Int64>>(DynamicPropertyCode::G_UNLOCKED_RESOURCES), ElementsAre(10, 8));
  // The batch names Saw and Plane: Plank is already in the list and is not doubled, Shaving is
  // appended.
  EXPECT_TRUE(RunSteps("RESOURCE_UNLOCK_BY_CONVERSION_FORMULA_BATCH_STUDY FORMULA_TID_LIST=given.3"));
  EXPECT_THAT(Get<List<Int64>>(DynamicPropertyCode::G_UNLOCKED_RESOURCES), ElementsAre(10, 8, 11));
  EXPECT_FALSE(RunSteps("F_CAPSULE_CHECK_RESOURCE_BIND_ENTITY RESOURCE=given.1"));
}

TEST_F(MachineTest, AStudiedFormulaUnlocksNothingWithoutTheInventorysRules) {
  const auto rules = ResourceManager::ExternalAction();
  // The action is held by ResourceManager itself and would outlast this test, so it is put back
  // however the test is left.
  const ScopeExit restore([&] { ResourceManager::SetExternalAction(rules); });
  ResourceManager::SetExternalAction(nullptr);
  Give({Id("MakeChair")});
  EXPECT_TRUE(RunSteps("RESOURCE_UNLOCK_BY_STATIC_FORMULA_STUDY FORMULA_TID=given.1"));
  EXPECT_FALSE(Property(DynamicPropertyCode::G_UNLOCKED_RESOURCES));
  ResourceManager::SetExternalAction(rules);
  EXPECT_TRUE(RunAgain());
  EXPECT_THAT(Get<List<Int64>>(DynamicPropertyCode::G_UNLOCKED_RESOURCES), ElementsAre(10));
}

TEST_F(MachineTest, AStudyUnlocksWhatItsFormulasMakeAndRefusesWithoutAFormula) {
  Give({Id("MakeMill"), Tids{Id("Plane"), Id("Carve"), Id("Saw")}, int64_t{0}});
  EXPECT_TRUE(RunSteps("RESOURCE_UNLOCK_BY_STATIC_FORMULA_STUDY FORMULA_TID=given.1"));
  EXPECT_FALSE(Property(DynamicPropertyCode::G_UNLOCKED_RESOURCES)) << "a capsule is not unlocked by its study";
  // Plane and Carve both make Shaving, which is entered once, ahead of Plank because Saw comes
  // last in the list. That Plane is unstudied and Carve's condition unmet does not matter here.
  EXPECT_TRUE(RunSteps("RESOURCE_UNLOCK_BY_CONVERSION_FORMULA_BATCH_STUDY FORMULA_TID_LIST=given.2"));
  EXPECT_THAT(Get<List<Int64>>(DynamicPropertyCode::G_UNLOCKED_RESOURCES), ElementsAre(Id("Shaving"), Id("Plank")));

  // given.3 is 0, which no formula has. The last step gets no list at all and fails without an
  // error id, hence its 0.
  const struct {
    const char* steps;
    int64_t error;
  } refusals[] = {
      {"RESOURCE_UNLOCK_BY_STATIC_FORMULA_STUDY FORMULA_TID=given.3",
       ErrorCode::RESOURCE_UNLOCK_BY_STATIC_FORMULA_STUDY_FORMULA_ID_NOT_EXIST},
      {"RESOURCE_UNLOCK_BY_CONVERSION_FORMULA_STUDY FORMULA_TID=given.3",
       ErrorCode::RESOURCE_UNLOCK_BY_CONVERSION_FORMULA_STUDY_FORMULA_ID_NOT_EXIST},
      {"RESOURCE_UNLOCK_BY_ENTITY_CONFIG", ErrorCode::RESOURCE_UNLOCK_BY_ENTITY_CONFIG_RESOURCE_LIST_NOT_EXIST},
      {"RESOURCE_UNLOCK_BY_CONVERSION_FORMULA_BATCH_STUDY", 0},
  };
  for (const auto& [steps, error] : refusals) {
    EXPECT_FALSE(RunSteps(steps)) << steps;
    EXPECT_EQ(ErrorId(), error) << steps;
  }
}

TEST_F(MachineTest, CapsuleLimitsAreTheTablesAndWhatThePlayerHasAdded) {
  Install("table CapsuleFormulaInfoTable\n  5  max_count=1 max_level=2\ntable CapsuleMapTable\n  90  capsule=Mill");
  // The count allowed for formula 5 is the table's 1 plus the player's 1, so two runs pass and the
  // third is refused.
  Set(DynamicPropertyCode::F_CAPSULE_MAX_COUNT_MAP, Counts::New(CountMap{{5, 1}}));
  Give({Id("MakeMill"), int64_t{90}, int64_t{3}});
  EXPECT_TRUE(RunSteps("F_CAPSULE_PRODUCE_COUNT_LIMIT_CHECK FORMULA_ID=given.1"));
  EXPECT_TRUE(RunAgain());
  EXPECT_FALSE(RunAgain());
  EXPECT_EQ(ErrorId(), ErrorCode::F_CAPSULE_PRODUCE_COUNT_LIMIT_CHECK_COUNT_LIMIT);

  // Id 90 leads through CapsuleMapTable to Mill and so to formula 5, whose max_level is 2. Level 3
  // is refused until the player's map adds 1 to it.
  EXPECT_FALSE(RunSteps("F_CAPSULE_LEVEL_LIMIT_CHECK CAPSULE_ID=given.2 LEVEL=given.3"));
  EXPECT_EQ(ErrorId(), ErrorCode::F_CAPSULE_LEVEL_LIMIT_CHECK_LEVEL_LIMIT);
  Set(DynamicPropertyCode::F_CAPSULE_MAX_LEVEL_MAP, Counts::New(CountMap{{5, 1}}));
  EXPECT_TRUE(RunAgain());
}

TEST_F(MachineTest, OfTwoFormulasForOneCapsuleTheLevelCheckKeepsTheFirstAndSaysSoOnce) {
  Install(R"(
    table TwResourceComposeStaticTable  entity=Subject
      MakeMillAgain = 7  target=Mill
    table CapsuleFormulaInfoTable
      5  max_count=1 max_level=2
      7  max_count=1 max_level=9
  )");
  // Here the id is Mill's own tid, 9. Formula 5 allows level 2 and formula 7 allows 9, so a
  // refusal of level 3 shows that 5 was used.
  Give({int64_t{9}, int64_t{3}});
  EXPECT_FALSE(RunSteps("F_CAPSULE_LEVEL_LIMIT_CHECK CAPSULE_ID=given.1 LEVEL=given.2"));
  EXPECT_EQ(ErrorId(), ErrorCode::F_CAPSULE_LEVEL_LIMIT_CHECK_LEVEL_LIMIT);
  EXPECT_FALSE(RunAgain());
  // Both runs met the doubled formula, but one error was recorded. Its text says that two formulas
  // produce the capsule resource.
  EXPECT_THAT(TakeErrors(), ElementsAre(testing::HasSubstr("有两个配方生成胶囊资源[")));
}

TEST_F(MachineTest, IngredientsAreMatchedToAnOpenRecipeAndTakenUpToItsMaximum) {
  Install(R"(
    table TwResourceComposeDynamicTable  entity=Subject
      70  ingredient=[1] min=[1] max=[1] condition=[Lesson]
      71  ingredient=[1, 3] min=[1, 0] max=[1, 1]
      72  ingredient=[1] min=[2] max=[3]
      73  ingredient=[2] min=[1] max=[1]
  )");
  constexpr Tid kStore = DynamicPropertyCode::RESOURCE_COMPOSE_DYNAMIC_INGREDIENT_TID_COUNT_MAP;
  Set(kStore, Counts::New(CountMap{{1, 5}}));
  // Recipe 70 waits for Lesson, and 71 lists ingredient 3, which is absent; its minimum of 0 does
  // not excuse that, as the last match below shows. 72 fits with 2 of ingredient 1. 73 would fit
  // too, so an ingredient that a recipe does not list is no hindrance.
  Give({CountMap{{1, 2}, {2, 1}}});
  EXPECT_TRUE(
      RunSteps("dish = RESOURCE_COMPOSE_DYNAMIC_INGREDIENT_MATCH_WITHOUT_KEY "
               "INGREDIENT_MAP=given.1\nRESOURCE_COMPOSE_DYNAMIC_INPUT_INGREDIENT RESOURCE_TID=dish"));
  // Recipe 72 takes 2 to 3 of ingredient 1. From 5 it takes its maximum of 3 and leaves 2, then
  // takes those 2, and at 0 the minimum is not covered.
  EXPECT_EQ(Dump(Property(kStore)), "{1: 2}");
  EXPECT_TRUE(RunAgain());
  EXPECT_EQ(Dump(Property(kStore)), "{1: 0}");
  EXPECT_FALSE(RunAgain());
  EXPECT_EQ(ErrorId(), ErrorCode::RESOURCE_COMPOSE_DYNAMIC_INPUT_INGREDIENT_INGREDIENT_INPUT_FAILURE);

  // Every pick of the random match seeds a generator of its own with the clock's ticks; the game's shared generator
  // has no say. Of 70 to 73, only 72 and 73 can be made.
  const auto expected = [] {
    // A pick that cannot be made is struck out and the draw repeated among the rest. The ticks
    // stand still meanwhile, so a repeated draw has the same seed and differs by the shorter list.
    // 72 and 73 are returned, not erased, so the loop ends.
    Tids left = {70, 71, 72, 73};
    for (;;) {
      const int64_t at = Random(static_cast<uint64_t>(Clock::LocalTicks() % 2147483647)).Int64(0, std::ssize(left));
      if (left[at] >= 72) return left[at];
      left.erase(left.begin() + at);
    }
  };
  std::set<Tid> answers;
  for (int tick = 0; tick < 64 && answers.size() < 2; ++tick) {
    Random::Script({0.9, 0.9, 0.9, 0.9});
    EXPECT_TRUE(RunSteps("RESOURCE_COMPOSE_DYNAMIC_INGREDIENT_MATCH_RANDOM_WITHOUT_KEY INGREDIENT_MAP=given.1"));
    const Tid answer = Output<Tid>(ComputeUnitCode::RESOURCE_COMPOSE_DYNAMIC_INGREDIENT_MATCH_RANDOM_WITHOUT_KEY);
    EXPECT_EQ(answer, expected()) << tick;
    answers.insert(answer);
    // Moves the clock by one tick of 100 nanoseconds. It must come after expected(), which has to
    // read the same ticks as the run.
    Clock::Advance(100e-9);
  }
  EXPECT_EQ(answers, (std::set<Tid>{72, 73}));
  Random::Script({});
  // One of ingredient 1 is too little for 72, and 73 lacks ingredient 2. It lies within 71's range
  // of 1 to 1, but 3 is absent, so nothing matches.
  Give({CountMap{{1, 1}}});
  EXPECT_FALSE(RunAgain());
  EXPECT_EQ(ErrorId(), ErrorCode::RESOURCE_COMPOSE_DYNAMIC_INGREDIENT_MATCH_RANDOM_WITHOUT_KEY_NO_MATCH);
}

}  // namespace
}  // namespace rules::logic
