/*
 * Binds the planting displays by name and checks what they show: a seed's gigantism probability
 * and yield increase, the stone seeds in the backpack and the swinging preview colour. The fixture
 * installs the seed and buff tables that the figures are computed from. Tests then change a seed
 * value or raise a resource event and read the display again. A changed seed needs a frame step
 * before the read, while the seed list is read straight after its event.
 */
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "project/common.h"
#include "rules/table/container.schema.h"
#include "support/binding/binding_test.h"
#include "support/rules/game_logic_test.h"

namespace project {
namespace {

class PlantingDisplays : public GameLogicTest {
 protected:
  void SetUp() override {
    GameLogicTest::SetUp();
    // Buff rows without a type of their own take PLANTING_GIGANTISM_PROBABILITY from the table
    // line. One seed's buff list can therefore feed both displays: Lucky's first three buffs count
    // toward the probability and Other toward the yield.
    Install(R"(
      table ResourceTable  db_type=2 level=1
        Plain = 11
        Lucky = 12
        Huge = 13
        Doomed = 14
        Stone = 15  type=[ResourceTypeCode.SEED_STONE]
        Pebble = 16  type=[ResourceTypeCode.SEED_STONE]
      table SeedInfoTable
        Plain
        Lucky  buff=[TenThousandths, Hundredths, Quarter, Other]
        Huge  buff=[Double, Bigger, HalfRound, HalfCeil]
        Doomed  buff=[Minus]
      table TwBuffTable  type=PLANTING_GIGANTISM_PROBABILITY
        TenThousandths = 41  style=BuffStyleCode.PER_TEN_THOUSAND value=50
        Hundredths = 42  style=BuffStyleCode.PER_HUNDRED value=5
        Quarter = 43  style=BuffStyleCode.FIXED_VALUE_FLOAT value=0.25
        Other = 44  type=BuffTypeCode.RESOURCE_OUTPUT style=BuffStyleCode.PER_HUNDRED value=30
        Double = 45  style=BuffStyleCode.PER_HUNDRED value=150
        Bigger = 46  type=BuffTypeCode.RESOURCE_OUTPUT style=BuffStyleCode.PER_HUNDRED value=50
        HalfRound = 47  type=BuffTypeCode.RESOURCE_OUTPUT style=BuffStyleCode.FIXED_VALUE_INT value=0.5
        HalfCeil = 48  type=BuffTypeCode.RESOURCE_OUTPUT style=BuffStyleCode.FIXED_VALUE_INT value=0.5 decimals=BuffDecimalCode.CEIL
        Minus = 49  style=BuffStyleCode.FIXED_VALUE_FLOAT value=-0.5
    )");
    Step(3);  // lets the task system finish its start at the end of a frame
  }
};

TEST_F(PlantingDisplays, GigantismAddsUpTheSeedsBuffsOfItsType) {
  struct Case {
    Named seed;
    double probability, yield;
  };
  // Lucky's 50 per ten thousand, 5 per hundred and 0.25 add up to 0.305. Huge's 150 per hundred
  // would be 1.5 and Doomed's sum is -0.5, so the probability is held between 0 and 1. The yield
  // has no such upper limit: Huge reaches 1.5. The id 999 has no row and counts as zero.
  const Case cases[] = {
      {"Plain", 0, 0},          {"Lucky", 0.005 + 0.05 + 0.25, 0.3},
      {"Huge", 1, 0.5 + 0 + 1},  // half of a whole rounds to even under Round, up under Ceil
      {"Doomed", 0, 0},         {999, 0, 0},
  };
  for (const Case& c : cases) {
    const auto tid = Given(Int64::New(Id(c.seed)));
    EXPECT_NEAR(Shown<Double>(AddBound("DPSeedGigantismProbability", {{"dpSeedTid", tid}})), c.probability, 1e-12)
        << Id(c.seed);
    EXPECT_NEAR(Shown<Double>(AddBound("DPSeedGigantismYieldIncrease", {{"dpSeedTid", tid}})), c.yield, 1e-12)
        << Id(c.seed);
  }
}

TEST_F(PlantingDisplays, GigantismFollowsItsSeedAndIsZeroWithoutOne) {
  EXPECT_EQ(Shown<Double>(AddBound("DPSeedGigantismProbability")), 0);
  const Ref<Int64> seed = Int64::New(Id("Plain"));
  const auto given = Given(seed);
  const auto chance = AddBound("DPSeedGigantismProbability", {{"dpSeedTid", given}});
  EXPECT_EQ(Shown<Double>(chance), 0);
  // The number changes inside the same Int64 here, while Give below swaps the whole object. The
  // display has to notice both kinds of change.
  seed->SetValue(Id("Huge"));
  Step();
  EXPECT_EQ(Shown<Double>(chance), 1);
  const Ptr<Object> shown = chance->Value();
  const Ref<Int64> other = Int64::New(Id("Lucky"));
  given->Give(other);
  Step();
  EXPECT_NEAR(Shown<Double>(chance), 0.305, 1e-12);
  EXPECT_EQ(chance->Value().Get(), shown.Get()) << "a new seed value is computed into the same value object";
  other->SetValue(Id("Huge"));
  Step();
  EXPECT_EQ(Shown<Double>(chance), 1) << "and the new seed value is followed";
}

TEST_F(PlantingDisplays, TheStoneSeedListFollowsTheBackpack) {
  LogIn({{"Plain", 3}, {"Stone", 2}});
  const auto list = AddBound("DPPlantingSeedListForStone");
  // Reads the list afresh at each call and keeps its order, so the expectations below also fix
  // that a new seed goes to the end.
  auto tids = [&] {
    std::vector<int64_t> result;
    for (const Ref<Object>& each : *Cast<ICollectionList>(list->Value())) result.push_back(Cast<Resource>(each)->Tid());
    return result;
  };
  EXPECT_EQ(tids(), std::vector<int64_t>{Id("Stone")});

  // This one object is raised for the warehouse first and for the backpack later, so the container
  // alone decides between ignored and added.
  const Ref<Resource> pebble = Resource::New(50, Id("Pebble"), 4);
  TaskHandleAutoComplete::ResourceAddEvent.Raise(ResourceContainerCode::WAREHOUSE, pebble);
  TaskHandleAutoComplete::ResourceAddEvent.Raise(ResourceContainerCode::BACKPACK, Resource::New(51, Id("Plain"), 1));
  EXPECT_EQ(tids(), std::vector<int64_t>{Id("Stone")}) << "another container, or no stone seed";
  TaskHandleAutoComplete::ResourceAddEvent.Raise(ResourceContainerCode::BACKPACK, pebble);
  EXPECT_EQ(tids(), (std::vector<int64_t>{Id("Stone"), Id("Pebble")}));
  // This resource shares its tid with the pebble in the list but is created with 52 instead of 50.
  // Removing by tid alone would drop the wrong entry here.
  TaskHandleAutoComplete::ResourceDeleteEvent.Raise(ResourceContainerCode::BACKPACK,
                                                    Resource::New(52, Id("Pebble"), 9));
  EXPECT_EQ(tids(), (std::vector<int64_t>{Id("Stone"), Id("Pebble")})) << "one that it does not hold";
  TaskHandleAutoComplete::ResourceDeleteEvent.Raise(ResourceContainerCode::BACKPACK, pebble);
  EXPECT_EQ(tids(), std::vector<int64_t>{Id("Stone")});
}

TEST_F(PlantingDisplays, ThePreviewColourSwingsASecondEachWay) {
  // Only the alpha differs, so it alone shows the swing: between the two after 0.5 s, at the end
  // colour after 1 s and back at the start after 2 s.
  const Rgba start{1, 1, 1, 0.3F}, end{1, 1, 1, 0.6F};
  const auto color = AddBound("DPPlantingPreviewColor");
  EXPECT_EQ(Shown<Color>(color).a, start.a);
  StepSeconds(0.5);
  EXPECT_GT(Shown<Color>(color).a, start.a);
  EXPECT_LT(Shown<Color>(color).a, end.a);
  // The wheel ticks every 50 ms, and the curve is flat at its ends.
  StepSeconds(0.5);
  EXPECT_NEAR(Shown<Color>(color).a, end.a, 0.005);
  StepSeconds(1);
  EXPECT_NEAR(Shown<Color>(color).a, start.a, 0.005);
}

TEST_F(PlantingDisplays, TheRetiredWindEnergyNeverHasAValue) {
  EXPECT_FALSE(AddBound("DPPlantingWindEnergy")->Value());
}

}  // namespace
}  // namespace project
