// The sample farm's plot, run on the sample's own tables.
#include "base/system/files.h"
#include "rules/common.h"
#include "support/rules/game_logic_test.h"

namespace rules::logic {
namespace {

const Path kTables = Path(ISLAND_SOURCE_DIR) / "content/tables";

class SamplePlotTest : public GameLogicTest {
 protected:
  using Plot = DynamicPropertyCode;

  std::string BaseContent() const override {
    std::string tables;
    for (const std::string& name : ListFiles(kTables)) tables.append(ReadFile(kTables / name)).append("\n");
    return tables;
  }
};

// The screen asks for a calculation when it predicts a stage; a request that waited behind another may reach the plot
// only after a harvest has emptied it.
TEST_F(SamplePlotTest, ACalculationOfAnEmptiedPlotChangesNothing) {
  const Ref<Entity> plot = AddEntity("Plot", {{Plot::PLANTING_STATE, Int64::New(PlantStateCode::RIPENING)},
                                              {Plot::PLANTING_SEED_TID, Int64::New(Id("CarrotSeeds"))},
                                              {Plot::PLANTING_GROWTH_VALUE, Double::New(100)},
                                              {Plot::PLANTING_LAST_CALCULATE_TIME, Int64::New(kStartTime)}});
  ASSERT_TRUE(Run(plot, "Plot.Clear"));
  ASSERT_EQ(Get<Int64>(plot, Plot::PLANTING_SEED_TID), 0);

  Clock::AdvanceMilliseconds(1000);
  EXPECT_TRUE(Run(plot, "Plot.Calculate"));
  EXPECT_EQ(Get<Int64>(plot, Plot::PLANTING_STATE), PlantStateCode::EMPTY);
  EXPECT_EQ(Get<Int64>(plot, Plot::PLANTING_LAST_CALCULATE_TIME), kStartTime);
  EXPECT_THAT(log.Warnings(), testing::IsEmpty());
  EXPECT_THAT(TakeErrors(), testing::IsEmpty());

  // A sown plot beside it is still calculated.
  const Ref<Entity> sown = AddEntity("Plot", {{Plot::PLANTING_STATE, Int64::New(PlantStateCode::GROWING)},
                                              {Plot::PLANTING_SEED_TID, Int64::New(Id("CarrotSeeds"))},
                                              {Plot::PLANTING_WATER, Double::New(100)},
                                              {Plot::PLANTING_LAST_CALCULATE_TIME, Int64::New(kStartTime)}});
  Clock::AdvanceMilliseconds(1000);
  ASSERT_TRUE(Run(sown, "Plot.Calculate"));
  EXPECT_GT(Get<Double>(sown, Plot::PLANTING_GROWTH_VALUE), 0);
  EXPECT_GT(Get<Int64>(sown, Plot::PLANTING_LAST_CALCULATE_TIME), kStartTime);
}

}  // namespace
}  // namespace rules::logic
