/*
 * Drives the animal farm's steps over hand-made tables and compares animals, stores and clocks
 * with values worked out by hand. The helpers that act on a slot go through Act, while NextEvent
 * moves the whole farm on by one stretch. Animal reads the stored data of a slot, and tests write
 * to it inside OnWorker to reach a state without playing up to it. Hatch comes first wherever a
 * test needs a laying animal in slot 0.
 */
#include "base/system/clock.h"
#include "rules/common.h"
#include "rules/logic/cultivation/animal_care.h"
#include "rules/logic/cultivation/animal_progress.h"
#include "rules/logic/cultivation/satiety_level.h"
#include "support/rules/game_logic_test.h"

namespace rules::logic {
namespace {

/// Everything goes at one point a minute. A Hen hatches after 10, lays 4 Eggs every 20 (and a Feather if she is full),
/// leaves Dung for every 50 satiety and lives for 1000. She hatches with satiety 100, is full from 70 and hungry below
/// 30, when she lays at half the speed. A Duck is the same, but needs a lamp throughout. An animal holds 10.
class AnimalFarmTest : public GameLogicTest {
 public:
  using State = CultivateAnimalStateCode;
  // Times are in milliseconds. A table speed of 60 comes to one point a minute, so 20 points of
  // output take 20 minutes.
  static constexpr int64_t kMinute = 60'000;

  // SLOT_COUNT_MAX=2 leaves 0 and 1 as the valid slots.
  bool Add(int64_t slot, Named egg) {
    return Act("F_CULTIVATE_PRIMARY_ADD_ANIMAL SLOT_COUNT_MAX=2 SLOT_ID=given.1 EGG_TID=given.2", slot, egg);
  }
  bool Feed(int64_t slot, Named feed) {
    return Act("F_CULTIVATE_PRIMARY_FEED_ANIMAL SLOT_ID=given.1 FOOD_TID=given.2", slot, feed);
  }
  bool Remove(int64_t slot) { return Act("F_CULTIVATE_PRIMARY_REMOVE_ANIMAL SLOT_ID=given.1", slot); }
  // The claim step takes from the animal's store, and RESOURCE_HANDLE_OUTPUT then hands the goods
  // to the player, so both have to run in one flow.
  bool Claim(int64_t slot) {
    return Act("F_CULTIVATE_PRIMARY_CLAIM_TARGET_SLOT_OUTPUT SLOT_ID=given.1\nRESOURCE_HANDLE_OUTPUT CONTAINER=0",
               slot);
  }
  // The item may also be a plain number that the steps read as something else:
  // ClaimsInOneFlowAddUp passes 1 and uses given.2 as a second slot.
  bool Act(std::string_view steps, int64_t slot, Named item = 0) {
    Give({slot, Id(item)});
    return RunSteps(steps);
  }

