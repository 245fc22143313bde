/*
 * Checks the soda units by running step scripts against small tables, a clock the tests move, and
 * properties they set and read back. SodaTest installs the shared tables and logs in with three
 * Wood; SodaMakerTest adds proficiency and production tables, and SodaResearchTest adds technology
 * lines and runs their initialization. RunAgain repeats the latest script with whatever Give
 * handed over last, so a test can change a property, the clock or the input between two runs.
 * State carries over within a test, and later numbers build on earlier runs.
 */
#include "base/system/clock.h"
#include "rules/common.h"
#include "rules/logic/base/game_unit.h"
#include "support/rules/game_logic_test.h"
#include "support/rules/recorded_analytics.h"

namespace rules::logic {
namespace {

using testing::ElementsAre;
using testing::StartsWith;

constexpr int64_t kSodaMinute = 60'000;

/// Both sodas are of taste 1: Cola at level 1, Tonic at level 5.
class SodaTest : public GameLogicTest {
 protected:
  void SetUp() override {
    StartGame();
    Install(R"(
      properties Own = 1
        SODA_PRESERVE_AMOUNT
        SODA_LAST_OUTPUT_MARGIN
        SODA_ENERGY
        SODA_QUALITY_IN_COMPLETED_TASK
        SODA_RESEARCH_UNLOCK_LIST
      properties Shared = 2  target=Group
        G_SODA_FOR_BAG
        G_SODA_CAPACITY_ID_FOR_BAG
        G_SODA_MAKER_PROFICIENCY_MAP
      table ResourceTable  db_type=2 type=[777]
        Wood = 7
        Cola = 11  type=[ResourceTypeCode.SODA] level=1
        Tonic = 12  type=[ResourceTypeCode.SODA] level=5
      table SodaWikiTable  taste_tag=1
        Cola  energy_amount=6 buff=[Fizz] proficiency_value=15
        Tonic  proficiency_value=3
      table TwBuffTable  life=60
        Fizz = 51
        Pop = 52
        Flat = 53  life=0
      table ResourcePackageTable
        Colas = 61  resource=[Cola] count=[3]
        Tonics = 62  resource=[Tonic] count=[1]
        Logs = 63  resource=[Wood] count=[2]
      table TwResourceConversionTable
        MakeCola = 1  output=Colas
        MakeTonic = 2  output=Tonics
        MakeLogs = 3  output=Logs
      table CounterTypeTable
        BAG_SODA_ADD_TIMES
        MAKE_NORMAL_SODA
        MAKE_NORMAL_SODA_VARIETIES_COUNT
        SODA_TECH_LEVEL_REACHED
      table CounterTable
        Fills = 1  type=BAG_SODA_ADD_TIMES
        ColasMade = 2  type=MAKE_NORMAL_SODA link=[Cola]
        Varieties = 3  type=MAKE_NORMAL_SODA_VARIETIES_COUNT
        LineReached = 4  type=SODA_TECH_LEVEL_REACHED link=["1"]
    )");
    LogIn({{"Wood", 3}});
  }

  Ref<Resource> Stack(Named resource, int64_t count = 1) { return Resource::New(99, Id(resource), count); }
  int64_t Preserve() { return Get<Int64>(DynamicPropertyCode::SODA_PRESERVE_AMOUNT); }
  std::vector<std::string> Reports() {
    Settle();
    return analytics->Take();
  }

