/*
 * Checks whether a tool can be used under level limits, given default tool types with their levels
 * and a map of upgrades by type. A type's default level and its upgrade add up, and the sum must
 * reach the tool's own level. The tests also cover default lists that are unsound or only half
 * given.
 */
#include "project/bound/shell/shell_fixture.h"
#include "project/common.h"
#include "support/rules/tables.h"

namespace project {
namespace {

using testing::ElementsAre;
using ToolLevel = BindingTest;

TEST_F(ToolLevel, AToolIsUsableByItsDefaultLevelOrItsUpgrade) {
  InstallGameContent(R"(
table ResourceTable
  1  type=[3] level=4)");
  // The two lists belong together by position: types[i] has levels[i]. The upgrades are keyed by
  // type instead, so they can name a type that the defaults lack.
  const auto usable = [](std::vector<int64_t> types, std::vector<int64_t> levels,
                         OrderedMap<int64_t, int64_t> upgrades) {
    Ref<Dictionary<int64_t, Int64>> map = Dictionary<int64_t, Int64>::New();
    for (const auto& [type, level] : upgrades) map->SetItem(type, level);
    return Bound("DDToolCanUseByLevelLimit", {{"tidDataProvider", Given(Int64::New(1))},
                                              {"defaultUtensilTypesDataProvider", Given(List<Int64>::New(types))},
                                              {"defaultUtensilLevelsDataProvider", Given(List<Int64>::New(levels))},
                                              {"upgradeUtensilLevelsDataProvider", Given(map)}});
  };
  EXPECT_TRUE(Shown<Boolean>(usable({3}, {4}, {})));
  EXPECT_FALSE(Shown<Boolean>(usable({3}, {3}, {})));
  // Default 3 plus upgrade 1 makes 4, just enough for the tool's level 4; the case before, with 3
  // alone, falls short.
  EXPECT_TRUE(Shown<Boolean>(usable({3}, {3}, {{3, 1}})));
  // Level 9 belongs to type 2 and does not help a tool of type 3, which has only its upgrade of 3.
  EXPECT_FALSE(Shown<Boolean>(usable({2}, {9}, {{3, 3}})));
  EXPECT_TRUE(Shown<Boolean>(usable({2}, {9}, {{3, 4}})));  // an upgrade without a default counts alone
  EXPECT_TRUE(Shown<Boolean>(usable({1, 3}, {0, 4}, {}))) << "type 1 at level 0 is the least that is sound";

  // Type 0 is below the least sound type. The provider then has no value at all, which differs
  // from a false, and reports one error.
  const Ptr<DataProvider> bad = usable({0}, {4}, {});
  EXPECT_FALSE(bad->Value());
  EXPECT_THAT(TakeErrors(), ElementsAre(testing::HasSubstr("工具默认类型等级数据错误")));
}

TEST_F(ToolLevel, WithOnlyOneOfTheDefaultListsTheUpgradesCountAlone) {
  InstallGameContent(R"(
table ResourceTable
  1  type=[3] level=4)");
  Ref<Dictionary<int64_t, Int64>> upgrades = Dictionary<int64_t, Int64>::New();
  upgrades->SetItem(3, 4);
  const auto usable = [&](Ref<List<Int64>> types, Ref<List<Int64>> levels) {
    return Bound("DDToolCanUseByLevelLimit", {{"tidDataProvider", Given(Int64::New(1))},
                                              {"defaultUtensilTypesDataProvider", Given(types)},
                                              {"defaultUtensilLevelsDataProvider", Given(levels)},
                                              {"upgradeUtensilLevelsDataProvider", Given(upgrades)}});
  };
  // With either list unset the defaults are left out without an error, and the upgrade of 4 for
  // type 3 is enough by itself.
  EXPECT_TRUE(Shown<Boolean>(usable(List<Int64>::New(std::vector<int64_t>{3}), nullptr)));
  EXPECT_TRUE(Shown<Boolean>(usable(nullptr, List<Int64>::New(std::vector<int64_t>{1}))));
}

}  // namespace
}  // namespace project