  /// One step of the farm, at most `minutes` long. Gives its length in whole minutes; it may be a millisecond more.
  int64_t NextEvent(int64_t minutes = 100'000) {
    // The first run only asks how long the stretch is: Duration is the time to the next event, or
    // the whole limit if nothing happens before it. The second run then calculates exactly that
    // much, because calculating straight to the limit would run through the later events as well.
    const int64_t last = Get<Int64>(DynamicPropertyCode::CULTIVATE_LAST_CALCULATE_TIME);
    Give({last + minutes * kMinute});
    EXPECT_TRUE(RunSteps("F_CULTIVATE_PRIMARY_CALC_STAGE_TIME FLOW_EXECUTE_TIME=given.1"));
    const int64_t step = reached->record->Duration()->Value();
    Give({last + step});
    EXPECT_TRUE(RunSteps(R"(
      F_CULTIVATE_PRIMARY_CALC_STAGE_TIME  FLOW_EXECUTE_TIME=given.1
      F_CULTIVATE_PRIMARY_CALC_ANIM_DATA  FLOW_EXECUTE_TIME=given.1 OUTPUT_COUNT_MAX=10
    )"));
    return step / kMinute;
  }
  /// Puts an animal into slot 0, and lets it hatch.
  void Hatch(Named egg) {
    ASSERT_TRUE(Add(0, egg));
    // Reaching the 10 points and changing state are two separate steps. The first ends with the
    // animal still in INCUBATE_STATE; the second has no length and makes it a laying one. Laying
    // follows the same pattern, so a step of 20 is followed by one of 0 before the eggs are in the
    // store.
    EXPECT_EQ(NextEvent(), 10);
    EXPECT_EQ(Animal().State->Value(), State::INCUBATE_STATE);
    EXPECT_EQ(NextEvent(), 0);
    ASSERT_EQ(Animal().State->Value(), State::OUTPUT_STATE);
  }
  // The fields refer to the stored animal itself: setting a value through them changes what the
  // next step reads, as SetSatiety does.
  const DSAnimalData& Animal(int64_t slot = 0) {
    return Cast<AnimalMap>(Property(DynamicPropertyCode::CULTIVATE_SLOT_ANIMAL_MAP))->GetItem(slot)->Members();
  }
  void SetSatiety(double satiety) {
    OnWorker([&] { Animal().SatietyValue->SetValue(satiety); });
  }

 protected:
  void SetUp() override {
    StartGame();
    // satiety_level_value holds the upper bounds, cell for cell with satiety_level: HUNGRY to 30,
    // NORMAL to 70, FULL to 120. Heater's buff and influence columns are read across in the same
    // way: Plenty for hatching animals of type 9, Warmth for hatching Poultry, Plenty for laying
    // animals of any type.
    Install(R"(
      const Lamp=1 Poultry=2
      table ResourceTable  db_type=2 type=[ResourceTypeCode.MATERIAL]
        Egg = 1
        Feather = 2
        Dung = 3
      table ResourcePackageTable
        Egg  resource=[Egg] count=[4]
        Feather  resource=[Feather] count=[1]
        Dung  resource=[Dung] count=[1]
        Mixed = 4  resource=[Egg, Dung] count=[1, 1]
      table CultivatePrimaryAnimalTimeFactorTable  speed=60
        INCUBATE_SPEED
        CultivatePrimaryAnimalTimeFactorCode.OUTPUT_SPEED
        SATIETY_CONSUME_SPEED
        LIFE_CONSUME_SPEED
      table CultivatePrimaryAnimalInfoTable  life_min=1000 life_max=1000 incubate_value=10 output_value=20 ship_main_exp=5 normal_output=Egg special_output=Feather dirty_output=Dung dirty_output_cost_satiety=50 satiety_value_init=100 satiety_value_max=120 satiety_level=[HUNGRY, CultivateSatietyLevelCode.NORMAL, FULL] satiety_level_value=[30, 70, 120] satiety_hungry_buff=Hunger eat_feed_type=[1]
        Hen = 11
        Duck = 12  animal_type=[Poultry] incubate_need_gear_type=Lamp output_need_gear_type=Lamp
      table FeedInfoTable  add_satiety=50
        Corn = 21  type=1
        Meat = 22  type=2
      table TwBuffTable  style=BuffStyleCode.PER_HUNDRED type=BuffTypeCode.STATIC_PROPERTY life=86400
        Hunger = 31  condition=CULTIVATE_OUTPUT_SPEED value=-50
        Warmth = 32  condition=CULTIVATE_INCUBATE_SPEED value=100
        Plenty = 33  condition=CULTIVATE_OUTPUT_RESOURCE value=50 type=BuffTypeCode.RESOURCE_OUTPUT
      table CultivateGearInfoTable
        Heater = 41  type=[Lamp] buff=[Plenty, Warmth, Plenty] influence_all_type=[false, false, true]
          influence_animal_type=[9, Poultry, 0] influence_animal_state=[INCUBATE_STATE, INCUBATE_STATE, OUTPUT_STATE]
      table CounterTypeTable
        CULTIVATION_ANIMAL_ADD_COUNT
        CULTIVATION_ANIMAL_INCUBATE_COUNT
        CULTIVATION_ANIMAL_CLAIM_TIMES
      table CounterTable
        Added = 1  type=CULTIVATION_ANIMAL_ADD_COUNT
        HensHatched = 2  type=CULTIVATION_ANIMAL_INCUBATE_COUNT link=["11"]
        Claims = 3  type=CULTIVATION_ANIMAL_CLAIM_TIMES
      properties OnFarm = 1
        CULTIVATE_SLOT_ANIMAL_MAP
        CULTIVATE_LAST_CALCULATE_TIME
        CULTIVATE_GEAR_TID
        CULTIVATE_SHIP_MAIN_EXP
    )");
    // Uids follow the count of animals added, so starting it at 6 gives the first animal of a test
    // the uid 7.
    LogIn({}, {}, {{"Added", 6}});
    // The farm reckons its first stretch from this time, which is why a birth is expected 10
    // minutes after kStartTime.
    Set(DynamicPropertyCode::CULTIVATE_LAST_CALCULATE_TIME, kStartTime);
  }
};

TEST_F(AnimalFarmTest, AHenHatchesLaysUntilHerStoreIsFullAndResumesOnceClaimed) {
  Hatch("Hen");
  EXPECT_EQ(Animal().Uid->Value(), 7);
  EXPECT_NEAR(Animal().BirthTime->Value() - kStartTime, 10 * kMinute, 1);
  EXPECT_EQ(Counted("HensHatched"), 1);

  // Satiety falls from 100 to 80 by the first laying, still full, so a Feather comes with the
  // eggs. At the second it is 60, which gives eggs alone. During the third stretch the 50th point
  // is used up and leaves Dung, and 8 + 1 + 1 fills the store of 10.
  for (const char* held : {"{1: 4, 2: 1}", "{1: 8, 2: 1}", "{1: 8, 2: 1, 3: 1}"}) {
    EXPECT_EQ(NextEvent(), 20);
    // Once the store is full the hen is paused and has no laying step left to take.
    if (Animal().State->Value() == State::OUTPUT_STATE) EXPECT_EQ(NextEvent(), 0);
    EXPECT_EQ(Dump(Animal().OutputTidCountMap), held);
  }
  EXPECT_EQ(Animal().State->Value(), State::OUTPUT_PAUSE_STATE);
  // Two layings at 5 each; the third stretch ended in a pause and earned nothing.
  EXPECT_EQ(Get<Int64>(DynamicPropertyCode::CULTIVATE_SHIP_MAIN_EXP), 10);

  // The second claim finds the store empty. It still succeeds, but must not pay the 8 eggs again.
  ASSERT_TRUE(Claim(0) && Claim(0));
  EXPECT_EQ(Owned("Egg"), 8);
  // Claiming does not wake the hen by itself; the next calculation does, even one of no length.
  NextEvent(0);
  EXPECT_EQ(Animal().State->Value(), State::OUTPUT_STATE);
}

// A run's duration ends at the next event; the rest of a long absence must not be lost with it.
TEST_F(AnimalFarmTest, OneCalculationAfterALongAbsenceGoesFromEventToEventToItsEnd) {
  Hatch("Hen");
  // 2000 minutes is twice her life, so the one calculation has to pass both layings, the full
  // store and her death. Her life runs on while the store is full.
  const int64_t end = Get<Int64>(DynamicPropertyCode::CULTIVATE_LAST_CALCULATE_TIME) + 2000 * kMinute;
  Give({end});
  ASSERT_TRUE(RunSteps(R"(
    F_CULTIVATE_PRIMARY_CALC_STAGE_TIME  FLOW_EXECUTE_TIME=given.1
    F_CULTIVATE_PRIMARY_CALC_ANIM_DATA  FLOW_EXECUTE_TIME=given.1 OUTPUT_COUNT_MAX=10
  )"));
  EXPECT_EQ(Animal().State->Value(), State::DEAD_STATE);
  EXPECT_EQ(Animal().OutputTidCountMap->GetItem(Id("Egg"))->Value(), 8);
  EXPECT_EQ(Get<Int64>(DynamicPropertyCode::CULTIVATE_LAST_CALCULATE_TIME), end);
}

// The time after the last event of such a run is calculated too, as a run that reaches no event calculates its whole.
TEST_F(AnimalFarmTest, ALongCalculationAlsoCoversTheTimeAfterItsLastEvent) {
  Hatch("Hen");
  // One laying at 20 minutes and 10 minutes over, short of the second laying at 40.
  const int64_t end = Get<Int64>(DynamicPropertyCode::CULTIVATE_LAST_CALCULATE_TIME) + 30 * kMinute;
  Give({end});
  ASSERT_TRUE(RunSteps(R"(
    F_CULTIVATE_PRIMARY_CALC_STAGE_TIME  FLOW_EXECUTE_TIME=given.1
    F_CULTIVATE_PRIMARY_CALC_ANIM_DATA  FLOW_EXECUTE_TIME=given.1 OUTPUT_COUNT_MAX=10
  )"));
  // The eggs of the twentieth minute are laid, and ten minutes of the next ones are done.
  EXPECT_EQ(Animal().OutputTidCountMap->GetItem(Id("Egg"))->Value(), 4);
  EXPECT_NEAR(Animal().OutputValue->Value(), 10, 0.001);
  EXPECT_NEAR(Animal().SatietyValue->Value(), 70, 1);  // each stretch drops its fraction of a point
  EXPECT_EQ(Get<Int64>(DynamicPropertyCode::CULTIVATE_LAST_CALCULATE_TIME), end);
}

TEST_F(AnimalFarmTest, ClaimsInOneFlowAddUp) {
  ASSERT_TRUE(Add(0, "Hen") && Add(1, "Hen"));
  OnWorker([&] {
    Animal(0).OutputTidCountMap->SetItem(Id("Egg"), int64_t{4});
    Animal(1).OutputTidCountMap->SetItem(Id("Egg"), int64_t{3});
  });
  // Both claims come before a single handover, so the second must add its 3 eggs to the 4 already
  // gathered instead of replacing them.
  ASSERT_TRUE(Act(R"(
    F_CULTIVATE_PRIMARY_CLAIM_TARGET_SLOT_OUTPUT  SLOT_ID=given.1
    F_CULTIVATE_PRIMARY_CLAIM_TARGET_SLOT_OUTPUT  SLOT_ID=given.2
    RESOURCE_HANDLE_OUTPUT  CONTAINER=0)",
                  0, 1));
  EXPECT_EQ(Owned("Egg"), 7);
  EXPECT_EQ(Counted("Claims"), 2);
}

TEST_F(AnimalFarmTest, AnOutputIsCutToTheRoomLeftAndNeverTakesAway) {
  Hatch("Hen");
  // A laying brings 4 eggs. With 8 held there is room for 2, giving 10; with 12 held the room is
  // negative, and the store must stay at 12 instead of shrinking to 10.
  for (const auto& [held, after] : {std::pair{8, 10}, {12, 12}}) {
    OnWorker([&] {
      Animal().OutputTidCountMap->SetItem(Id("Egg"), held);
      // A full 20 points makes an output due at once. The state is set again as well, because the
      // first round leaves her paused.
      Animal().OutputValue->SetValue(20);
      Animal().State->SetValue(State::OUTPUT_STATE);
    });
    NextEvent();
    EXPECT_EQ(Animal().OutputTidCountMap->GetItem(Id("Egg"))->Value(), after);
    EXPECT_EQ(Animal().State->Value(), State::OUTPUT_PAUSE_STATE);
  }
}

TEST_F(AnimalFarmTest, AHungryHenSlowsDownAStarvedOneWaitsForFeedAndAnOldOneDies) {
  Hatch("Hen");
  // 8 points of satiety last 8 minutes. She is below 30 all that time and lays at half speed,
  // which makes 4 points of output; then she is starved and pauses, and 100 more minutes add
  // nothing.
  SetSatiety(8);
  EXPECT_EQ(NextEvent(), 8);
  EXPECT_NEAR(Animal().OutputValue->Value(), 4, 0.001);
  EXPECT_EQ(Animal().State->Value(), State::OUTPUT_PAUSE_STATE);
  EXPECT_EQ(NextEvent(100), 100);
  EXPECT_NEAR(Animal().OutputValue->Value(), 4, 0.001);

  // Three feeds of 50 would make 150, but satiety stops at satiety_value_max, 120.
  ASSERT_TRUE(Feed(0, "Corn") && Feed(0, "Corn") && Feed(0, "Corn"));
  EXPECT_EQ(Animal().SatietyValue->Value(), 120);
  NextEvent(0);
  EXPECT_EQ(Animal().State->Value(), State::OUTPUT_STATE);

  // Life counts up towards the length drawn for the animal, here 1000, so 997 leaves 3 minutes.
  OnWorker([&] { Animal().Life->SetValue(997); });
  EXPECT_EQ(NextEvent(), 3);
  EXPECT_EQ(Animal().State->Value(), State::DEAD_STATE);
  // A dead animal brings no further event, so the step takes the whole time it is allowed.
  EXPECT_EQ(NextEvent(500), 500);
}

TEST_F(AnimalFarmTest, ASatietyOnABoundIsOfThatLevelOnTheScreensAndOfTheNextOneOnTheFarm) {
  using Level = CultivateSatietyLevelCode;
  const auto& hen = RequireRow<CultivatePrimaryAnimalInfoTable>(Id("Hen"));
  const struct {
    double satiety;
    Tid shown, reckoned;
  } cases[] = {
      {0, Level::HUNGRY, Level::HUNGRY}, {29.5, Level::HUNGRY, Level::HUNGRY}, {30, Level::HUNGRY, Level::NORMAL},
      {70, Level::NORMAL, Level::FULL},  {120, Level::FULL, Level::FULL},      {500, Level::FULL, Level::FULL},
  };
  // The flag decides who owns a bound. With true, 30 still belongs to HUNGRY; with false it
  // already belongs to NORMAL. Beyond the last bound both give the last level, as 500 shows.
  for (const auto& [satiety, shown, reckoned] : cases) {
    EXPECT_EQ(SatietyLevelFor(hen, satiety, true), shown) << satiety;
    EXPECT_EQ(SatietyLevelFor(hen, satiety, false), reckoned) << satiety;
  }
  // A level without its bound is that of a satiety beyond every bound.
  Install(
      "table CultivatePrimaryAnimalInfoTable\n  Goose = 14  satiety_level=[HUNGRY, CultivateSatietyLevelCode.NORMAL, "
      "FULL] "
      "satiety_level_value=[30]");
  const auto& goose = RequireRow<CultivatePrimaryAnimalInfoTable>(Id("Goose"));
  EXPECT_EQ(SatietyLevelFor(goose, 30, true), Level::HUNGRY);
  // 31 is past the only bound given, so the answer skips NORMAL and is the last level of the row.
  EXPECT_EQ(SatietyLevelFor(goose, 31, false), Level::FULL);
  Install(
      "table CultivatePrimaryAnimalInfoTable\n  Swan = 15  satiety_level=[CultivateSatietyLevelCode.NORMAL, HUNGRY] "
      "satiety_level_value=[30] dirty_output_cost_satiety=50");
  // Swan's only bound, 30, belongs to NORMAL and HUNGRY has none, so the whole 100 may be used up
  // in one stretch. Her dung cost of 50 does not shorten it either.
  EXPECT_EQ(SatietyToNextEvent(RequireRow<CultivatePrimaryAnimalInfoTable>(Id("Swan")), 100, 20), 100)
      << "hunger without its bound stops nothing";
  // From 100 down to the hunger bound of 30 is 70.
  EXPECT_EQ(SatietyToNextEvent(hen, 100, 0), 70) << "the Hen's first level is hunger, and its bound stops her";
  // On the bound of hunger the Hen lays at her full speed: 20 points in 20 minutes, where hungry she would make 10.
  Hatch("Hen");
  SetSatiety(30);
  EXPECT_EQ(NextEvent(), 20);
  EXPECT_NEAR(Animal().OutputValue->Value(), 20, 0.001);
}

TEST_F(AnimalFarmTest, GearLetsADuckLiveAndGivesTheFirstBuffThatFitsItsState) {
  ASSERT_TRUE(Add(0, "Duck"));
  // Without a lamp the egg pauses, and the 30 minutes pass without hatching it.
  EXPECT_EQ(NextEvent(30), 30);
  EXPECT_EQ(Animal().State->Value(), State::INCUBATE_PAUSE_STATE);

  Set(DynamicPropertyCode::CULTIVATE_GEAR_TID, Id("Heater"));
  NextEvent(0);
  // Warmth adds 100 percent to the hatching speed, so 10 points take 5 minutes. Nothing speeds up
  // the laying, which takes its usual 20.
  for (const int64_t minutes : {5, 0, 20, 0}) EXPECT_EQ(NextEvent(), minutes);
  // Plenty turns the 4 eggs into 6, while the Feather count stays 1.
  EXPECT_EQ(Dump(Animal().OutputTidCountMap), "{1: 6, 2: 1}");

  Set(DynamicPropertyCode::CULTIVATE_GEAR_TID, 0);
  NextEvent(1);
  NextEvent(1);
  EXPECT_EQ(Animal().State->Value(), State::OUTPUT_PAUSE_STATE);
  // With the lamp gone the duck makes no progress towards her next eggs.
  EXPECT_EQ(Animal().OutputValue->Value(), 0);
}

TEST_F(AnimalFarmTest, AGearHasAnEntryForEachTypeAndReadsAShorterColumnAsAbsent) {
  Install(R"(
    table CultivateGearInfoTable
      Candle = 42  type=[Lamp] buff=[Warmth] influence_all_type=[true]
        influence_animal_type=[9, Poultry] influence_animal_state=[INCUBATE_STATE, OUTPUT_STATE]
      Lantern = 43  type=[Lamp] buff=[Warmth, Plenty] influence_all_type=[false, true]
        influence_animal_type=[Poultry] influence_animal_state=[INCUBATE_STATE, OUTPUT_STATE]
  )");
  const auto& candle = RequireRow<CultivateGearInfoTable>(Id("Candle"));
  const auto& duck = RequireRow<CultivatePrimaryAnimalInfoTable>(Id("Duck"));
  // The first entry names type 9, yet it fits the Duck because its influence_all_type is true.
  EXPECT_EQ(GearBuffFor(candle, duck, State::INCUBATE_STATE), Id("Warmth"));
  // The second entry has no influence_all_type cell, which counts as false, so it has to match by
  // Poultry.
  EXPECT_EQ(GearEntriesFor(candle, &duck, State::OUTPUT_STATE), std::vector<int>{1}) << "for its type alone";
  EXPECT_EQ(GearBuffFor(candle, duck, State::OUTPUT_STATE), 0) << "the entry has no buff";
  // The types' column sets how many entries there are: the other columns' cells beyond it belong to none.
  const auto& lantern = RequireRow<CultivateGearInfoTable>(Id("Lantern"));
  EXPECT_EQ(GearBuffFor(lantern, duck, State::INCUBATE_STATE), Id("Warmth"));
  // OUTPUT_STATE and Plenty stand in the second cells, but influence_animal_type has one cell, so
  // no second entry exists.
  EXPECT_THAT(GearEntriesFor(lantern, &duck, State::OUTPUT_STATE), testing::IsEmpty());
  EXPECT_EQ(GearBuffFor(lantern, duck, State::OUTPUT_STATE), 0);
}

TEST_F(AnimalFarmTest, AccelerationStopsAtTheNextOutputAndAllowsAMinuteOfSlack) {
  constexpr Tid kUnit = ComputeUnitCode::F_CULTIVATE_PRIMARY_ACCELERATE_OUTPUT_ANIMAL_DATA;
  // Asks for a skip of the given length in slot 0 and gives the time granted, or -1 if the step
  // refuses, which no accepted skip returns here.
  const auto skip = [&](int64_t time) -> int64_t {
    Give({0, kStartTime});
    const bool accepted = RunSteps(
        "F_CULTIVATE_PRIMARY_ACCELERATE_OUTPUT_ANIMAL_DATA MAX_COUNT=10 SLOT_ID=given.1 FLOW_EXECUTE_TIME=given.2",
        {{kUnit, time}});
    return accepted ? Output<int64_t>(kUnit) : -1;
  };
  // The slot is still empty, so even a skip of no time is refused.
  EXPECT_EQ(skip(0), -1);
  Hatch("Hen");
  EXPECT_EQ(skip(-1), -1);
  EXPECT_EQ(skip(0), 0) << "asking for no time is no fault";
  EXPECT_EQ(skip(5 * kMinute), 5 * kMinute);
  // 5 of the 20 minutes are already skipped, leaving 15. A request may exceed that by a minute;
  // two milliseconds more is too much, and the refusal leaves the output at 5.
  EXPECT_EQ(skip(16 * kMinute + 2), -1);
  EXPECT_EQ(Animal().OutputValue->Value(), 5);

  SetSatiety(34);  // Hunger that begins within a step does not slow it.
  // The accepted 16 minutes are cut to the 15 that remain. Satiety goes from 34 to 19 and passes
  // 30 on the way, yet the output still gains its full 15 points.
  EXPECT_NEAR(skip(16 * kMinute), 15 * kMinute, 1);
  EXPECT_EQ(reached->record->SkipDuration()->Value(), Output<int64_t>(kUnit));
  EXPECT_NEAR(Animal().OutputValue->Value(), 20, 0.001);
  EXPECT_NEAR(Animal().SatietyValue->Value(), 19, 1);
  // Skipping uses up satiety but no life, unlike time that passes.
  EXPECT_EQ(Animal().Life->Value(), 0);
}

TEST_F(AnimalFarmTest, AccelerationSlowsOnlyForAHungerThatSlowsTheOutput) {
  Install(R"(
    table CultivatePrimaryAnimalInfoTable  life_min=1000 life_max=1000 incubate_value=10 output_value=20 ship_main_exp=5 normal_output=Egg special_output=Feather dirty_output=Dung dirty_output_cost_satiety=50 satiety_value_init=100 satiety_value_max=120 satiety_level=[HUNGRY, CultivateSatietyLevelCode.NORMAL, FULL] satiety_level_value=[30, 70, 120] eat_feed_type=[1]
      Goose = 13  satiety_hungry_buff=Gloom
    table TwBuffTable  style=BuffStyleCode.PER_HUNDRED type=BuffTypeCode.STATIC_PROPERTY life=86400
      Gloom = 34  condition=CULTIVATE_INCUBATE_SPEED value=-50
  )");
  Hatch("Goose");
  // At 25 the Goose is hungry from the start, but Gloom slows hatching alone. She needs 20 minutes
  // for 20 points; with Hunger it would be 40.
  SetSatiety(25);
  Give({0, kStartTime});
  ASSERT_TRUE(RunSteps(
      "F_CULTIVATE_PRIMARY_ACCELERATE_OUTPUT_ANIMAL_DATA MAX_COUNT=10 SLOT_ID=given.1 FLOW_EXECUTE_TIME=given.2",
      {{ComputeUnitCode::F_CULTIVATE_PRIMARY_ACCELERATE_OUTPUT_ANIMAL_DATA, 21 * kMinute}}));
  EXPECT_NEAR(Output<int64_t>(ComputeUnitCode::F_CULTIVATE_PRIMARY_ACCELERATE_OUTPUT_ANIMAL_DATA), 20 * kMinute, 1);
  EXPECT_NEAR(Animal().OutputValue->Value(), 20, 0.001);
}

TEST_F(AnimalFarmTest, AnAnimalThatLaysWithoutPauseIsTakenToBeStuck) {
  // With output_value=0 an output is due at all times, so a calculation without a stop of its own
  // would lay at the same instant forever.
  Install(R"(
    table CultivatePrimaryAnimalInfoTable  life_min=1000 life_max=1000 incubate_value=10 output_value=0 ship_main_exp=5 normal_output=Feather special_output=Feather dirty_output=Dung dirty_output_cost_satiety=50 satiety_value_init=100 satiety_value_max=120 satiety_level=[HUNGRY, CultivateSatietyLevelCode.NORMAL, FULL] satiety_level_value=[30, 70, 120] eat_feed_type=[1]
      Mill = 13
  )");
  Hatch("Mill");
  // At 50 she is not full. Otherwise the special output, also a Feather here, would come on top
  // and spoil the count of one per step.
  SetSatiety(50);
  const int64_t end = Get<Int64>(DynamicPropertyCode::CULTIVATE_LAST_CALCULATE_TIME) + 60 * kMinute;
  Give({end});
  ASSERT_TRUE(RunSteps(R"(
    F_CULTIVATE_PRIMARY_CALC_STAGE_TIME  FLOW_EXECUTE_TIME=given.1
    F_CULTIVATE_PRIMARY_CALC_ANIM_DATA  FLOW_EXECUTE_TIME=given.1 OUTPUT_COUNT_MAX=10
  )"));
  // Three steps of no length in a row end the calculation, each with its output.
  EXPECT_EQ(Dump(Animal().OutputTidCountMap), "{2: 3}");
  EXPECT_EQ(Get<Int64>(DynamicPropertyCode::CULTIVATE_LAST_CALCULATE_TIME), end);
}

// An egg's length of life is drawn by a generator of its own, seeded with the local clock.
TEST_F(AnimalFarmTest, AnEggsLifeIsDrawnByTheClock) {
  Install(R"(
    table CultivatePrimaryAnimalInfoTable  life_min=1000 life_max=2000 incubate_value=10 output_value=20 ship_main_exp=5 normal_output=Egg special_output=Feather dirty_output=Dung dirty_output_cost_satiety=50 satiety_value_init=100 satiety_value_max=120 satiety_level=[HUNGRY, CultivateSatietyLevelCode.NORMAL, FULL] satiety_level_value=[30, 70, 120] eat_feed_type=[1]
      Goose = 13
  )");
  // The upper end of Int32 is exclusive, so 2001 lets life_max=2000 be drawn.
  const int64_t seeded = Random(static_cast<uint64_t>(Clock::LocalTicks() % 2147483647)).Int32(1000, 2001);
  // The script points to the other half of the range: about 1900 if the seeded draw is below 1500,
  // about 1100 if not. A life taken from the shared generator could therefore not pass for the
  // seeded one.
  Random::Script(std::vector<double>(10, seeded < 1500 ? 0.9 : 0.1));  // what the shared generator would give
  ASSERT_TRUE(Add(0, "Goose") && Add(1, "Goose"));
  EXPECT_EQ(Animal(0).LifeInit->Value(), seeded);
  EXPECT_EQ(Animal(1).LifeInit->Value(), seeded) << "laid within one tick";
}

TEST_F(AnimalFarmTest, RefusesWhatDoesNotFit) {
  ASSERT_TRUE(Add(1, "Hen"));
  const std::string before = Dump(Subject());
  // Acceptance gives -1, so a call that wrongly succeeds cannot match an expected error code.
  const auto refusal = [&](bool accepted) { return accepted ? -1 : ErrorId(); };
  // Below the range, already taken by the Hen, and beyond the two slots.
  for (const int64_t slot : {-1, 1, 2})
    EXPECT_EQ(refusal(Add(slot, "Hen")), ErrorCode::F_CULTIVATE_PRIMARY_ADD_ANIMAL_SLOT_ID_INVALID);
  EXPECT_EQ(refusal(Add(0, "Corn")), ErrorCode::F_CULTIVATE_PRIMARY_ADD_ANIMAL_ANIMAL_TID_INVALID);
  EXPECT_EQ(refusal(Feed(0, "Corn")), ErrorCode::F_CULTIVATE_PRIMARY_FEED_ANIMAL_SLOT_ID_INVALID);
  EXPECT_EQ(refusal(Feed(1, "Hen")), ErrorCode::F_CULTIVATE_PRIMARY_FEED_ANIMAL_FOOD_TID_INVALID);
  // Meat is a feed of type 2, and the Hen eats only type 1.
  EXPECT_EQ(refusal(Feed(1, "Meat")), ErrorCode::F_CULTIVATE_PRIMARY_FEED_ANIMAL_FEED_TYPE_NOT_MATCH);
  EXPECT_EQ(refusal(Remove(-1)), ErrorCode::F_CULTIVATE_PRIMARY_REMOVE_ANIMAL_SLOT_ID_INVALID);
  EXPECT_EQ(refusal(Claim(0)), 0);
  // A refused flow must leave no trace in the player's data.
  EXPECT_EQ(Dump(Subject()), before);
  // Removing from an empty slot succeeds, and a slot that was cleared can be filled again.
  EXPECT_TRUE(Remove(0) && Remove(1) && Add(1, "Duck"));
}

TEST_F(AnimalFarmTest, NamesTheKindWhoseOutputsAreMisconfigured) {
  // Mixed holds two kinds of resource, while a dirty output may have one.
  Install("table CultivatePrimaryAnimalInfoTable\n  Mule = 13  normal_output=Egg dirty_output=Mixed");
  EXPECT_TRUE(CUFCultivatePrimaryAddAnimal::CheckAnimalConfig(Id("Hen")));
  EXPECT_FALSE(CUFCultivatePrimaryAddAnimal::CheckAnimalConfig(Id("Mule")));
  EXPECT_FALSE(CUFCultivatePrimaryAddAnimal::CheckAnimalConfig(99));
  // Errors come in the order of the calls, and the Hen adds none.
  EXPECT_EQ(TakeErrors(), (std::vector<std::string>{"养殖物配置副产出资源种类数量大于1 13", "未找到表格信息 tid:99"}));
}

}  // namespace
}  // namespace rules::logic
