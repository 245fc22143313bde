/*
 * Tests compositions that have no fixed formula: an offer of resources is broken down into
 * ingredients and compared with the targets of a test catalogue. The steps hand results on by
 * name: decomposing gives `parts`, matching turns the offer and the parts into `target`, and
 * studying takes all three. A study stages its price and records the recipe under a number, with
 * which the client can later have the same product made again. Numbers such as 25410 are the error
 * codes that the steps are expected to report.
 */
#include "support/tarnwick/inventory_test.h"
#include "tarnwick/external_action/formula_catalogues.h"

namespace tarnwick {
namespace {

using Code = ComputeUnitCode;
using Properties = DynamicPropertyCode;
using Items = MemoryResources;

constexpr Tid kFibre = 1, kGrit = 2;
/// A target whose ingredients are written nowhere.
constexpr Tid kUnwritten = 3;
/// A target like the axe, but without a list of keys.
constexpr Tid kNoKeyList = 4;
/// A target of the bucket alone, which asks for no ingredients at all.
constexpr Tid kKeyOnly = 5;

/// Wood is 3 fibre and 1 grit, stone 2 grit. The bucket is a key, which only the gift needs.
struct TestCompositions : IResourceComposeDynamic {
  bool IsKey(Tid tid) override { return tid == Items::kBucket; }
  std::vector<Tid> GetResourceTidesByEntity(Tid) override {
    // The order matters, since the first target that suits wins. The targets before the axe each
    // fail an ordinary offer for a different reason, such as a condition, a missing key or
    // unwritten ingredients. Water stands behind the axe and would suit the same offers, so it
    // shows that the search stops.
    return {Items::kMilk, Items::kGift, kUnwritten, kNoKeyList, kKeyOnly, Items::kAxe, Items::kWater};
  }
  std::vector<Tid> GetConditions(Tid tid) override {
    return tid == Items::kMilk ? std::vector<Tid>{7} : std::vector<Tid>();
  }
  std::optional<std::vector<Tid>> GetKeys(Tid tid) override {
    if (tid == kNoKeyList) return std::nullopt;
    return tid == Items::kGift || tid == kKeyOnly ? std::vector{Items::kBucket} : std::vector<Tid>();
  }
  std::optional<IngredientInput> GetIngredientInput(Tid tid) override {
    if (tid == kUnwritten) return std::nullopt;
    if (tid == kKeyOnly) return IngredientInput{};
    // The lists run parallel: ingredients, least amounts, greatest amounts. A target needs 4 to 5
    // grit and 3 to 6 fibre, with both ends included.
    return {{{kGrit, kFibre}, {4, 3}, {5, 6}}};
  }
  std::optional<IngredientOutput> GetIngredientOutput(Tid tid) override {
    if (tid == Items::kWood) return {{{kFibre, kGrit}, {3, 1}}};
    if (tid == Items::kStone) return {{{kGrit}, {2}}};
    return std::nullopt;
  }
  // The price of a study is the package with this number, the 9 coins set in the fixture.
  Tid GetStudy(Tid) override { return 1; }
  float GetStudyProbability(Tid, int64_t, const CountMap&) override { return probability; }

  float probability = 1;
};

class Composition : public InventoryTest {
 protected:
  Composition() {
    RegisterExternalAction(catalogue);
    inventory->packages[1] = {.resources = {{Items::kCoin, 9}}};
  }

