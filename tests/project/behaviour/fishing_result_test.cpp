#include "base/system/clock.h"
#include "base/system/random.h"
#include "orvanta/resource/resource.h"
#include "project/common.h"
#include "rules/table/fishing.schema.h"
#include "rules/table/resource.schema.h"
#include "task_fixture.h"

namespace project::behaviour {
namespace {

class FishingResultTest : public TaskTest {
 protected:
  void SetUp() override {
    TaskTest::SetUp();
    // Island 1 has pools 11 and 12 at weights 3 and 1; pool 11 holds fish 101, pool 12 fish 102, 103 and 104.
    InstallTable<IslandFishPoolTable>(R"({"1": {"tid": 1, "fish_pool": [11, 12], "weight": [3, 1]}})");
    InstallTable<FishPoolTable>(R"({"11": {"tid": 11, "fish": [101], "weight": [1]},
                                    "12": {"tid": 12, "fish": [102, 103, 104], "weight": [8, 1, 1]},
                                    "13": {"tid": 13, "fish": [101], "weight": [0]}})");
    InstallTable<FishTable>(R"({"101": {"tid": 101}, "102": {"tid": 102}, "103": {"tid": 103}})");
    InstallTable<QTEConfigTable>(R"({"101": {"tid": 101, "qte_time": 3, "qte_required_tap": 10, "is_strong": true},
                                     "102": {"tid": 102, "qte_time": 4, "qte_required_tap": 10},
                                     "103": {"tid": 103, "qte_time": 4, "qte_required_tap": 10},
                                     "104": {"tid": 104, "qte_time": 4, "qte_required_tap": 10}})");
    // The rod is level 5; fish 101 is level 3 (gap 2), 102 level 6 (gap -1), 103 level 4 (gap 1); 104 is no fish.
    InstallTable<ResourceTable>(R"({"500": {"tid": 500, "level": 5},
                                    "101": {"tid": 101, "level": 3, "type": [38]},
                                    "102": {"tid": 102, "level": 6, "type": [38]},
                                    "103": {"tid": 103, "level": 4, "type": [38]},
                                    "104": {"tid": 104, "level": 1, "type": [1]}})");
    InstallTable<FishQTEFactorTable>(R"({"1": {"tid": 1, "level_gap": 2, "fluctuation_factor": 0.25},
                                         "2": {"tid": 2, "level_gap": -1, "fluctuation_factor": 0.5},
                                         "3": {"tid": 3, "level_gap": 1, "fluctuation_factor": 2}})");
    player = AddSprite<SpritePlayer>("player");
    player->Resource = orvanta::Resource::New(1, 500, 1);
  }

  Ptr<display::BehaviourTree> Fishing(int64_t island) {
    return Run(player,
               R"({"$type": "AssertFishingResult", "resultFishTid": "fish", "qteTime": "time",
                   "qteRequiredTapCount": "clicks", "isStrong": "strong", "islandId": "island"})",
               Format(R"({{"fish": {{"$type": "TreeInt"}}, "time": {{"$type": "TreeFloat"}},
                          "clicks": {{"$type": "TreeInt"}}, "strong": {{"$type": "TreeBool"}},
                          "island": {{"$type": "SharedLong", "value": {0}}}}})",
                      island));
  }
  template <class V>
  static auto ValueOf(Ptr<display::BehaviourTree> tree, std::string_view name) {
    return tree->GetVariable<V>(name)->Get();
  }

  Ptr<SpritePlayer> player;
};

/// Moves the clock on, a tick at a time, to one whose seed draws a fraction in [low, high) of a range, in thousandths.
void ToTickWhoseDrawIsIn(int64_t low, int64_t high) {
  constexpr double kTick = 100e-9;
  const auto draw = [] { return Random(static_cast<uint64_t>(Clock::LocalTicks() % 2147483647)).Int64(0, 1000); };
  while (draw() < low || draw() >= high) Clock::Advance(kTick);
}

// Both draws have a generator of their own seeded by the clock, which stands still within the tick: the two fall at
// the same fraction of their ranges, and the shared generator plays no part.
TEST_F(FishingResultTest, ThePoolAndTheFishAreDrawnByWeightAndTheClicksFollowTheLevelGap) {
  struct Case {
    int64_t low, high;  // thousandths: r = the fraction times 4 in the island's pools, times 10 in pool 12
    int32_t fish;
    int32_t clicks;
  };
  const std::vector<Case> cases = {
      {0, 250, 101, 5},      // r 0 of 4: the first pool; 2 levels above, a factor of 0.25 halves the clicks
      {500, 750, 101, 5},    // r 2
      {750, 800, 102, 15},   // r 3: the second pool, where r 7 of 10 is its first fish; 1 level below at 0.5
      {800, 900, 103, 1},    // 1 level above at 2: below 1 is 1
      {900, 1000, 104, 10},  // no fish by its resource type: the table's clicks
  };
  const Ptr<display::BehaviourTree> tree = Fishing(1);
  for (const Case& each : cases) {
    SCOPED_TRACE(each.fish);
    ToTickWhoseDrawIsIn(each.low, each.high);
    Random::Script({0.99, 0.99});
    EXPECT_EQ(Tick(tree), TaskStatus::Success);
    Random::Script({});
    EXPECT_EQ(ValueOf<display::TreeInt>(tree, "fish"), each.fish);
    EXPECT_EQ(ValueOf<display::TreeInt>(tree, "clicks"), each.clicks);
  }
  ToTickWhoseDrawIsIn(0, 250);
  Tick(tree);
  EXPECT_EQ(ValueOf<display::TreeFloat>(tree, "time"), 3);
  EXPECT_TRUE(ValueOf<display::TreeBool>(tree, "strong"));
}

TEST_F(FishingResultTest, NoBiteWithoutARodAnIslandRowOrAChallenge) {
  InstallTable<IslandFishPoolTable>(R"({"1": {"tid": 1, "fish_pool": [13], "weight": [1]}})");
  const Ptr<display::BehaviourTree> zero = Fishing(1);
  EXPECT_EQ(Tick(zero), TaskStatus::Failure) << "weights summing to 0 draw fish 0, which has no challenge";
  EXPECT_EQ(Tick(Fishing(2)), TaskStatus::Failure) << "an island without pools";
  // A weight beyond the island's pools draws none of them; only its own pool's fish could bite.
  InstallTable<IslandFishPoolTable>(R"({"1": {"tid": 1, "fish_pool": [11], "weight": [0, 5]}})");
  EXPECT_EQ(Tick(Fishing(1)), TaskStatus::Failure) << "the draw fell on the weight without a pool";
  player->Resource = nullptr;
  InstallTable<IslandFishPoolTable>(R"({"1": {"tid": 1, "fish_pool": [11], "weight": [1]}})");
  EXPECT_EQ(Tick(Fishing(1)), TaskStatus::Failure) << "holding nothing";
  EXPECT_EQ(Tick(Run(nullptr, R"({"$type": "AssertFishingResult"})")), TaskStatus::Running);
}

}  // namespace
}  // namespace project::behaviour
