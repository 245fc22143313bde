/*
 * Runs the island steps of the rules against small tables made here: landing a catch of fish,
 * emptying a box and creating the entities that a scene names. The fixture loads the tables and
 * sets the island. The tests then run a short flow through Try, which takes its text and the
 * values behind given.1 and given.2, and read the outcome from stored properties, counters, the
 * inventory or the entities. A fish's weight is drawn from a seed made of the clock's tick, so a
 * test picks the weight by moving the clock before it runs the flow.
 */
#include "rules/common.h"
#include "support/rules/feature_test.h"

namespace rules::logic {
namespace {

// given.1 is the rod and given.2 the count of each tid caught. The check stands first, so that a
// refused catch is neither weighed nor handed out.
constexpr std::string_view kLandCatch = R"(
    F_CHECK_FISHING_RESULT ROD=given.1 FISH_COUNT_MAP=given.2
    F_FISHING_CALCULATE_WEIGHT
    RESOURCE_HANDLE_OUTPUT CONTAINER=0)";

class Islands : public FeatureTest {
 protected:
  void SetUp() override {
    // Two rows are odd on purpose: Shark is a fish but in no pool, and Boot is in the pool but has
    // no FishTable row. The chest holds five of tid 11 and one of tid 12.
    StartFeature(R"(G_ISLAND UNLOCK_FISH_LIST RESULT_FISH_TID RESULT_FISH_WEIGHT G_ISLAND_BOX_EMPTY_TID_LIST
                      G_ISLAND_BOX_TID_COLLECTED_RESOURCE_TID_COUNT_MAP F_GLOBAL_FUNCTION_FOR_ENTITY_IN_SCENE_TID)",
                 R"(
table ResourceTable  db_type=3 type=[ResourceTypeCode.FISH]
  Carp = 40
  Boot = 41
  Shark = 42
  Rod = 43  type=[ResourceTypeCode.ROD]
table FishTable  biggest_probability=1000 biggest_weight=90 normal_weight_min=3 normal_weight_max=5
  Carp
  Shark
table FishPoolTable
  Pond = 50  fish=[Carp, Boot]
table IslandFishPoolTable
  1  fish_pool=[404, Pond]
table CounterTable
  Carps = 8001  type=FISH_COUNT link=[Carp]
  Kinds = 8002  type=FISH_COLLECT_COUNT
  BigCarps = 8003  type=FISH_BIGGEST_COUNT link=[Carp]
  BigKinds = 8004  type=FISH_COLLECT_COUNT_FOR_BIGGEST
  Heaviest = 8005  type=FISH_WEIGHT_MAX link=[Carp]
table ResourcePackageTable
  Treasure = 60  resource=[Wood, Stone] count=[5, 1]
table IslandBoxTable
  Chest = 70  package=Treasure
table EntityInSceneTable  flow=Well.Create
  81  dynamic_property=[SLOT_COUNT] dynamic_property_value=[4]
  82
  83
entity Well = 200  count=2
  flow Create = 201
    UPGRADE
)");
    Set(Prop::G_ISLAND, 1);
  }
};

