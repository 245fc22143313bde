/*
 * Runs the work table, the weapon maker and the processing reports on small installed tables. The
 * work table stages what it makes in a property until it is taken out, while the weapon maker
 * spends stamina and materials and hands its weapon straight to the inventory. Both extract buffs
 * before the steps that use them, so output, cost, durability and quality can all shift. The
 * fixtures build on one another: the shared one installs resources, formulas and buffs, and the
 * derived ones add the tables and flows of their machine.
 */
#include "rules/logic/base/game_unit.h"
#include "support/base/clock_seeded.h"
#include "support/rules/absence_replay.h"
#include "support/rules/game_logic_test.h"
#include "support/rules/recorded_analytics.h"

namespace rules::logic {
namespace {

using testing::ElementsAre;

class WorkshopTest : public GameLogicTest {
 protected:
  void SetUp() override {
    StartGame();
    // A Planks package is 3 Plank and 1 Nail, a Materials package 2 Wood and 10 Coin. Buff values
    // are changes per hundred: 100 doubles an output, -50 halves a cost.
    Install(R"(
      properties Own = 1
        WORK_TABLE_STAGED_RES_TID_COUNT_MAP
        F_WEAPON_MAKER_STAMINA
        F_WEAPON_MAKER_EXP
      table ResourceTable  db_type=2 type=[777]
        Wood = 7
        Plank = 8
        Nail = 9
        Coin = 10  db_type=1
        Club = 11  db_type=3 type=[99]
        Sword = 12  db_type=3 type=[99]
        Blade = 13  db_type=3 type=[99]
      table ResourcePropertyTable
        ResourcePropertyCode.DURABILITY  structure=DataStructureCode.INT64
      table ResourceTypeTable
        99  properties=[ResourcePropertyCode.DURABILITY] values=[40] max_values=[0]
      table ResourcePackageTable
        Planks = 61  resource=[Plank, Nail] count=[3, 1]
        Materials = 62  resource=[Wood, Coin] count=[2, 10]
      table TwResourceConversionTable  output=Planks
        Saw = 1
        Carve = 2
        Forge = 3
      table TwBuffTable  life=60 style=PER_HUNDRED group=BuffGroupCode.NORMAL
        Plenty = 51  type=BuffTypeCode.RESOURCE_OUTPUT value=100
        Cheap = 52  type=CURRENCY_INPUT value=-50
        Sturdy = 53  type=WEAPON_MAKER_DURABILITY value=50
        Fine = 54  type=BuffTypeCode.HIGH_QUALITY value=800
    )");
  }
  void PutBuff(Ptr<Entity> entity, Named buff) {
    OnWorker([&] { entity->BuffList()->AddItem(Buff::New(Id(buff), kStartTime, 60'000)); });
  }
};

class WorkTableTest : public WorkshopTest {
 protected:
  void SetUp() override {
    // The rows below extend formulas and buffs that the shared tables declare, so those have to be
    // installed first.
    WorkshopTest::SetUp();
    // Availability is checked before capacity, and staging comes last, after the buff and the
    // package it works on. Carve fails on its level, and Forge on its type, as its own filter of 2
    // replaces the table's default of 1.
    Install(R"(
      table WorkTableFormulaInfoTable  work_table_type_filter=[1]
        Saw  level_requirement=1
        Carve  level_requirement=2
        Forge  work_table_type_filter=[2]
      table WorkTableMachiningResultTable
        WorkTableMachiningResultCode.PERFECT  associated_buff_list=[Plenty]
      extend Subject
        flow Make = 101
          formula = F_WORK_TABLE_FORMULA_AVAILABILITY_CHECK  WORK_TABLE_TYPE=1
          F_WORK_TABLE_CAPACITY_CHECK  CAPACITY=12 FORMULA_TID=formula
          BUFF_EXTRACT_BY_TID  ID=Plenty LEVEL=1
          RESOURCE_PACKAGE_PARSE  PACKAGE_ID=Planks
          F_WORK_TABLE_STAGE_RESOURCE
    )");
  }
  bool MakeAtTable(Named formula) {
    return Run(Subject(), "Subject.Make", {{ComputeUnitCode::F_WORK_TABLE_FORMULA_AVAILABILITY_CHECK, Id(formula)}});
  }
  // The first step moves the counts from the table to the staged output, and the second puts them
  // into the inventory.
  bool TakeOut(CountMap counts) {
    Give({std::move(counts)});
    return RunSteps(
        "F_WORK_TABLE_TAKE_OUT_STAGED_RESOURCE RES_TID_COUNT_MAP=given.1\nRESOURCE_HANDLE_OUTPUT CONTAINER=0");
  }
  std::string Staged() { return Dump(Property(DynamicPropertyCode::WORK_TABLE_STAGED_RES_TID_COUNT_MAP)); }
};

TEST_F(WorkTableTest, MakesWhatItMayUntilItIsFull) {
  for (const Named& refused : std::vector<Named>{"Carve", "Forge", 99})
    EXPECT_FALSE(MakeAtTable(refused)) << Id(refused);
  PutBuff(Subject(), "Plenty");
  // Plenty doubles 3 and 1 to 6 and 2, eight pieces in all.
  ASSERT_TRUE(MakeAtTable("Saw"));
  EXPECT_EQ(Staged(), "{8: 6, 9: 2}");
  OnWorker([&] { Subject()->BuffList()->Clear(); });
  // Without the buff four more are added, which makes exactly 12, so reaching the capacity is
  // allowed. Taking out three leaves 9, and another four would make 13, so the next making is
  // refused.
  ASSERT_TRUE(MakeAtTable("Saw"));
  ASSERT_TRUE(TakeOut({{8, 3}}));
  EXPECT_FALSE(MakeAtTable("Saw"));
  EXPECT_EQ(Staged(), "{8: 6, 9: 3}");
}

TEST_F(WorkTableTest, GivesOutNoMoreThanItHolds) {
  ASSERT_TRUE(MakeAtTable("Saw"));
  // Refused are an empty request, one Nail too many, a resource the table does not hold, and a
  // negative count. The second shows that nothing is taken in part: its Plank is still there for
  // the taking below.
  for (const CountMap& refused : {CountMap{}, CountMap{{8, 1}, {9, 2}}, CountMap{{7, 1}}, CountMap{{8, -5}}}) {
    EXPECT_FALSE(TakeOut(refused));
  }
  const Ref<Int64> allOfAKind =
      Cast<Dictionary<int64_t, Int64>>(Property(DynamicPropertyCode::WORK_TABLE_STAGED_RES_TID_COUNT_MAP))->GetItem(9);
  ASSERT_TRUE(TakeOut({{8, 2}, {9, 1}}));
  EXPECT_EQ(Staged(), "{8: 1}");
  EXPECT_EQ(allOfAKind->Value(), 1);  // an entry taken out whole leaves as it was
  EXPECT_EQ(Owned("Plank"), 2);
}

TEST_F(WorkTableTest, AMachiningResultNamesItsBuffs) {
  constexpr Tid kUnit = ComputeUnitCode::F_WORK_TABLE_GET_BUFF_TID_LIST_BY_MACHINING_RESULT;
  ASSERT_TRUE(RunSteps("F_WORK_TABLE_GET_BUFF_TID_LIST_BY_MACHINING_RESULT", {{kUnit, 1000101}}));
  EXPECT_THAT(Output<std::vector<Tid>>(kUnit), ElementsAre(Id("Plenty")));
  EXPECT_FALSE(RunAgain({{kUnit, 1000102}}));
}

class WeaponMakerTest : public WorkshopTest {
 protected:
  void SetUp() override {
    WorkshopTest::SetUp();
    // Maker's flow extracts buffs first, then stages and takes the input, then draws and hands
    // over the weapon, and counts the success last. A refusal at the input therefore leaves no
    // weapon and no experience.
    Install(R"(
      table TwResourceComposeStaticTable  entity=Maker input=[Materials] target=Club
        Plain = 21
        Graded = 22
        Lopsided = 23
        Chair = 24  entity=Subject
      table WeaponFormulaTable  add_exp_by_unlock=100 add_exp_by_produce=7
        Plain
        Graded  quality=[1, 2, 3] weight=[60, 30, 10] resource=[Club, Sword, Blade]
        Lopsided  quality=[1] weight=[1]
        Chair
      table ResourceExtensionForWeaponMakerTable
        Wood  stamina=4
      table CounterTypeTable
        MAKE_WEAPON_FORMULA_TIMES
      table CounterTable
        PlainMade = 1  type=MAKE_WEAPON_FORMULA_TIMES link=[Plain]
      entity Maker = 13569
        flow Make = 101
          formula = CLIENT_PARAM_INT64
          BUFF_EXTRACT_BY_GROUP  ID=BuffGroupCode.NORMAL LEVEL=1
          F_WEAPON_MAKER_INPUT  FORMULA=formula STAMINA_COST=10
          RESOURCE_HANDLE_INPUT  CONTAINER=0
          F_WEAPON_MAKER_OUTPUT
          RESOURCE_HANDLE_OUTPUT  CONTAINER=0
          F_WEAPON_MAKER_SUCCESS
        flow Unlock = 102
          formula = CLIENT_PARAM_INT64
          F_WEAPON_MAKER_UNLOCK_FORMULA  FORMULA=formula
    )");
    LogIn({{"Wood", 10}, {"Nail", 1}, {"Coin", 100}});
    maker = AddEntity("Maker", {{DynamicPropertyCode::F_WEAPON_MAKER_STAMINA, 25}});
  }
  bool Ask(Named flow, Named formula) {
    return Run(maker, flow, {{tarnwick::ComputeUnitCode::CLIENT_PARAM_INT64, Id(formula)}});
  }

  Ref<Entity> maker;
};

TEST_F(WeaponMakerTest, TheFirstMakingCostsNoCurrencyAndEachCostsStamina) {
  // Chair belongs to another building, so this maker cannot unlock it.
  EXPECT_FALSE(Ask("Maker.Unlock", "Chair"));
  ASSERT_TRUE(Ask("Maker.Unlock", "Plain"));
  PutBuff(maker, "Cheap");
  PutBuff(maker, "Sturdy");
  // The first making takes no Coin at all. Sturdy adds half to the base durability: 40 * 1.5 = 60.
  ASSERT_TRUE(Ask("Maker.Make", "Plain"));
  EXPECT_EQ(Owned("Coin"), 100);
  EXPECT_EQ(Dump(Inventory().GetResourceByTid(Id("Club"))->GetExtra(tarnwick::ResourcePropertyCode::DURABILITY)), "60");
  ASSERT_TRUE(Ask("Maker.Make", "Plain"));

  // Stamina went from 25 to 15 to 5, short of the 10 a third making costs.
  EXPECT_FALSE(Ask("Maker.Make", "Plain"));
  EXPECT_EQ(ErrorId(), ErrorCode::F_WEAPON_MAKER_INPUT_STAMINA_LIMIT);
  // The second making pays 10 Coin halved by Cheap, so 5. Wood is not spared the first time: 2 * 2
  // = 4 are gone. Experience is 100 for the unlocking and 7 for each of two makings.
  EXPECT_EQ(Owned("Coin"), 95);
  EXPECT_EQ(Owned("Wood"), 6);
  EXPECT_EQ(Owned("Club"), 2);
  EXPECT_EQ(Get<Int64>(maker, DynamicPropertyCode::F_WEAPON_MAKER_EXP), 114);
  EXPECT_EQ(Counted("PlainMade"), 2);
}

TEST_F(WeaponMakerTest, RefusesOtherFormulasBadWeightsAndASecondMaking) {
  EXPECT_FALSE(Ask("Maker.Make", "Chair"));
  EXPECT_FALSE(Ask("Maker.Make", "Lopsided"));
  EXPECT_THAT(TakeErrors(), testing::Contains("配置不允许"));
  // A current task on the maker stands for a making still under way, which blocks the next one.
  // None of the three refusals may have cost stamina.
  Set(maker, tarnwick::DynamicPropertyCode::QUEUE_CURRENT_TASK, Id("Plain"));
  EXPECT_FALSE(Ask("Maker.Make", "Plain"));
  EXPECT_EQ(Get<Int64>(maker, DynamicPropertyCode::F_WEAPON_MAKER_STAMINA), 25);
}

TEST_F(WeaponMakerTest, QualityIsDrawnByWeightsThatBuffsShift) {
  // The draw has a generator of its own, seeded with the clock's ticks: the clock is moved to a tick whose draw lies in
  // [low, high), and the shared generator, scripted outside it, has no say.
  const auto drawn = [&](double low, double high) {
    MoveClockUntil([&](Random& random) {
      const double draw = random.Fraction();
      return draw >= low && draw < high;
    });
    Random::Script({low == 0 ? 0.99 : 0.0, low == 0 ? 0.99 : 0.0});
    // The output step takes its formula from the current task, so the draw can be tested without
    // paying any input.
    Set(tarnwick::DynamicPropertyCode::QUEUE_CURRENT_TASK, Id("Graded"));
    EXPECT_TRUE(RunSteps("BUFF_EXTRACT_BY_TID ID=Fine LEVEL=1\nF_WEAPON_MAKER_OUTPUT"));
    Random::Script({});
    return reached->record->ResourceList()->GetItem(0)->Tid();
  };
  // Weights 60, 30 and 10 put the borders at 0.6 and 0.9. The ranges stop 0.01 short of them, so
  // rounding at a border cannot decide the result.
  EXPECT_EQ(drawn(0, 0.59), Id("Club"));
  EXPECT_EQ(drawn(0.61, 0.89), Id("Sword"));
  EXPECT_EQ(drawn(0.91, 1), Id("Blade"));
  // 0.3 and 0.9 are scaled to a quarter and three quarters.
  PutBuff(Subject(), "Fine");
  // Fine adds 800 per hundred to the best quality: 0.1 * 9 = 0.9. Together with Sword's 0.3 that
  // is 1.2, which leaves Club no share, so both are divided by 1.2 and the border lies at 0.25.
  EXPECT_EQ(drawn(0, 0.24), Id("Sword"));
  EXPECT_EQ(drawn(0.26, 1), Id("Blade"));
}

// Any formula is a catalogue's, even one whose weapon is drawn from its own row.
TEST_F(WeaponMakerTest, MakesNothingWithoutAFormulaCatalogue) {
  Set(tarnwick::DynamicPropertyCode::QUEUE_CURRENT_TASK, Id("Graded"));
  Random::Script({0.5});
  // Must come after the fixture's set-up and right before the step, which now finds no catalogue
  // to look Graded up in.
  tarnwick::ForgetExternalActions();
  EXPECT_FALSE(RunSteps("F_WEAPON_MAKER_OUTPUT"));
}

TEST_F(WeaponMakerTest, FeedingRaisesStaminaUpToTheMaximum) {
  const auto feed = [&](CountMap uidCounts) {
    Give({std::move(uidCounts)});
    return RunSteps("F_WEAPON_MAKER_INCREASE_STAMINA MAX_STAMINA=20 CONTAINER=1 UID_COUNT_MAP=given.1");
  };
  // Set on the test's subject and not on `maker`, because `RunSteps` acts on the subject.
  Set(DynamicPropertyCode::F_WEAPON_MAKER_STAMINA, 5);
  // Uid 99 is not in the inventory; the next request has a uid that is held but a negative count.
  EXPECT_FALSE(feed({{99, 1}}));
  EXPECT_FALSE(feed({{1, -1}}));
  // Two Wood give 2 * 4 = 8, so 5 becomes 13. The Nail has no stamina row and adds nothing, but
  // does not make the feeding fail.
  EXPECT_TRUE(feed({{1, 2}, {2, 1}}));
  EXPECT_EQ(Get<Int64>(DynamicPropertyCode::F_WEAPON_MAKER_STAMINA), 13);
  // 13 + 8 would be 21 and is cut to the maximum of 20. Once full, any further feeding is refused.
  EXPECT_TRUE(feed({{1, 2}}));
  EXPECT_EQ(Get<Int64>(DynamicPropertyCode::F_WEAPON_MAKER_STAMINA), 20);
  EXPECT_FALSE(feed({{1, 1}}));
}

TEST_F(WorkshopTest, ProcessingIsReportedOnSuccessAndNotDuringAReplay) {
  const auto analytics = RecordedAnalytics::Start();
  LogIn({{"Club", 1}});
  Give({Id("Saw")});
  // Succeeds without a report, as neither the machine's uid nor a queue is set yet.
  EXPECT_TRUE(RunSteps("F_MATERIALS_PROCESSING_START_FOR_SDK"));
  Set(DynamicPropertyCode::CAPSULE_RESOURCE_UID, 1);
  // 99 is no formula. The one start report names 8, the first resource of Saw's output, and 11,
  // the Club behind uid 1.
  Set(tarnwick::DynamicPropertyCode::QUEUE_ALL_TASK,
      List<Object>::New(std::vector<Ref<Object>>{Int64::New(99), Int64::New(Id("Saw"))}));
  EXPECT_TRUE(RunAgain());
  // The second step has no client parameter to read and fails, so the end, though its own step
  // came first, goes unreported.
  EXPECT_FALSE(RunSteps("F_MATERIALS_PROCESSING_END_FOR_SDK FORMULA_TID=given.1\nCLIENT_PARAM_INT64"));
  EXPECT_TRUE(RunSteps("F_MATERIALS_PROCESSING_END_FOR_SDK FORMULA_TID=given.1"));
  TellReplaying(true);
  EXPECT_TRUE(RunAgain());
  // Reports arrive asynchronously, so they are collected after settling. Two remain: the start and
  // the one end that succeeded outside the replay.
  Settle();
  EXPECT_THAT(analytics->Take(), ElementsAre(R"(prod {"prod_action":1,"prod_machine":11,"prod_id":8})",
                                             R"(prod {"prod_action":2,"prod_machine":11,"prod_id":8})"));
}

}  // namespace
}  // namespace rules::logic
