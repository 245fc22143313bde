/*
 * Measures whether recomputing the values of one watched plot gets slower when the farm holds more
 * plots, 5,000 over 100. The farm starts with the watched plot alone and binds three providers to
 * it. A measurement then resizes the farm around that plot, changes its seed on the worker and
 * times the frame that follows.
 */
#include "orvanta/time/time.h"
#include "project/common.h"
#include "rules/logic/properties.schema.h"
#include "support/binding/binding_test.h"
#include "support/figure.h"
#include "support/rules/game_logic_test.h"

namespace project {
namespace {

using Plot = logic::DynamicPropertyCode;
constexpr int kMostPlots = 5'000;

/// A farm of sown plots, one of which the farming screen watches.
class Farm : public GameLogicTest {
 public:
  Farm() {
    SetUp();
    Install(R"(
      table ResourceTable  db_type=2 level=1
        Rice = 12
        Bean = 13
      table SeedInfoTable  grow_speed=100 lifecycle=[1, 2, 3] lifecycle_value=[0, 100, 400]
        Rice
        Bean
      table SeedWaterInfoTable  water_cost_per_hour=10 water_need=20
        Rice
        Bean
      properties OnPlot = 1
        PLANTING_SEED_TID
        PLANTING_TIME
        PLANTING_STATE
        PLANTING_LAST_CALCULATE_TIME
        PLANTING_GROWTH_VALUE
        PLANTING_WATER
    )");
    // The watched plot is the first one. Resize adds and removes at the back, so it survives as
    // long as at least one plot is asked for.
    Resize(1);
    const Ref<Entity> watched = m_Plots.front();
    const auto plot = AddBound("DPEntityByUid", {{"dataProvider", Given(Int64::New(watched->Uid()))}});
    for (const auto& provider : {AddBound("DPPlantingFlushState", {{"dataProvider", plot}}),
                                 AddBound("DPPlantingGrowthValue", {{"dataProvider", Given(watched)}}),
                                 AddBound("DPPlantingRemainTime", {{"dataProvider", Given(watched)}})}) {
      provider->Value();
    }
    Step(3);
  }
  ~Farm() override { TearDown(); }
  void TestBody() override {}

  /// One forced recompute of the watched plot's flush state, growth and remaining time, on a farm of so many plots.
  double Time(int plots) {
    Resize(plots);
    Step(3);
    // This is the property's own value object, so setting it below changes the plot in place.
    const Ref<Int64> seed = Cast<Int64>(Property(m_Plots.front(), Plot::PLANTING_SEED_TID));
    double seconds = 0;
    for (int round = 0; round < 20; ++round) {
      // Plots are sown with Rice, so round 0 switches to Bean and each later round is a real
      // change too. Round 19 sets Rice again, which leaves the plot as the next measurement
      // expects it.
      OnWorker([&] { seed->SetValue(round % 2 == 0 ? Id("Bean") : Id("Rice")); });
      // The worker's write is done before the clock starts; only the frame is timed.
      seconds += RunningSeconds([&] { Step(); });
    }
    return seconds;
  }

 private:
  void Resize(int plots) {
    while (static_cast<int>(m_Plots.size()) < plots) {
      const Ref<Entity> plot = AddEntity("Subject");
      Set(plot, Plot::PLANTING_SEED_TID, Id("Rice"));
      Set(plot, Plot::PLANTING_STATE, int64_t{1});
      Set(plot, Plot::PLANTING_GROWTH_VALUE, 50.0);
      Set(plot, Plot::PLANTING_WATER, 100.0);
      Set(plot, Plot::PLANTING_LAST_CALCULATE_TIME, Time::NowMillisecond());
      m_Plots.push_back(plot);
    }
    // Going from 5,000 plots to 100 removes 4,900 here, from the logic as well as from the list.
    while (static_cast<int>(m_Plots.size()) > plots) {
      const Uid uid = m_Plots.back()->Uid();
      OnWorker([&] { Manager().RemoveEntity(uid); });
      m_Plots.pop_back();
    }
  }

  std::vector<Ref<Entity>> m_Plots;
};

FIGURE("prediction.scale", 2) {
  Farm farm;
  return RatioOfTimes([&] { return farm.Time(kMostPlots); }, [&] { return farm.Time(100); });
}

}  // namespace
}  // namespace project
