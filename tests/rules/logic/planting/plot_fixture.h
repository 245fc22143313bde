/*
 * Turns the game's Subject into a small plot and gives tests short calls to sow, manure and grow a
 * crop on it. Each call runs one of the flows that SetUp installs, and the flows chain the
 * planting units under test. The crop's whole state lives in the Subject's dynamic properties and
 * buff list, so it builds up from call to call, and the getters read it back from there. Time
 * moves only when a test moves the clock. A derived fixture must run this SetUp before it installs
 * rows of its own, which then join these.
 */
#pragma once

#include "rules/common.h"
#include "rules/logic/base/buff_list.h"
#include "rules/logic/base/game_unit.h"
#include "rules/table/planting.schema.h"
#include "support/rules/game_logic_test.h"
#include "support/rules/recorded_analytics.h"

namespace rules::logic {

/// The subject is a plot that holds 100 water. Every seed grows by 100 an hour, sprouts at 100 and is ripe at 400.
/// Weed needs nothing, Rice 20 water (and drinks 10 an hour), Rose fertility 5; Melon drinks, but needs no water.
/// Pumpkin has Melon's water bands, but takes 1 water as it grows, and is given their buffs only while that is left.
/// Lily needs 20 water, but loses none.
class PlotTest : public GameLogicTest {
 public:
  using Plot = DynamicPropertyCode;
  static constexpr int64_t kHour = 3'600'000;

  bool Sow(Named seed) {
    // The flow reads the id as its item and exchanges it for the seed, which it checks before
    // anything is written. It then stores the seed, the growing state and a growth of 0, and sets
    // up the growth event last, when the plot already holds the new crop.
    return Run(Subject(), "Subject.Sow", {{tarnwick::ComputeUnitCode::CLIENT_PARAM_INT64, Id(seed)}});
  }
  bool Manure(Named manure) {
    return Run(Subject(), "Subject.Manure", {{tarnwick::ComputeUnitCode::CLIENT_PARAM_INT64, Id(manure)}});
  }
  /// One growth step, after so many milliseconds.
  bool GrowFor(int64_t time) {
    // The clock moves first because the flow reads NOW_TIME once, at its start, and hands that
    // same time to all its steps.
    Clock::AdvanceMilliseconds(time);
    return Run(Subject(), "Subject.Grow");
  }
  /// The same, as the screen asks for it: whatever state the crop is in.
  bool CalculateAfter(int64_t time) {
    Clock::AdvanceMilliseconds(time);
    // Unlike Grow, this flow extracts no buffs, runs no growth events and does not ask for the
    // growing state before it calculates water and growth.
    return Run(Subject(), "Subject.Calculate");
  }

  Tid State() { return Get<Int64>(Plot::PLANTING_STATE); }
  double Growth() { return Get<Double>(Plot::PLANTING_GROWTH_VALUE); }
  double Water() { return Get<Double>(Plot::PLANTING_WATER); }
  std::string PlotBuffs() { return Dump(Subject()->BuffList()); }
  /// As PlotBuffs shows one; `start` counts from the test's beginning.
  std::string Shown(Named buff, int64_t start, int64_t life) {
    return Dump(Buff::New(Id(buff), kStartTime + start, life));
  }
  void PutBuff(Named buff, int64_t start, int64_t life) {
    // The start is an offset from kStartTime, not from the present: once the clock has moved on by
    // two hours, a buff with start 0 and a life of kHour is already over.
    OnWorker([&] { Subject()->BuffList()->AddItem(Buff::New(Id(buff), kStartTime + start, life)); });
  }
  std::vector<std::string> Reports() {
    // Settling first lets reports still under way arrive. Take also empties the recorder, so a
    // second call shows only what came after the first.
    Settle();
    return analytics->Take();
  }

  // Being a member, the recorder is in place before SetUp starts the game.
  const std::shared_ptr<RecordedAnalytics> analytics = RecordedAnalytics::Start();