  // Members are built before SetUp runs, so the recording has begun by the time the game starts
  // and the player logs in.
  const std::shared_ptr<RecordedAnalytics> analytics = RecordedAnalytics::Start();
};

// Stocks

TEST_F(SodaTest, ThePreserveFillsByTheHourAndKeepsItsFraction) {
  const auto runAfter = [&](int64_t minutes) {
    Clock::AdvanceMilliseconds(minutes * kSodaMinute);
    return RunAgain();
  };
  EXPECT_FALSE(RunSteps("F_SODA_CALCULATE_ORIGIN_SODA_OUTPUT PRESERVE_AMOUNT_MAX=5 OUTPUT_SPEED=0"));
  // Two sodas an hour make one every 30 minutes, and that is how long the flow is suspended.
  ASSERT_TRUE(RunSteps("F_SODA_CALCULATE_ORIGIN_SODA_OUTPUT PRESERVE_AMOUNT_MAX=5 OUTPUT_SPEED=2"));
  EXPECT_EQ(Suspended()->Duration()->Value(), 30 * kSodaMinute);

  ASSERT_TRUE(runAfter(15));
  EXPECT_EQ(Preserve(), 0);
  // Half a soda has accrued. It shows in the shorter wait, not yet in the preserve.
  EXPECT_EQ(Suspended()->Duration()->Value(), 15 * kSodaMinute);

  // The skipped 30 minutes count on top of the 30 that pass: 15 + 30 + 30 = 75 minutes at two an
  // hour is 2.5 sodas. Two are stored and 0.5 is kept as the margin. The run after 0 minutes shows
  // that the skip is not counted twice.
  OnWorker([&] { Suspended()->SkipDuration()->SetValue(30 * kSodaMinute); });
  ASSERT_TRUE(runAfter(30));
  ASSERT_TRUE(runAfter(0));
  EXPECT_EQ(Preserve(), 2);
  EXPECT_EQ(Get<Double>(DynamicPropertyCode::SODA_LAST_OUTPUT_MARGIN), 0.5);

  // Ten hours would add 20 sodas. The preserve stops at 5, the fraction is dropped, and with
  // nothing left to wait for the flow is not suspended.
  ASSERT_TRUE(runAfter(600));
  EXPECT_FALSE(Suspended());
  EXPECT_EQ(Preserve(), 5);
  EXPECT_EQ(Get<Double>(DynamicPropertyCode::SODA_LAST_OUTPUT_MARGIN), 0);
  ASSERT_TRUE(runAfter(0));
  EXPECT_FALSE(Suspended());
}

TEST_F(SodaTest, ThePreserveStopsFillingTheHourItIsFull) {
  ASSERT_TRUE(RunSteps("F_SODA_CALCULATE_ORIGIN_SODA_OUTPUT PRESERVE_AMOUNT_MAX=2 OUTPUT_SPEED=2"));
  // One hour yields exactly the maximum of 2, so this is the boundary at which the waiting must
  // end.
  Clock::AdvanceMilliseconds(60 * kSodaMinute);
  ASSERT_TRUE(RunAgain());
  EXPECT_EQ(Preserve(), 2);
  EXPECT_FALSE(Suspended());
}

TEST_F(SodaTest, CoreSodaTopsThePreserveUp) {
  Install("table CoreSodaSupplyTable\n  Cola  core_soda_add_count=4");
  const auto add = [&](ResourceArray stacks) {
    Give({std::move(stacks)});
    return RunSteps("F_SODA_ADD_CORE_SODA_BY_RESOURCES PRESERVE_AMOUNT_MAX=20 RES_LIST=given.1");
  };
  // An empty list is refused here, yet passes at the end of the test, when the preserve is at its
  // maximum.
  EXPECT_FALSE(add({}));
  // One Wood spoils the whole list. The Cola beside it is not credited either, or the next total
  // would be 16 instead of 3 * 4 = 12.
  EXPECT_FALSE(add({Stack("Cola"), Stack("Wood")}));
  EXPECT_TRUE(add({Stack("Cola", 2), Stack("Cola")}));
  EXPECT_EQ(Preserve(), 12);
  // 12 + 3 * 4 = 24 is cut to the maximum of 20.
  EXPECT_TRUE(add({Stack("Cola", 3)}));
  EXPECT_EQ(Preserve(), 20);
  EXPECT_TRUE(add({}));
}

TEST_F(SodaTest, TheBagTakesFromThePreserveWhatFits) {
  Install("table BagSodaCapacityTable\n  1  capacity=10\n  2  capacity=0");
  Set(DynamicPropertyCode::SODA_PRESERVE_AMOUNT, 8);
  Give({5});
  // The fill returns what it put into the bag, and the cost takes that amount from the preserve.
  // The flow is refused as long as the bag's amount and capacity id are not set.
  EXPECT_FALSE(RunSteps("added = F_SODA_FILL_BAG TOTAL_SODA=given.1\nF_SODA_COST AMOUNT_TO_COST=added"));
  Set(DynamicPropertyCode::G_SODA_FOR_BAG, 8);
  Set(DynamicPropertyCode::G_SODA_CAPACITY_ID_FOR_BAG, 1);
  // The bag holds 8 of 10, so 2 of the 5 offered fit, and just those 2 leave the preserve: 8 - 2 =
  // 6.
  ASSERT_TRUE(RunAgain());
  EXPECT_EQ(Preserve(), 6);

  // A capacity of 0 sets no limit. All 5 go in, which brings the bag to 10 + 5 = 15 and the
  // preserve to 6 - 5 = 1.
  Set(DynamicPropertyCode::G_SODA_CAPACITY_ID_FOR_BAG, 2);
  ASSERT_TRUE(RunAgain());
  // The cost of 5 exceeds the 1 that is left. Its failure undoes the fill of the same flow: the
  // bag stays at 15 and the counter at 2.
  EXPECT_FALSE(RunAgain());
  EXPECT_EQ(ErrorId(), ErrorCode::F_SODA_COST_SODA_NOT_ENOUGH);
  EXPECT_EQ(Get<Int64>(DynamicPropertyCode::G_SODA_FOR_BAG), 15);
  EXPECT_EQ(Counted("Fills"), 2);
}

TEST_F(SodaTest, AMachineRunsOnTheEnergyOfSodasUnlessItHasAnOwner) {
  Give({Stack("Cola", 9)});
  // One Cola's energy of 6 is added, although the stack holds nine.
  ASSERT_TRUE(RunSteps("F_SODA_ENERGY_ADD_BY_SODA MAX_VALUE=10 RESOURCE=given.1"));
  EXPECT_EQ(Get<Int64>(DynamicPropertyCode::SODA_ENERGY), 6);
  // 6 + 6 = 12 is cut to MAX_VALUE, which is why the cost of 10 below leaves exactly 0.
  ASSERT_TRUE(RunAgain());
  ASSERT_TRUE(RunSteps("F_SODA_ENERGY_COST_BY_CONFIG VALUE=10"));
  EXPECT_EQ(Get<Int64>(DynamicPropertyCode::SODA_ENERGY), 0);
  EXPECT_FALSE(RunAgain());
  EXPECT_EQ(ErrorId(), ErrorCode::F_SODA_ENERGY_COST_BY_CONFIG_SODA_ENERGY_NOT_ENOUGH);

  // While the owner exists, the same cost passes on an energy of 0. Once the owner is removed, the
  // energy is asked for again.
  const Uid owner = AddEntity("Subject")->Uid();
  OnWorker([&] { Subject()->Owner()->SetValue(owner); });
  EXPECT_TRUE(RunAgain());
  OnWorker([&] { Manager().RemoveEntity(owner); });
  EXPECT_FALSE(RunAgain());
}

TEST_F(SodaTest, DrinkingGivesTheSodasBuffsOnce) {
  Give({Stack("Cola"), Stack("Tonic")});
  ASSERT_TRUE(RunSteps("F_SODA_BUFF_ADD RESOURCE=given.1"));
  EXPECT_TRUE(Subject()->FindBuff(Id("Fizz")));
  EXPECT_FALSE(RunAgain());
  EXPECT_EQ(ErrorId(), ErrorCode::F_SODA_BUFF_ADD_BUFF_EXIST);
  // Tonic's row in SodaWikiTable names no buff.
  EXPECT_FALSE(RunSteps("F_SODA_BUFF_ADD RESOURCE=given.2"));
  EXPECT_EQ(ErrorId(), ErrorCode::F_SODA_BUFF_ADD_NOT_BE_USED_FOR_BUFF);
}

// The maker

class SodaMakerTest : public SodaTest {
 protected:
  void SetUp() override {
    // The base tables go in first, since the rows below refer to MakeCola, which is defined there.
    SodaTest::SetUp();
    Install(R"(
      table SodaTasteProficiencyLevelTable
        1  level_exp=100
        2  level_exp=200
        3  level_exp=300
      table TasteProficiencyFactorTable
        1  level_gap=[-2, 0, 1, 3] factor=[110, -1, 50, 150]
      table SodaMakerHighQualityProbabilityTable
        1  probability=2500
      table SodaMakerProduceExtraInfoTable
        MakeCola  soda_input=4
    )");
  }
  // Replaces the whole map, so taste 1 is left as its one entry.
  void SetProficiency(int64_t points) {
    Set(DynamicPropertyCode::G_SODA_MAKER_PROFICIENCY_MAP, Counts::New(CountMap{{1, points}}));
  }
};

// The values of level_exp add up: level 2 begins at 100 points, level 3 at 300 and level 4 at 600.
// The gap is the soda's level less the maker's: Cola at 300 points has 1 - 3 = -2, so its factor
// is 110 and the gain 15 * 1.1 = 16.5. Halves go to the even neighbour: 16.5 gives 16, 4.5 gives 4
// and 1.5 gives 2.
TEST_F(SodaMakerTest, ProficiencyGrowsByAFactorOfTheLevelGap) {
  struct Case {
    const char* formula;
    int64_t before, gain;
  };
  for (const auto& [formula, before, gain] : {
           Case{"MakeCola", 99, 15},   // A negative factor is 100.
           Case{"MakeCola", 100, 15},  // So is that of a gap between the listed ones.
           Case{"MakeCola", 300, 16},  // 16.5 in single precision, and a little more in double.
           Case{"MakeCola", 600, 15},  // Below the list: the smallest factor, which is the negative one.
           Case{"MakeTonic", 0, 4},    // Above it: the largest; 4.5.
           Case{"MakeTonic", 600, 2},  // 1.5
       }) {
    SetProficiency(before);
    Give({Id(formula)});
    ASSERT_TRUE(RunSteps("F_SODA_MAKER_PROFICIENCY_CALCULATE FORMULA_TID=given.1"));
    EXPECT_EQ(Get<Counts>(DynamicPropertyCode::G_SODA_MAKER_PROFICIENCY_MAP).At(1) - before, gain)
        << formula << " at " << before;
  }
}

TEST_F(SodaMakerTest, AMasteredSodaMayComeOutDouble) {
  EXPECT_FALSE(RunSteps("F_SODA_MAKER_CALCULATE_SODA_QUALITY"));
  EXPECT_EQ(ErrorId(), ErrorCode::F_SODA_MAKER_CALCULATE_SODA_QUALITY_CURRENT_TASK_NOT_EXIST);
  // The current task has to be a formula that yields a soda, and MakeLogs yields Wood.
  Set(tarnwick::DynamicPropertyCode::QUEUE_CURRENT_TASK, Id("MakeLogs"));
  EXPECT_FALSE(RunAgain());
  Set(tarnwick::DynamicPropertyCode::QUEUE_CURRENT_TASK, Id("MakeCola"));
  // Each roll seeds a generator of its own with the clock's ticks: the shared one, scripted to the other side, has no
  // say. The clock is moved to a tick whose draw falls on the side wanted.
  const auto draw = [] { return Random(static_cast<uint64_t>(Clock::LocalTicks() % 2147483647)).Int32(0, 10'000); };
  // 100e-9 seconds is one tick, so each step of the search tries a new seed. The assertion reports
  // a search that found nothing in 1000 ticks; it leaves this lambda, not the test.
  const auto moveClockUntil = [&](auto wanted) {
    for (int tick = 0; tick < 1000 && !wanted(draw()); ++tick) Clock::Advance(100e-9);
    ASSERT_TRUE(wanted(draw()));
  };
  // The probability of 2500 is out of 10'000. At 100 points the maker is at level 2, above Cola's
  // level 1, and the draw decides. At 99 the draw is put on the winning side, so that the false
  // can only come from the missing mastery.
  for (const auto& [points, high] : {std::pair{100, false}, {100, true}, {99, false}}) {
    SetProficiency(points);
    if (points == 99) {
      moveClockUntil([](int32_t r) { return r < 2500; });
    } else {
      moveClockUntil([high](int32_t r) { return (r < 2500) == high; });
    }
    Random::Script({high ? 0.9 : 0.0, high ? 0.9 : 0.0});
    ASSERT_TRUE(RunAgain());
  }
  Random::Script({});
  EXPECT_THAT(Get<List<Boolean>>(DynamicPropertyCode::SODA_QUALITY_IN_COMPLETED_TASK), ElementsAre(false, true, false));

  // The order matters: the package of three Colas is unpacked first, the quality unit then doubles
  // it if the entry at the index is true, and the last step hands the result over.
  const auto collect = [&](int64_t index) {
    Give({index});
    return RunSteps(R"(
      RESOURCE_PACKAGE_PARSE_FOR_RESOURCE  PACKAGE_ID=Colas
      F_SODA_MAKER_HIGH_QUALITY_SODA_OUTPUT  TASK_INDEX=given.1
      RESOURCE_HANDLE_OUTPUT  CONTAINER=0)");
  };
  // Entry 1 is true, so 3 * 2 = 6 Colas come out, and the entry is removed. The same index then
  // names the false one that stood behind it, which adds a plain 3.
  ASSERT_TRUE(collect(1));
  EXPECT_EQ(Owned("Cola"), 6);
  ASSERT_TRUE(collect(1));
  EXPECT_EQ(Owned("Cola"), 9);
  // Nine Colas are owned by now, yet the counter stands at 6, so it is not a count of the sodas
  // handed out. The second collection adds no new variety.
  EXPECT_EQ(Counted("ColasMade"), 6);
  EXPECT_EQ(Counted("Varieties"), 1);
  ASSERT_TRUE(collect(0));
  EXPECT_EQ(Owned("Cola"), 12);
  // Three collections have emptied the list, so even 0 is out of range. The last index does not
  // fit 32 bits, and its low half is 0.
  for (const int64_t index : {int64_t{-1}, int64_t{0}, int64_t{1} << 32}) {
    EXPECT_FALSE(collect(index));
    EXPECT_EQ(ErrorId(), ErrorCode::F_SODA_MAKER_HIGH_QUALITY_SODA_OUTPUT_TASK_INDEX_INVALID);
  }
}

TEST_F(SodaMakerTest, AProductionCostsSodaAndIsReportedOnceItIsPaid) {
  Set(DynamicPropertyCode::SODA_PRESERVE_AMOUNT, 9);
  EXPECT_FALSE(RunSteps("cost = F_SODA_MAKER_SODA_ENERGY_COST\nF_SODA_COST AMOUNT_TO_COST=cost"));
  EXPECT_EQ(ErrorId(), ErrorCode::F_SODA_MAKER_SODA_ENERGY_COST_ALL_TASK_QUEUE_EMPTY);
  // MakeTonic has no row in SodaMakerProduceExtraInfoTable and MakeCola has a soda_input of 4. The
  // queue as a whole costs 4, which leaves 9 - 4 = 5.
  Set(tarnwick::DynamicPropertyCode::QUEUE_ALL_TASK,
      List<Object>::New(std::vector<Ref<Object>>{Int64::New(Id("MakeTonic")), Int64::New(Id("MakeCola"))}));
  EXPECT_TRUE(RunAgain());

  Give({Id("MakeTonic")});
  // Asked about by itself, the formula without a row is refused, while in the queue above it did
  // no harm.
  EXPECT_FALSE(
      RunSteps("cost = F_SODA_MAKER_SODA_ENERGY_COST_FOR_MEMORY FORMULA_TID=given.1\nF_SODA_COST AMOUNT_TO_COST=cost"));
  Give({Id("MakeCola")});
  // 5 - 4 = 1, which cannot pay for the repeat that follows.
  EXPECT_TRUE(RunAgain());
  EXPECT_FALSE(RunAgain());
  EXPECT_EQ(Preserve(), 1);
  const auto colaReport = StartsWith(R"(soda {"soda_action":1,"soda_id":11,)");
  // Two payments give two reports. The cost step runs before F_SODA_COST, yet a run whose payment
  // is refused leaves no report behind.
  EXPECT_THAT(Reports(), ElementsAre(colaReport, colaReport));
}

// Research

class SodaResearchTest : public SodaTest {
 protected:
  void SetUp() override {
    SodaTest::SetUp();
    Install(R"(
      table TaskTable
        Lesson = 70  type=TaskTypeCode.MAIN counter=[Catches] counter_value=[3]
      table SodaTechnologyTable  level=1
        Basics = 21  tech_type=1 next=Mastery input=Logs buff=[Fizz, Flat] buff_target_entities=[Pen]
        Mastery = 22  tech_type=1 level=2 front=[Basics] buff=[Pop] buff_target_entities=[Plot]
          utensil_type=[4, 5] utensil_level=[3, 0]
        Taught = 23  tech_type=2 condition=Lesson buff=[Fizz]
        Tooled = 24  tech_type=3 utensil_type=[4] utensil_level=[1]
      entity Plot = 200  infinitely
      entity Pen = 300  infinitely
    )");
    ASSERT_TRUE(RunSteps("F_SODA_RESEARCH_INITIALIZE PRESERVE_AMOUNT_MAX=30"));
  }
  // The level named is the one to begin a line with or, in a line that is already unlocked, the
  // one to move on from: naming Basics leads to Mastery. The unlock step settles the price, the
  // next step takes it, and the buffs are then given for the level reached, not for the one named.
  bool Research(Named level) {
    return RunSteps(R"(
      reached = F_SODA_RESEARCH_UNLOCK
      RESOURCE_HANDLE_INPUT  CONTAINER=0
      F_SODA_RESEARCH_BUFF_ADD  TECHNOLOGY_TID=reached.TECHNOLOGY_TID)",
                    {{ComputeUnitCode::F_SODA_RESEARCH_UNLOCK, Id(level)}});
  }
  std::vector<Tid> Unlocked() { return Get<List<Int64>>(DynamicPropertyCode::SODA_RESEARCH_UNLOCK_LIST); }
  // 60000 is the table's life of 60, in milliseconds.
  static std::string Carrying(Tid buff, int64_t start = kStartTime) {
    return Format("[({0}, {1}, 60000)]", buff, start);
  }
};

TEST_F(SodaResearchTest, BeginsWithTheLinesThatAskForNothing) {
  // Taught has a condition and Tooled a utensil level, so neither line begins by itself.
  EXPECT_THAT(Unlocked(), ElementsAre(Id("Basics")));
  // Flat has a life of 0 and is not put on. The subject carries Fizz although the row's target is
  // Pen.
  EXPECT_EQ(Dump(Subject()->BuffList()), Carrying(51));
  EXPECT_EQ(reached->buffMap.At(Subject()->Uid()).size(), 1u);
  EXPECT_EQ(Preserve(), 30);
  EXPECT_EQ(Counted("LineReached"), 1);
}

TEST_F(SodaResearchTest, AnUpgradeIsPaidForAndSwapsTheBuffsEverywhere) {
  const auto plot = AddEntity("Plot"), pen = AddEntity("Pen"), buffedPlot = AddEntity("Plot");
  // The entities stand for four cases: pen carries the old level's buff, buffedPlot has the new
  // one already, the subject also carries one that no research gave it, and plot has none.
  OnWorker([&] {
    pen->BuffList()->AddItem(Buff::New(51, kStartTime, 60'000));
    buffedPlot->BuffList()->AddItem(Buff::New(52, kStartTime - 5, 60'000));
    Subject()->BuffList()->AddItem(Buff::New(59, kStartTime - 9, 60'000));
  });
  ASSERT_TRUE(Research("Basics"));
  EXPECT_THAT(Unlocked(), ElementsAre(Id("Mastery")));
  // The input of Basics, two Wood, is paid out of the three from the login.
  EXPECT_EQ(Owned("Wood"), 1);
  // Pen is a target of Basics and not of Mastery, yet it gets Pop: the new buffs go to the target
  // kinds of both levels.
  for (const auto& entity : {plot, pen}) EXPECT_EQ(Dump(entity->BuffList()), Carrying(52));
  EXPECT_EQ(Dump(Subject()->BuffList()), Format("[(59, {0}, 60000), (52, {1}, 60000)]", kStartTime - 9, kStartTime))
      << "a buff of its own is left alone";
  // A buff that is already there is not renewed, so its start stays 5 earlier.
  EXPECT_EQ(Dump(buffedPlot->BuffList()), Carrying(52, kStartTime - 5));
  // Type 5 has a level of 0 and is left out of the map.
  EXPECT_THAT(Output<CountMap>(ComputeUnitCode::F_SODA_RESEARCH_UNLOCK,
                               OutputMemoryCode::F_LIFE_ABILITY_STUDY_UTENSIL_TYPE_MAP),
              ElementsAre(testing::Pair(4, 3)));
  EXPECT_EQ(Counted("LineReached"), 2);
  EXPECT_THAT(Output<std::vector<Tid>>(ComputeUnitCode::F_SODA_RESEARCH_BUFF_ADD), ElementsAre(Id("Plot")))
      << "the kinds that the new level's buffs are for";
  EXPECT_THAT(Reports(),
              ElementsAre(R"(soda_core {"core_id_pre":21,"core_lv_pre":1,"core_id_new":22,"core_lv_new":2})"));

  // Its line is at a later level now, first in the list: starting it again would give its buffs twice.
  LogIn({{"Wood", 4}});
  // Four Wood would cover the price of two, so the refusal is not for want of payment.
  EXPECT_FALSE(Research("Basics"));
  EXPECT_THAT(Unlocked(), ElementsAre(Id("Mastery")));
}

TEST_F(SodaResearchTest, TheNewBuffsGoOutInTheOrderOfTheEntities) {
  const auto pen = AddEntity("Pen"), plot = AddEntity("Plot");
  std::vector<Uid> given;
  for (const auto& entity : {pen, plot}) {
    // The callback notes each buff as it is added. The finished buff lists could not show which
    // entity came first.
    entity->BuffList()->OnGenericItemAddRealTime.Add(
        [&given, uid = entity->Uid()](Ptr<Object>, const int32_t&, const Ref<Buff>&) { given.push_back(uid); });
  }
  ASSERT_TRUE(Research("Basics"));
  ASSERT_FALSE(given.empty());
  EXPECT_EQ(given.front(), pen->Uid()) << "the entity that came first, although its kind is listed second";
}

TEST_F(SodaResearchTest, RefusesLevelsOutOfOrderAndALineThatIsAlreadyUnlocked) {
  // Mastery is reached by naming Basics, Taught wants Lesson done, and 99 is in no table.
  for (const Named& level : std::vector<Named>{"Mastery", "Taught", 99}) EXPECT_FALSE(Research(level)) << Id(level);
  LogIn({{"Wood", 4}}, {MakeTask(Id("Lesson"), TaskState::Over)});
  ASSERT_TRUE(Research("Taught"));
  ASSERT_TRUE(Research("Basics"));
  // Mastery and Taught have no next level, and Basics has been left behind.
  for (const char* level : {"Mastery", "Basics", "Taught"}) EXPECT_FALSE(Research(level)) << level;
  // Basics stood first, but the level that replaced it stands behind Taught.
  EXPECT_THAT(Unlocked(), ElementsAre(Id("Taught"), Id("Mastery")));
}

}  // namespace
}  // namespace rules::logic