  const std::shared_ptr<TestCompositions> catalogue = std::make_shared<TestCompositions>();
  // `study` is built from `match`, so `match` has to be declared first: members are initialised in
  // the order of their declaration.
  const std::string match =
      "parts = RESOURCE_COMPOSE_DYNAMIC_DECOMPOSE RESOURCE_TID_COUNT_MAP=given.1\n"
      "target = RESOURCE_COMPOSE_DYNAMIC_INGREDIENT_MATCH RESOURCE_TID_COUNT_MAP=given.1 INGREDIENT_MAP=parts\n";
  const std::string study =
      match + "RESOURCE_COMPOSE_DYNAMIC_STUDY RESOURCE_TID_COUNT_MAP=given.1 INGREDIENT_MAP=parts RESOURCE_TID=target";
};

TEST_F(Composition, TheFirstTargetThatSuitsIsMatched) {
  // Two wood and a stone give 6 fibre and 4 grit, and one wood and two stones 3 fibre and 5 grit,
  // so both lie just within the ranges. One of each gives only 3 grit, two of each give 6, and two
  // stones give no fibre. Coins have no ingredients and change nothing.
  const std::pair<CountMap, Tid> cases[] = {
      {{{Items::kWood, 2}, {Items::kStone, 1}}, Items::kAxe},
      {{{Items::kWood, 1}, {Items::kStone, 2}, {Items::kCoin, 8}}, Items::kAxe},
      {{{Items::kWood, 1}, {Items::kStone, 2}, {Items::kCoin, 0}}, Items::kAxe},  // none of a kind is no cancel
      {{{Items::kWood, 2}, {Items::kStone, 1}, {Items::kBucket, 1}}, Items::kGift},
      {{{Items::kWood, 1}, {Items::kStone, 1}}, 0},
      {{{Items::kWood, 2}, {Items::kStone, 2}}, 0},
      {{{Items::kStone, 2}}, 0},
      {{{Items::kBucket, 1}}, 0},  // a key alone makes nothing, even where a target asks for no ingredients
  };
  for (const auto& [offer, target] : cases) {
    Give({offer});
    if (target == 0) {
      ExpectRefusal(match, 25410);
    } else {
      ASSERT_TRUE(RunSteps(match));
      EXPECT_EQ(Output<Tid>(Code::RESOURCE_COMPOSE_DYNAMIC_INGREDIENT_MATCH), target);
    }
  }
  // A negative count is refused with its own error, although the wood and stone beside it would
  // suit the axe.
  Give({CountMap{{Items::kWood, 2}, {Items::kStone, 1}, {Items::kCoin, -500}}});
  ExpectRefusal(study, 25345);
}

TEST_F(Composition, KeysAndMaterialsAreLimitedApart) {
  Give({CountMap{{Items::kWood, 2}, {Items::kStone, 1}, {Items::kBucket, 1}}});
  const std::string keys = "RESOURCE_COMPOSE_DYNAMIC_KEY_COUNT_LIMIT RESOURCE_TID_COUNT_MAP=given.1 KEY_COUNT=";
  const std::string kinds = "RESOURCE_COMPOSE_DYNAMIC_RESOURCE_COUNT_LIMIT RESOURCE_TID_COUNT_MAP=given.1 CLASS_COUNT=";
  // The bucket is counted as a key and not as material. The limit on materials counts kinds, not
  // pieces: wood and stone are 2, although there are three pieces.
  EXPECT_TRUE(RunSteps(keys + "1\n" + kinds + "2"));
  ExpectRefusal(keys + "0", 0);
  ExpectRefusal(kinds + "1", 0);
  ExpectRefusal("RESOURCE_COMPOSE_DYNAMIC_KEY_COUNT_LIMIT KEY_COUNT=1", 25281);
}

TEST_F(Composition, ARecipeIsStudiedOnceAndMadeAgainByItsNumber) {
  Give({CountMap{{Items::kWood, 2}, {Items::kStone, 1}, {Items::kBucket, 1}}});
  ASSERT_TRUE(RunSteps(study));
  EXPECT_EQ(Staged(), "{109: 9}");
  // Without the bucket this offer would match the axe, but the recipe on record holds the
  // materials without the key. The same wood and stone therefore count as studied already,
  // whatever their order.
  Give({CountMap{{Items::kStone, 1}, {Items::kWood, 2}}});
  ExpectRefusal(study, 25476);
  // A different mix is a new recipe and gets the next number, 2.
  Give({CountMap{{Items::kStone, 2}, {Items::kWood, 1}}});
  ASSERT_TRUE(RunSteps(study));
  EXPECT_EQ(Dump(Property(Properties::RESOURCE_COMPOSE_DYNAMIC_FORMULA_TARGET_MAP)), "{1: 107, 2: 103}");

  constexpr Tid kMake = Code::RESOURCE_COMPOSE_DYNAMIC_EXTRACT_FORMULA;
  // Number 1 is the gift: making it stages 2 wood, 1 stone and one gift as output. The bucket is a
  // key and is not used up.
  ASSERT_TRUE(RunSteps(ToText(kMake), {{kMake, 1}}));
  EXPECT_EQ(Staged(), "{101: 2, 102: 1} 107x1");
  ExpectRefusal(ToText(kMake), 25602, "", {{kMake, 3}});
  // A target without its recipe is no recipe either.
  Cast<Dictionary<int64_t, Int64>>(Property(Properties::RESOURCE_COMPOSE_DYNAMIC_FORMULA_TARGET_MAP))
      ->SetItem(3, Int64::New(107));
  ExpectRefusal(ToText(kMake), 25602, "", {{kMake, 3}});
  // A number without a recipe and a request without a number are told apart by their errors.
  ExpectRefusal(ToText(kMake), 25601);
}

TEST_F(Composition, AStudySucceedsAsOftenAsItsChanceSays) {
  constexpr Tid kFailTimes = Properties::RESOURCE_COMPOSE_DYNAMIC_STUDY_FAIL_TIMES;
  catalogue->probability = 0.25f;
  Give({CountMap{{Items::kWood, 2}, {Items::kStone, 1}}});
  ASSERT_TRUE(RunSteps(study));
  int successes = 0;
  for (int tries = 0; tries < 400; ++tries) {
    // Each try needs a fresh entity, because a recipe can be studied once and failures are counted
    // on the entity. A failed try is no failed flow: the run succeeds, reports the error and keeps
    // its count of 1.
    SetSubject(AddEntity("Subject"));
    Clock::AdvanceMilliseconds(1);
    ASSERT_TRUE(RunAgain());
    const bool failed = ErrorId() == 25477;
    successes += !failed;
    ASSERT_EQ(Staged(), failed ? "{}" : "{109: 9}");
    ASSERT_EQ(Get<Int64>(kFailTimes), failed ? 1 : 0);
  }
  // 400 tries at 0.25 give 100 on average with a standard deviation of about 8.7. The margin of 55
  // is more than six of those, so chance alone practically cannot break the test.
  EXPECT_NEAR(successes, 100, 55);

  Set(kFailTimes, 3);
  ASSERT_TRUE(RunSteps("RESOURCE_COMPOSE_DYNAMIC_STUDY_CLEAR_TIMES"));
  // Clearing removes the property instead of setting it to 0.
  EXPECT_FALSE(Property(kFailTimes));
}

}  // namespace
}  // namespace tarnwick