/// Moves the clock on, a tick at a time, to one whose seed draws a number that `wanted` takes, of the 10'000 that a
/// fish's chance of its biggest weight is counted in.
void ToTickWhoseDrawIs(const std::function<bool(int64_t)>& wanted) {
  // One tick is 100 ns, given in seconds. A step moves the seed by one; the clock stays put if the
  // present tick already fits.
  constexpr double kTick = 100e-9;
  while (!wanted(Random(Clock::LocalTicks() % 2147483647).Int64(0, 10'000))) Clock::Advance(kTick);
}

/// To a tick whose seed gives a fish of the biggest weight or one that is not.
void ToTickWhereTheFishIsBiggest(bool biggest) {
  // The chance of 1000 in 10'000 covers the draws 0 to 999.
  ToTickWhoseDrawIs([biggest](int64_t draw) { return (draw < 1000) == biggest; });
}

TEST_F(Islands, EachFishOfACatchIsWeighedAndCountedOnce) {
  const auto weights = [] {
    Numbers weights;
    for (const Ref<Resource>& carp : Inventory().GetResourcesByTid(40)) {
      weights.push_back(Cast<Int64>(carp->GetExtra(ResourcePropertyCode::FISH_WEIGHT))->Value());
    }
    return weights;
  };
  // The clock stands still, so the fish of one catch are weighed within one tick and weigh the same.
  ToTickWhereTheFishIsBiggest(true);
  ASSERT_TRUE(Try(kLandCatch, {Loose("Rod"), CountMap{{41, 1}, {40, 3}}}));
  EXPECT_EQ(weights(), (Numbers{90, 90, 90}));
  EXPECT_EQ(Owned("Boot"), 1);
  EXPECT_EQ((Texts{Stored(Prop::UNLOCK_FISH_LIST), Stored(Prop::RESULT_FISH_TID), Stored(Prop::RESULT_FISH_WEIGHT)}),
            (Texts{"[40]", "40", "90"}));
  // Three carps of one kind, all of the biggest weight: pieces count 3, kinds count 1. The boot
  // adds to none of these.
  EXPECT_EQ(
      (Numbers{Counted("Carps"), Counted("Kinds"), Counted("BigCarps"), Counted("BigKinds"), Counted("Heaviest")}),
      (Numbers{3, 1, 3, 1, 90}));

  ToTickWhereTheFishIsBiggest(false);
  ASSERT_TRUE(Try(kLandCatch, {Loose("Rod"), CountMap{{40, 1}}}));
  // The inventory now holds the three carps of 90 as well. A normal weight is at most 5, so
  // sorting brings the new fish to the front.
  Numbers normal = weights();
  std::ranges::sort(normal);
  ASSERT_EQ(normal.size(), 4u);
  EXPECT_THAT(normal.front(), testing::AllOf(testing::Ge(3), testing::Le(5)));
  EXPECT_EQ((Numbers{Counted("Carps"), Counted("BigCarps"), Counted("Heaviest")}), (Numbers{4, 3, 90}));
}

TEST_F(Islands, TheBiggestWeightTakesTheDrawsBelowItsChanceOnly) {
  // 999 is the last draw that gives the biggest weight and 1000 the first that does not.
  const std::pair<int64_t, bool> draws[] = {{0, true}, {999, true}, {1000, false}, {9'999, false}};
  int64_t biggest = 0;
  for (const auto& [draw, isBiggest] : draws) {
    ToTickWhoseDrawIs([draw](int64_t drawn) { return drawn == draw; });
    ASSERT_TRUE(Try(kLandCatch, {Loose("Rod"), CountMap{{40, 1}}}));
    EXPECT_EQ(Stored(Prop::RESULT_FISH_WEIGHT) == "90", isBiggest) << draw;
    // The flag adds 1 or 0, so the expected count runs 1, 2, 2, 2.
    biggest += isBiggest;
    EXPECT_EQ(Counted("BigCarps"), biggest) << draw;
  }
}

TEST_F(Islands, ACatchOfNoKindOfFishListsNoneOfThem) {
  ASSERT_TRUE(Try(kLandCatch, {Loose("Rod"), CountMap{{41, 2}}}));
  EXPECT_EQ(Owned("Boot"), 2);
  EXPECT_FALSE(Property(Prop::UNLOCK_FISH_LIST)) << "a list that nothing was put in is not made";
}

TEST_F(Islands, ACatchIsRefusedAsAWhole) {
  constexpr int64_t kInvalid = ErrorCode::F_CHECK_FISHING_RESULT_FISHING_RESULT_INVALID;
  const Ref<Resource> rod = Loose("Rod");
  // The shark is in none of the island's pools, and it takes the valid carp beside it down too.
  ExpectRefused(kLandCatch,
                {{"no rod", {Loose("Wood"), CountMap{{40, 1}}}, ErrorCode::F_CHECK_FISHING_RESULT_FISHING_ROD_NOT_WEAR},
                 {"a fish of other waters", {rod, CountMap{{40, 1}, {42, 1}}}, kInvalid},
                 {"a negative count", {rod, CountMap{{40, -1}}}, kInvalid},
                 {"nothing", {rod, CountMap()}}});
}

TEST_F(Islands, ABoxGivesNoMoreThanItHolds) {
  constexpr std::string_view kTake = "F_GLOBAL_ISLAND_BOX_COLLECT BOX_ID=given.1 TID_COUNT_MAP=given.2";
  // RunAgain repeats the take with the same values, so 2 and 2 make 4 of tid 11, while tid 12 is
  // listed with 0.
  ASSERT_TRUE(Try(kTake, {70, CountMap{{11, 2}}}) && RunAgain());
  EXPECT_EQ(Stored(Prop::G_ISLAND_BOX_TID_COLLECTED_RESOURCE_TID_COUNT_MAP), "{70: {11: 4, 12: 0}}");
  // 4 + 2 would pass the 5 that the box holds. Taking -4 would bring the count back to 0, and is
  // refused as well.
  ExpectRefused(kTake, {{"too much", {70, CountMap{{11, 2}}}}, {"putting back", {70, CountMap{{11, -4}}}}});
  // This takes the last of both, 4 + 1 = 5 and 0 + 1 = 1, which puts the box on the list of empty
  // ones.
  ASSERT_TRUE(Try(kTake, {70, CountMap{{12, 1}, {11, 1}}}));
  EXPECT_EQ(Stored(Prop::G_ISLAND_BOX_EMPTY_TID_LIST), "[70]");
  EXPECT_FALSE(RunAgain());
}

TEST_F(Islands, AScenesEntityIsCreatedOnce) {
  constexpr std::string_view kMake = "F_GLOBAL_FUNCTION_FOR_CREATE_ENTITY_IN_SCENE ENTITY=given.1";
  // Row 81 is run twice but gives one entity; with row 82 that makes the two that Well's count
  // allows.
  ASSERT_TRUE(Try(kMake, {81}) && RunAgain() && Try(kMake, {82}));
  const auto wells = OnWorker([] { return Manager().EntitiesOfKind(200); });
  ASSERT_EQ(wells.size(), 2);
  EXPECT_EQ(Get<Int64>(wells[0], Prop::SLOT_COUNT), 4);
  EXPECT_FALSE(Try(kMake, {83}));  // there may be only two
}

}  // namespace
}  // namespace rules::logic
