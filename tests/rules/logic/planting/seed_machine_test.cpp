/*
 * Feeds stacks from the bag to the seed machine and checks the seeds it draws, its packet upgrades
 * and its durance. Each unit only works out a result: seeds and prices are staged on the run's
 * record, which Staged shows, and other figures go to output slots, which Result reads. Both
 * belong to the latest run, so they must be read before the next Feed. Packet levels and durance
 * are properties that outlast a run.
 */
#include <map>
#include <set>

#include "base/system/clock.h"
#include "rules/common.h"
#include "rules/logic/base/game_unit.h"
#include "support/rules/game_logic_test.h"

namespace rules::logic {
namespace {

/// The bag holds 10 and 2 Wheat (uids 1, 2) and 5 Stone (3). A packet of level 1 draws 0 to 5 stars with equal odds.
class SeedMachineTest : public GameLogicTest {
 public:
  bool Feed(const CountMap& stacks) {
    Give({stacks});
    return RunSteps("F_SEED_MACHINE_CALCULATE_OUTPUT UID_COUNT_MAP=given.1 CONTAINER_TID=1");
  }
  template <class T>
  T Result(int64_t slot) {
    return Output<T>(ComputeUnitCode::F_SEED_MACHINE_CALCULATE_OUTPUT, slot);
  }
  std::string Staged() { return Dump(reached->record->ResourceTidCountMap()); }