 protected:
  void SetUp() override {
    StartGame();
    // Values on a table's header line hold for its rows unless a row sets its own: Rice costs 10
    // water an hour, Weed 0. Ash's fertility of 4 falls just short of the 5 that Rose needs, and
    // Dung just meets it. Rose has no row in SeedWaterInfoTable, which is why Grow passes over the
    // water step for it. Grow works out events before the growth value, since an event may suspend
    // or kill the crop. Rows added by derived fixtures need ids that are not taken here.
    Install(R"(
      const Seedling=1 Sprout=2 Fruit=3
      table ResourceTable  db_type=2 level=1 type=[ResourceTypeCode.MATERIAL]
        Weed = 11
        Rice = 12
        Rose = 13
        Melon = 14
        Pumpkin = 20
        Lily = 23
        Hay = 21
      table SeedInfoTable  entity=[Subject] grow_speed=100 lifecycle=[Seedling, Sprout, Fruit] lifecycle_value=[0, 100, 400]
        Weed
        Rice
        Rose
        Melon
        Pumpkin
        Lily
      table SeedWaterInfoTable  water_cost_per_hour=10
        Weed  water_cost_per_hour=0
        Rice  water_need=20
        Lily  water_need=20 water_cost_per_hour=0
        Melon  water_percent_min=[0, 30] water_percent_max=[30, 100] water_buff=[Damp, Wet]
        Pumpkin  water_consume=1 water_percent_min=[0, 30] water_percent_max=[30, 100] water_buff=[Damp, Wet]
      table SeedFertilityInfoTable
        Rose  fertility_need=5
      table ManureInfoTable
        Ash = 31  fertility=4
        Dung = 32  fertility=5 buff=[Lucky, Bountiful]
      table TwBuffTable  style=BuffStyleCode.PER_HUNDRED life=3600
        Damp = 41
        Wet = 42
        Lucky = 43  type=PLANTING_GIGANTISM_PROBABILITY value=30
        Bountiful = 44  type=BuffTypeCode.RESOURCE_OUTPUT value=100
        Swift = 45  type=BuffTypeCode.STATIC_PROPERTY value=100
        Frozen = 46  type=PLANTING_GROWTH_PAUSE
      table CounterTypeTable  dynamic
        PLANTATION_GROWTH_STEP
        PLANTATION_SOWING_TIMES
        PLANTATION_SOWING_TIMES_REACHED
        PLANTATION_SEED_LEVEL_REACHED
        PLANTATION_SEED_LEVEL_UNDER
      properties OnPlot = 1
        PLANTING_SEED_TID
        PLANTING_TIME
        PLANTING_STATE
        PLANTING_LAST_CALCULATE_TIME
        PLANTING_ACCELERATE_TIME
        PLANTING_GROWTH_VALUE
        PLANTING_WATER
        PLANTING_FERTILITY
        PLANTING_FERTILITY_TID
        PLANTING_DEFAULT_FERTILITY_TID
        PLANTING_GIGANTISM
        PLANTING_EVENT_TID
        PLANTING_EVENT_GROWTH_VALUE
        PLANTING_TOTAL_HARVEST_TIMES
        PLATFORM_HARVEST_TIMES
        HARVEST_COUNT_MARGIN
        STOP_CALCULATE_HARVEST_COUNT
        PLANTING_BINDING_WIND_POWER_STATION
      extend Subject
        flow Sow = 101
          item = CLIENT_PARAM_INT64
          seed = F_PLANTING_SEED_EXCHANGE  ORIGINAL_TID=item
          F_PLANTING_CHECK  SEED_TID=seed MAX_PLANT_COUNT=3
          HANDLE_VALUE_INT64_SETTING_FOR_MEMORY  VALUE=seed on=PLANTING_SEED_TID
          HANDLE_VALUE_INT64_SETTING  VALUE=PlantStateCode.GROWING on=PLANTING_STATE
          HANDLE_VALUE_DOUBLE_SETTING  VALUE=0 on=PLANTING_GROWTH_VALUE
          F_PLANTING_GROWTH_EVENT_INITIALIZE
        flow Manure = 102
          manure = CLIENT_PARAM_INT64
          F_PLANTING_ADD_FERTILIZER  FERTILIZER_TID=manure
        flow Grow = 103
          BUFF_EXTRACT_BY_TYPE  ID=BuffTypeCode.STATIC_PROPERTY LEVEL=1
          now = NOW_TIME
          F_PLANTING_GROW_TIME  TIME=now PAUSE_STATE_TID=PlantStateCode.SUSPENDED
            GROWTH_STATE_TID=PlantStateCode.GROWING RIPE_STATE_TID=PlantStateCode.RIPENING
          if ASSERT_VALUE_INT64_EQUAL  VALUE=PlantStateCode.GROWING on=PLANTING_STATE
            if not ASSERT_VALUE_INT64_EQUAL  VALUE=Rose on=PLANTING_SEED_TID
              F_PLANTING_GROWTH_WATER_BUFF_CALCULATE  NOW_TIME=now MAX_WATER=100
            F_PLANTING_GROWTH_EVENT_CALCULATE  NOW_TIME=now
              STATE_TID=PlantStateCode.SUSPENDED DEATH_STATE_TID=PlantStateCode.DEAD
            F_PLANTING_GROWTH_VALUE_CALCULATE  NOW_TIME=now RIPE_STATE_TID=PlantStateCode.RIPENING
        flow Calculate = 104
          now = NOW_TIME
          F_PLANTING_GROW_TIME  TIME=now PAUSE_STATE_TID=PlantStateCode.SUSPENDED
            GROWTH_STATE_TID=PlantStateCode.GROWING RIPE_STATE_TID=PlantStateCode.RIPENING
          F_PLANTING_GROWTH_WATER_BUFF_CALCULATE  NOW_TIME=now MAX_WATER=100
          F_PLANTING_GROWTH_VALUE_CALCULATE  NOW_TIME=now RIPE_STATE_TID=PlantStateCode.RIPENING
    )");
  }
};

}  // namespace rules::logic
