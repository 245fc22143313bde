/*
 * Runs single player steps against small tables and checks what they accept, store and output.
 * Each test installs the properties and rows it needs, puts arguments in place with Give or as
 * client values, and runs the step through RunSteps. Results are then read from the player's
 * properties, from counters, from the step's output memory or from the error id. The tests cover
 * outfits, quickbar levels, life abilities, sign-in awards and global settings.
 */
#include "rules/common.h"
#include "rules/logic/base/game_unit.h"
#include "rules/logic/general/global_variables.h"
#include "rules/logic/player/sign_award.h"
#include "support/rules/game_logic_test.h"

namespace rules::logic {
namespace {

using testing::ElementsAre;
using testing::Pair;

using PlayerUnitTest = GameLogicTest;

TEST_F(PlayerUnitTest, AnOutfitIsASuitOrPiecesThatThePlayerMayWear) {
  // Skin 1 must be owned to be worn, skin 2 is unlocked by default, and skin 3 is neither owned
  // nor unlocked.
  Install(R"(
    properties Own = 1
      SKIN_SUIT
      SKIN_HEAD
      SKIN_BODY
      SKIN_BAG
    table ResourceContainerTable
      ResourceContainerCode.SKIN  base_capacity=9 type=ResourceContainerTypeCode.RESOURCE
    table ResourceDBTypeTable
      4  container=ResourceContainerCode.SKIN repeat_num=1
    table ResourceTable
      1  db_type=4
    table SkinStoreTable
      1  skin_part=SkinPartCode.SUIT
      2  skin_part=SkinPartCode.HEAD is_default_unlock
      3  skin_part=SkinPartCode.BODY
  )");
  LogIn({{1, 1}});
  const auto wears = [&](std::vector<int64_t> skins) {
    return RunSteps("F_GLOBAL_PLAYER_SKIN_SET", {{ComputeUnitCode::F_GLOBAL_PLAYER_SKIN_SET, skins}});
  };
  // The slots are suit, head, body and bag in this order, and 0 leaves a slot empty.
  EXPECT_TRUE(wears({0, 2, 0, 0}));
  EXPECT_EQ(Get<Int64>(DynamicPropertyCode::SKIN_HEAD), 2);
  // In turn: nothing worn at all, a suit together with a piece, a head in the suit's slot, a body
  // that is not unlocked, an unknown skin, and a list one slot short.
  const std::vector<int64_t> refused[] = {{0, 0, 0, 0}, {1, 2, 0, 0}, {2, 0, 0, 0},
                                          {0, 0, 3, 0}, {0, 0, 0, 9}, {1, 0, 0}};
  for (const auto& skins : refused) EXPECT_FALSE(wears(skins)) << testing::PrintToString(skins);
  // Putting on the suit also clears the head stored by the first outfit.
  EXPECT_TRUE(wears({1, 0, 0, 0}));
  EXPECT_EQ(Get<Int64>(DynamicPropertyCode::SKIN_HEAD), 0);
}

TEST_F(PlayerUnitTest, QuickbarLevelsAddToTheDefaultOnes) {
  Install("properties Own = 1\n  PLAYER_TOOLS_QUICKBAR_TYPE\ntable ResourceTable\n  9  db_type=3 type=[20] level=3");
  Give({Resource::New(1, 9, 1)});
  const std::string step = "F_GLOBAL_PLAYER_TOOLS_QUICKBAR_CAN_USAGE RESOURCE=given.1 DEFAULT_UTENSIL_TYPE=[21, 20] ";
  // The player has no stored levels yet, so the default 3 for type 20 must reach the tool's level
  // 3 alone.
  EXPECT_TRUE(RunSteps(step + "DEFAULT_UTENSIL_LEVEL=[0, 3]"));
  Set(DynamicPropertyCode::PLAYER_TOOLS_QUICKBAR_TYPE, Counts::New(CountMap{{21, 9}, {20, 1}}));
  // For type 20 the default 2 and the stored 1 add up to the 3 required. Below, 1 + 1 gives only
  // 2, and the high levels of type 21 do not help, as the tool is not of that type.
  EXPECT_TRUE(RunSteps(step + "DEFAULT_UTENSIL_LEVEL=[0, 2]"));
  EXPECT_FALSE(RunSteps(step + "DEFAULT_UTENSIL_LEVEL=[9, 1]"));
  EXPECT_EQ(ErrorId(), ErrorCode::F_GLOBAL_PLAYER_TOOLS_QUICKBAR_CAN_USAGE_NOT_ALLOW_USAGE);
}

TEST_F(PlayerUnitTest, AbilitiesAreStudiedInOrderAndBookOnlyTheirOwnExperience) {
  // Ability 2 needs ability 1, and ability 3 sits in stage 2, which waits for the unfinished
  // Lesson. The three build lists of ability 2 run in parallel: formula 5 has count 0 and level 3,
  // formula 6 has count 2 and level 0.
  Install(R"(
    properties Own = 1
      F_LIFE_ABILITY_STUDIED_LIST
      G_LIFE_ABILITY_EXP_USED
    table ResourceTable
      Exp = 7  db_type=1 type=[ResourceTypeCode.LIFE_ABILITY_EXP]
    table ResourcePackageTable
      Fee = 30  resource=[Exp] count=[50]
      Gift = 31  resource=[Exp] count=[1]
    table TaskTable
      Lesson = 20  type=TaskTypeCode.MAIN counter=[Catches] counter_value=[3]
    table LifeAbilityStageTable
      1
      2  condition=[Lesson]
    table LifeAbilityTable  stage=1
      1
      2  necessary_ability=[1] build_formula=[5, 6] build_count=[0, 2] build_level=[3, 0] package=Gift
      3  stage=2
    table CounterTable
      StudiedFirst = 8001  type=STUDY_LIFE_ABILITY link=["1"]
      StudiedThird = 8003  type=STUDY_LIFE_ABILITY link=["3"]
  )");
  LogIn();
  // The order matters: ability 2 is refused until 1 has been studied, and 1 is refused the second
  // time. An error id of 0 stands for a successful study.
  const std::pair<int64_t, int64_t> attempts[] = {
      {2, ErrorCode::F_LIFE_ABILITY_STUDY_FRONT_ABILITY_NOT_STUDY},
      {3, ErrorCode::F_LIFE_ABILITY_STUDY_CONDITION_NOT_REACHED},
      {4, ErrorCode::F_LIFE_ABILITY_STUDY_NOT_EXIST},
      {1, 0},
      {1, ErrorCode::F_LIFE_ABILITY_STUDY_HAD_STUDIED},
      {2, 0},
  };
  for (const auto& [ability, refusal] : attempts) {
    Give({ability, Id("Fee")});
    // The fee has to be parsed into memory before the study step, which books the experience found
    // there.
    RunSteps(
        "RESOURCE_PACKAGE_PARSE_FOR_MEMORY PACKAGE_ID=given.2\nF_LIFE_ABILITY_STUDY ABILITY_ID=given.1 "
        "PACKAGE_ID=given.2");
    EXPECT_EQ(ErrorId(), refusal) << ability;
  }
  // Two studies succeeded at 50 each. The four refused attempts booked nothing, and neither did
  // the 1 Exp in Gift.
  EXPECT_EQ(Get<Int64>(DynamicPropertyCode::G_LIFE_ABILITY_EXP_USED), 100);
  EXPECT_EQ(Counted("StudiedFirst"), 1);
  EXPECT_EQ(Counted("StudiedThird"), 0);
  // The output is that of the last run, the study of ability 2. Amounts of 0 are left out, so
  // formula 5 appears only among the levels and formula 6 only among the counts.
  EXPECT_THAT(
      Output<CountMap>(ComputeUnitCode::F_LIFE_ABILITY_STUDY, OutputMemoryCode::F_LIFE_ABILITY_STUDY_MAX_LEVEL_MAP),
      ElementsAre(Pair(5, 3)));
  EXPECT_THAT(
      Output<CountMap>(ComputeUnitCode::F_LIFE_ABILITY_STUDY, OutputMemoryCode::F_LIFE_ABILITY_STUDY_MAX_COUNT_MAP),
      ElementsAre(Pair(6, 2)));
  // The study hands on its own package, not the fee it was paid with.
  EXPECT_EQ(Output<Tid>(ComputeUnitCode::F_LIFE_ABILITY_STUDY, OutputMemoryCode::F_LIFE_ABILITY_STUDY_PACKAGE_ID),
            Id("Gift"));
}

TEST_F(PlayerUnitTest, AStudyThatGrantsAFormulaTwiceFailsAndLeavesNoTrace) {
  // Ability 1 gives formula 5 two counts above 0, which collide as keys of one map. Ability 2
  // gives it one count and one level, and these go to different maps.
  Install(R"(
    properties Own = 1
      F_LIFE_ABILITY_STUDIED_LIST
      G_LIFE_ABILITY_EXP_USED
    table LifeAbilityStageTable
      1
    table LifeAbilityTable  stage=1
      1  build_formula=[5, 5] build_count=[1, 2] build_level=[0, 0]
      2  build_formula=[5, 5] build_count=[1, 0] build_level=[0, 3]
    table CounterTable
      StudiedFirst = 8001  type=STUDY_LIFE_ABILITY link=["1"]
  )");
  LogIn();
  const auto studies = [&](int64_t ability) {
    Give({ability, int64_t{0}});
    return RunSteps("F_LIFE_ABILITY_STUDY ABILITY_ID=given.1 PACKAGE_ID=given.2");
  };
  EXPECT_FALSE(studies(1));
  EXPECT_THAT(TakeErrors(), ElementsAre(testing::HasSubstr("The key is already present")));
  EXPECT_EQ(Counted("StudiedFirst"), 0);
  // A formula may be named twice where only one of its amounts is above 0.
  EXPECT_TRUE(studies(2));
  // Ability 1 is missing here, so the failed study was not stored either.
  EXPECT_THAT(Get<List<Int64>>(DynamicPropertyCode::F_LIFE_ABILITY_STUDIED_LIST), ElementsAre(2));
  EXPECT_THAT(
      Output<CountMap>(ComputeUnitCode::F_LIFE_ABILITY_STUDY, OutputMemoryCode::F_LIFE_ABILITY_STUDY_MAX_COUNT_MAP),
      ElementsAre(Pair(5, 1)));
  EXPECT_THAT(
      Output<CountMap>(ComputeUnitCode::F_LIFE_ABILITY_STUDY, OutputMemoryCode::F_LIFE_ABILITY_STUDY_MAX_LEVEL_MAP),
      ElementsAre(Pair(5, 3)));
}

TEST_F(PlayerUnitTest, ThereIsOneAwardForEachActiveDay) {
  Install(R"(
    properties Own = 1
      G_SIGN_DAY
    table ResourceTable
      Wood = 7  db_type=2 type=[900]
    table ResourcePackageTable
      30  resource=[Wood] count=[1]
      31  resource=[Wood] count=[5]
    table SignAwardTable
      1  package=30
      2  package=31
      3  package=31
  )");
  // Without the replaced hook below, no active day is available and the step fails.
  EXPECT_FALSE(RunSteps("F_GLOBAL_SIGN_GET_AWARD\nRESOURCE_HANDLE_OUTPUT CONTAINER=1"));
  // The hook outlives the test: the next one gets the client's own back.
  const std::function<int64_t()> clients = std::exchange(CUFGlobalSignGetAward::ActiveDays, [] { return 2; });
  // Two active days allow two awards: 1 Wood from package 30 and 5 from package 31, 6 in all. The
  // third run fails although the table has a third row.
  EXPECT_TRUE(RunAgain());
  EXPECT_TRUE(RunAgain());
  EXPECT_FALSE(RunAgain());
  EXPECT_EQ(Owned("Wood"), 6);
  // The checks above are EXPECTs because a failing ASSERT would leave the test before the hook is
  // put back.
  CUFGlobalSignGetAward::ActiveDays = clients;
}

TEST_F(PlayerUnitTest, AGlobalSettingIsKeptForADeclaredVariableInItsOwnUnitAndWithinItsLength) {
  Install(R"(
    properties Own = 1
      F_GLOBAL_SETTING_MAP
    table GlobalVariableTable
      6  length=3
  )");
  constexpr int64_t kCoins = 3, kUndeclared = 5;
  // The table's keys are the ids with their highest bit inverted: this is row 6.
  constexpr int64_t kFavourites = std::numeric_limits<int64_t>::min() + 6;
  // The declared default also fixes the variable's type, and with it the unit that may set it.
  GlobalVariables::Declare(kCoins, Int64::New(0));
  GlobalVariables::Declare(kFavourites, List<Int64>::New());
  using Numbers = std::vector<int64_t>;
  // A list of 3 just fits the length in row 6 and one of 4 does not. The coins are refused in the
  // array unit, and variable 5 was never declared.
  const std::tuple<Tid, int64_t, Any, bool> cases[] = {
      {ComputeUnitCode::F_GLOBAL_SETTING_FOR_INT64, kCoins, int64_t{7}, true},
      {ComputeUnitCode::F_GLOBAL_SETTING_FOR_INT64_ARRAY, kFavourites, Numbers{1, 2, 3}, true},
      {ComputeUnitCode::F_GLOBAL_SETTING_FOR_INT64_ARRAY, kFavourites, Numbers{1, 2, 3, 4}, false},
      {ComputeUnitCode::F_GLOBAL_SETTING_FOR_INT64_ARRAY, kCoins, int64_t{8}, false},
      {ComputeUnitCode::F_GLOBAL_SETTING_FOR_INT64, kUndeclared, int64_t{9}, false},
  };
  for (const auto& [unit, id, value, kept] : cases) {
    Give({id});
    EXPECT_EQ(RunSteps(Format("{0} VARIABLE_ID=given.1", unit), {{unit, value}}), kept) << unit << " " << id;
  }
  // The refused values left no mark: the coins are still 7 and the list still has its three
  // entries.
  EXPECT_EQ(Dump(Property(DynamicPropertyCode::F_GLOBAL_SETTING_MAP)), "{3: 7, -9223372036854775802: [1, 2, 3]}");
}

TEST_F(PlayerUnitTest, AGlobalSettingRefillsAStoredListMergesAStoredMapAndSetsAScalarInPlace) {
  Install(R"(
    properties Own = 1
      F_GLOBAL_SETTING_MAP
    table GlobalVariableTable
      6  length=3
      7  length=3
  )");
  constexpr int64_t kCoins = 3, kLevel = 4;
  constexpr int64_t kFavourites = std::numeric_limits<int64_t>::min() + 6,
                    kSeen = std::numeric_limits<int64_t>::min() + 7;
  GlobalVariables::Declare(kCoins, Int64::New(0));
  GlobalVariables::Declare(kLevel, Int64::New(0));
  GlobalVariables::Declare(kFavourites, List<Int64>::New());
  GlobalVariables::Declare(kSeen, Dictionary<int64_t, Boolean>::New());
  const auto set = [&](Tid unit, int64_t id, Any value) {
    Give({id});
    return RunSteps(Format("{0} VARIABLE_ID=given.1", unit), {{unit, value}});
  };
  const auto settings = [&] {
    return Cast<Dictionary<int64_t, Object>>(Property(DynamicPropertyCode::F_GLOBAL_SETTING_MAP));
  };
  const auto stored = [&](int64_t id) { return settings()->GetItem(id); };
  using Unit = ComputeUnitCode;

  ASSERT_TRUE(set(Unit::F_GLOBAL_SETTING_FOR_INT64_ARRAY, kFavourites, std::vector<int64_t>{1, 2, 3}));
  // Held across the second set, so that the pointer comparisons can tell a refilled list from a
  // new one. The first element is also the same object, its value now 4 instead of 1.
  const Ref<List<Int64>> list = Cast<List<Int64>>(stored(kFavourites));
  const Ref<Int64> first = list->GetItem(0);
  ASSERT_TRUE(set(Unit::F_GLOBAL_SETTING_FOR_INT64_ARRAY, kFavourites, std::vector<int64_t>{4}));
  EXPECT_EQ(stored(kFavourites).Get(), list.Get());
  EXPECT_EQ(list->GetItem(0).Get(), first.Get());
  EXPECT_EQ(Dump(list), "[4]");

  const auto seen = [](std::initializer_list<std::pair<int64_t, bool>> entries) {
    const Ref<Dictionary<int64_t, Boolean>> map = Dictionary<int64_t, Boolean>::New();
    for (const auto& [key, flag] : entries) map->SetItem(key, Boolean::New(flag));
    return map;
  };
  ASSERT_TRUE(
      set(Unit::F_GLOBAL_SETTING_FOR_INT64_BOOL_MAP, kSeen, Ref<Object>(seen({{1, true}, {2, false}, {4, true}}))));
  const Ref<Dictionary<int64_t, Boolean>> map = Cast<Dictionary<int64_t, Boolean>>(stored(kSeen));
  const Ref<Boolean> second = map->GetItem(2);
  // Key 1 is absent from the new map and goes, 2 and 4 take their new values where they stand, and
  // 3 is appended although it was given first.
  ASSERT_TRUE(
      set(Unit::F_GLOBAL_SETTING_FOR_INT64_BOOL_MAP, kSeen, Ref<Object>(seen({{3, false}, {4, false}, {2, true}}))));
  EXPECT_EQ(stored(kSeen).Get(), map.Get());
  EXPECT_EQ(Dump(map), "{2: True, 4: False, 3: False}") << "present keys keep their places, new ones follow";
  EXPECT_EQ(map->GetItem(2).Get(), second.Get()) << "a present key keeps its element, which takes the value";

  ASSERT_TRUE(set(Unit::F_GLOBAL_SETTING_FOR_INT64, kCoins, int64_t{7}));
  // Set after the coins so that the order can be checked: removing and adding the coins again
  // would put them behind the level.
  ASSERT_TRUE(set(Unit::F_GLOBAL_SETTING_FOR_INT64, kLevel, int64_t{1}));
  const Ref<Object> coins = stored(kCoins);
  ASSERT_TRUE(set(Unit::F_GLOBAL_SETTING_FOR_INT64, kCoins, int64_t{8}));
  EXPECT_EQ(stored(kCoins).Get(), coins.Get());
  EXPECT_EQ(Dump(coins), "8");
  EXPECT_EQ(settings()->Keys().back(), kLevel) << "a variable set again keeps its place among the settings";
}

}  // namespace
}  // namespace rules::logic