 protected:
  void SetUp() override {
    StartGame();
    // Each Wheat gives two draws at level 1 and one at level 2, where only weight5 is above 0 and
    // so 5 stars are certain. Only level 1 has a price, so there is no upgrade beyond level 2.
    Install(R"(
      table ResourceTable  db_type=2 type=[ResourceTypeCode.MATERIAL]
        Wheat = 1
        Stone = 2
        ResourceCode.SECOND  type=[ResourceTypeCode.TIME]
      table SeedInfoTable  packet=[Grain]
        Best = 15  star=5 ship_main_exp=100 packet=[8, Grain]
        Good = 12  star=2 ship_main_exp=10
        Plain = 11  star=1 ship_main_exp=1
      table SeedMachiningInfoTable
        Wheat  level=1 seed=[Best, Good, Plain] durance_spend_per_resource=7
      table SeedPacketTable
        Grain = 9  level=[1, 2] count=[2, 1] input=[Price, 0]
          weight0=[1, 0] weight1=[1, 0] weight2=[1, 0] weight3=[1, 0] weight4=[1, 0] weight5=[1, 1]
      table ResourcePackageTable
        Price = 21  resource=[Stone, ResourceCode.SECOND] count=[4, 30]
      properties OnMachine = 1
        SEED_MACHINE_SEED_PACKET_LEVEL
        SEED_MACHINE_DURANCE
        SEED_MACHINE_DURANCE_LAST_UPDATE_TIME
    )");
    // Logging in comes last, as the bag is filled with resources that the tables must already
    // define.
    LogIn({{"Wheat", 12}, {"Stone", 5}});
  }
};

TEST_F(SeedMachineTest, EachDrawSeedsAGeneratorOfItsOwnFromTheClocksTicks) {
  constexpr double kTick = 100e-9;
  Clock::SetWallMilliseconds(1'767'225'600'000);
  ASSERT_TRUE(Feed({{1, 1}, {2, 1}}));
  const std::string first = Staged();
  // Two Wheat at two draws each make four seeds. Which of the three it is depends on the tick, so
  // any is accepted as long as all four are the same.
  EXPECT_THAT(first, testing::MatchesRegex("\\{1[125]: 4\\}")) << "four draws in one tick are equal";
  EXPECT_EQ(Result<int64_t>(OutputMemoryCode::F_SEED_MACHINE_CALCULATE_OUTPUT_COUNT), 2);
  // The durance is spent by the Wheat fed, not by the seeds drawn: 2 * 7 = 14.
  EXPECT_EQ(Result<int64_t>(OutputMemoryCode::F_SEED_MACHINE_CALCULATE_OUTPUT_DURABILITY), 14);
  // Experience is four times the ship_main_exp of whichever seed was drawn.
  const std::map<std::string, int64_t> experience{{"{11: 4}", 4}, {"{12: 4}", 40}, {"{15: 4}", 400}};
  EXPECT_EQ(Result<int64_t>(OutputMemoryCode::F_SEED_MACHINE_CALCULATE_OUTPUT_EXP), experience.at(first));
  Random::Script({0, 0.4, 0.7, 0.9});
  ASSERT_TRUE(Feed({{1, 1}, {2, 1}}));
  EXPECT_EQ(Staged(), first) << "the shared generator plays no part";

  // Stars 0 and 1 give the plainest seed; 2 to 4 the seed of 2 stars, as 3 and 4 have none; 5 the best.
  std::set<std::string> seen;
  // These feeds name more Wheat than the stack of 10 holds; they pass because calculating takes
  // nothing from the bag.
  for (int i = 0; i < 60; ++i) {
    Clock::Advance(kTick);
    ASSERT_TRUE(Feed({{1, 1}}));
    seen.insert(Staged());
  }
  EXPECT_EQ(seen, (std::set<std::string>{"{11: 2}", "{12: 2}", "{15: 2}"})) << "draws of other ticks differ";

  Set(DynamicPropertyCode::SEED_MACHINE_SEED_PACKET_LEVEL, Dictionary<int64_t, Int64>::New(CountMap{{Id("Grain"), 2}}));
  ASSERT_TRUE(Feed({{1, 3}}));
  EXPECT_EQ(Staged(), "{15: 3}");
}

TEST_F(SeedMachineTest, RefusesBadFeedAndHandsBackWhatItCannotMachine) {
  // In turn: nothing at all, an unknown uid, more than the stack of 2 holds, Wheat mixed with
  // Stone, which cannot be machined, and a negative count.
  for (const CountMap& stacks : std::vector<CountMap>{{}, {{9, 1}}, {{2, 3}}, {{1, 1}, {3, 1}}, {{1, -1}}}) {
    EXPECT_FALSE(Feed(stacks));
  }
  Give({CountMap{{3, 4}}});
  // As a condition, the unit cannot fail the run by its answer, so what it hands back can still be
  // read.
  ASSERT_TRUE(RunSteps("if F_SEED_MACHINE_CALCULATE_OUTPUT UID_COUNT_MAP=given.1 CONTAINER_TID=1\n  NOW_TIME"));
  const auto handedBack = Result<ResourceArray>(OutputMemoryCode::F_SEED_MACHINE_CALCULATE_OUTPUT_RESOURCES);
  ASSERT_EQ(handedBack.size(), 1u);
  EXPECT_EQ(std::pair(handedBack[0]->Tid(), handedBack[0]->Count()), std::pair(Id("Stone"), int64_t{4}));
  EXPECT_EQ(Staged(), "{}");
  EXPECT_TRUE(Feed({{2, 2}}));          // the whole of a stack is not too much
  EXPECT_TRUE(Feed({{1, 1}, {2, 0}}));  // and none of one takes nothing from the rest
  EXPECT_EQ(Result<int64_t>(OutputMemoryCode::F_SEED_MACHINE_CALCULATE_OUTPUT_COUNT), 1);
}

TEST_F(SeedMachineTest, AnUpgradeStagesThePriceOfThePresentLevel) {
  Give({Id("Grain")});
  ASSERT_TRUE(RunSteps("F_SEED_MACHINE_PACKET_UPGRADE TID=given.1"));
  // Only the Stone is staged. The 30 of the time resource come out as a duration instead, in
  // milliseconds.
  EXPECT_EQ(Staged(), "{2: 4}");
  EXPECT_EQ(Output<int64_t>(ComputeUnitCode::F_SEED_MACHINE_PACKET_UPGRADE,
                            OutputMemoryCode::F_SEED_MACHINE_PACKET_UPGRADE_TIME),
            30'000);
  // The level is written down as 1 and not yet raised; the unit only prepares the upgrade.
  EXPECT_EQ(Dump(Property(DynamicPropertyCode::SEED_MACHINE_SEED_PACKET_LEVEL)), "{9: 1}");

  // Grain has no row for level 3, so there is no price to stage.
  Set(DynamicPropertyCode::SEED_MACHINE_SEED_PACKET_LEVEL, Dictionary<int64_t, Int64>::New(CountMap{{Id("Grain"), 3}}));
  EXPECT_FALSE(RunAgain());
}

TEST_F(SeedMachineTest, StartsWithFullDuranceAndRecoversInWholePoints) {
  ASSERT_TRUE(RunSteps("F_SEED_MACHINE_UPDATE_DURANCE MAX_DURANCE=100 DURANCE_RECOVERY_PER_SECOND=3"));
  EXPECT_EQ(Get<Int64>(DynamicPropertyCode::SEED_MACHINE_DURANCE), 100);
  Set(DynamicPropertyCode::SEED_MACHINE_DURANCE, 10);
  Clock::AdvanceMilliseconds(2500);
  ASSERT_TRUE(RunAgain());
  // 2.5 seconds at 3 a second are 7.5 points, of which 7 are credited: 10 + 7 = 17.
  EXPECT_EQ(Get<Int64>(DynamicPropertyCode::SEED_MACHINE_DURANCE), 17);
}

}  // namespace
}  // namespace rules::logic
