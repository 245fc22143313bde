/*
 * Tests a wind power station that binds plots, stores and spends power, and passes its wind level
 * to a bound plot as a buff. The station is an entity of its own beside the fixture's plot: its
 * flows run through Ask or Run, while CatchWind runs a step for the plot. A binding is recorded on
 * both sides, as a list on the station and as the station's uid on the plot, so the tests look at
 * both.
 */
#include "plot_fixture.h"
#include "rules/common.h"

namespace rules::logic {
namespace {

class WindStationTest : public PlotTest {
 public:
  bool Ask(const char* flow, const std::vector<Uid>& plots) {
    return Run(station, flow, {{tarnwick::ComputeUnitCode::CLIENT_PARAM_INT64_ARRAY, List<Int64>::New(plots)}});
  }
  std::vector<Uid> Served() { return Get<List<Int64>>(station, Plot::WIND_POWER_STATION_BINDING_PLANTING_LIST); }
  bool CatchWind(Named seed) {
    Give({Id(seed)});
    return RunSteps("F_PLANTING_WIND_LEVEL_BUFF_ADD SEED_TID=given.1");
  }

  // Created anew in SetUp, with its binding list, power and wind level still unset.
  Ref<Entity> station;

 protected:
  void SetUp() override {
    PlotTest::SetUp();
    // The numbers are chosen for the limits under test: two charges of 60 pass the maximum of 100,
    // a blow costs 50, and BindIfRoom has room for no plot at all.
    Install(R"(
      table SeedWindInfoTable  cost_wind_power=50
        Weed  preference_level=5
        Rice  preference_level=2
      table WindLevelDifferenceBuffTable
        1  difference=1 buff=Swift
      properties OnStation = 2
        WIND_POWER_STATION_BINDING_PLANTING_LIST
        WIND_POWER_STATION_POWER
        WIND_POWER_STATION_WIND_LEVEL
      entity Station = 200
        flow Bind = 201
          plots = CLIENT_PARAM_INT64_ARRAY
          F_WIND_POWER_STATION_BIND_PLANTING_ENTITY  PLANTING_ENTITY_UID_LIST=plots COUNT_LIMIT=3
        flow BindIfRoom = 205
          plots = CLIENT_PARAM_INT64_ARRAY
          if F_WIND_POWER_STATION_BIND_PLANTING_ENTITY  PLANTING_ENTITY_UID_LIST=plots COUNT_LIMIT=0
            SHOW_ERROR
        flow Unbind = 202
          plots = CLIENT_PARAM_INT64_ARRAY
          F_WIND_POWER_STATION_UNBIND_PLANTING_ENTITY  PLANTING_ENTITY_UID_LIST=plots
        flow Charge = 203
          F_WIND_POWER_STATION_POWER_ADD  ADD_PERCENTAGE=60 MAX_POWER=100
        flow Blow = 204
          seed = CLIENT_PARAM_INT64
          F_WIND_POWER_STATION_POWER_CONSUME  SEED_TID=seed
    )");
    station = AddEntity("Station");
  }
};

TEST_F(WindStationTest, ABindingRefusedForRoomLeavesTheStationWithoutAList) {
  // As a condition the refusal takes the other way, and the run goes on to keep what the step wrote.
  EXPECT_TRUE(Ask("Station.BindIfRoom", {Subject()->Uid()}));
  EXPECT_FALSE(Property(station, Plot::WIND_POWER_STATION_BINDING_PLANTING_LIST));
}

TEST_F(WindStationTest, BindsFreePlotsUpToItsLimitAllOrNone) {
  const Uid a = Subject()->Uid(), b = AddEntity("Subject")->Uid(), c = AddEntity("Subject")->Uid();
  ASSERT_TRUE(Ask("Station.Bind", {a}));
  EXPECT_EQ(Get<Int64>(Plot::PLANTING_BINDING_WIND_POWER_STATION), station->Uid());

  const std::string before = Dump(Manager().GetEntities());
  // One plot is bound already, so three more make 4, over the limit of 3, and this is noticed
  // before the unknown uid 99. Two more make exactly 3 and get as far as that uid. In each list b
  // could be bound by itself, yet nothing may change.
  for (const auto& [plots, errorId] : std::vector<std::pair<std::vector<Uid>, int64_t>>{
           {{b, c, 99}, ErrorCode::F_WIND_POWER_STATION_BIND_PLANTING_ENTITY_OVER_COUNT_LIMIT},
           {{b, 99}, ErrorCode::F_WIND_POWER_STATION_BIND_PLANTING_ENTITY_INVILID_PARAM},
           {{b, a}, ErrorCode::F_WIND_POWER_STATION_BIND_PLANTING_ENTITY_TARGET_BINDED}}) {
    EXPECT_FALSE(Ask("Station.Bind", plots));
    EXPECT_EQ(ErrorId(), errorId);
    EXPECT_EQ(Dump(Manager().GetEntities()), before);
  }

  EXPECT_FALSE(Ask("Station.Unbind", {a, 99}));
  EXPECT_EQ(ErrorId(), ErrorCode::F_WIND_POWER_STATION_UNBIND_PLANTING_ENTITY_INVILID_PARAM);
  // Plot c was never bound, and unbinding it along with a is no error.
  ASSERT_TRUE(Ask("Station.Unbind", {a, c}));
  ASSERT_TRUE(Ask("Station.Bind", {c, b, a}));
  EXPECT_EQ(Served(), (std::vector{c, b, a}));
}

TEST_F(WindStationTest, StoresPowerUpToItsMaximumAndSpendsItToTheLast) {
  const auto blow = [&](Named seed) {
    return Run(station, "Station.Blow", {{tarnwick::ComputeUnitCode::CLIENT_PARAM_INT64, Id(seed)}});
  };
  // 60 + 60 would be 120; the store stops at 100, which pays for two blows of 50 and leaves
  // nothing for a third.
  ASSERT_TRUE(Run(station, "Station.Charge") && Run(station, "Station.Charge"));
  EXPECT_EQ(Get<Double>(station, Plot::WIND_POWER_STATION_POWER), 100);
  EXPECT_FALSE(blow("Rose"));
  EXPECT_EQ(ErrorId(), ErrorCode::F_WIND_POWER_STATION_POWER_CONSUME_SEED_TID_INVALID);
  EXPECT_TRUE(blow("Weed") && blow("Weed"));
  EXPECT_FALSE(blow("Weed"));
  EXPECT_EQ(ErrorId(), ErrorCode::F_WIND_POWER_STATION_POWER_CONSUME_WIND_POWER_NOT_ENOUGH);
}

TEST_F(WindStationTest, GivesABoundPlotTheBuffForItsWindLevel) {
  const auto refusal = [&](Named seed) { return CatchWind(seed) ? 0 : ErrorId(); };
  EXPECT_EQ(refusal("Rose"), ErrorCode::F_PLANTING_WIND_LEVEL_BUFF_ADD_SEED_TID_INVALID);
  EXPECT_EQ(refusal("Rice"), ErrorCode::F_PLANTING_WIND_LEVEL_BUFF_ADD_NOT_BIND_STATION);
  // A stored 0 differs from no value at all: it is looked up as a station and not found. The Bind
  // below still treats such a plot as free.
  Set(Plot::PLANTING_BINDING_WIND_POWER_STATION, 0);
  EXPECT_EQ(refusal("Rice"), ErrorCode::F_PLANTING_WIND_LEVEL_BUFF_ADD_BINDING_STATION_ENTITY_NOT_EXIST);
  ASSERT_TRUE(Ask("Station.Bind", {Subject()->Uid()}));
  EXPECT_EQ(refusal("Rice"), ErrorCode::F_PLANTING_WIND_LEVEL_BUFF_ADD_STATION_WIND_LEVEL_NOT_INITIALIZE);

  // At wind level 3 Weed, which prefers 5, is 2 levels off; no row covers that, so the step
  // succeeds without a buff. Rice prefers 2, is 1 off and gets Swift.
  Set(station, Plot::WIND_POWER_STATION_WIND_LEVEL, 3);
  EXPECT_TRUE(CatchWind("Weed"));
  EXPECT_TRUE(CatchWind("Rice"));
  EXPECT_EQ(PlotBuffs(), "[" + Shown("Swift", 0, kHour) + "]");
  EXPECT_EQ(refusal("Rice"), ErrorCode::F_PLANTING_WIND_LEVEL_BUFF_ADD_BUFF_EXIST);
}

}  // namespace
}  // namespace rules::logic
