#include "tarnwick/table/code_constants.h"

#include <set>

namespace tarnwick {
namespace {

bool Names(const std::vector<NamedNumber>& constants, std::string_view name) {
  return std::ranges::any_of(constants, [&](const NamedNumber& constant) { return constant.name == name; });
}

TEST(CodeConstants, AClassGivesItsOwnConstantsOnlyAndASpaceNarrowsItDown) {
  const std::vector<NamedNumber> units = ConstantsOf("ComputeUnitCode");
  EXPECT_TRUE(Names(units, "UPGRADE"));
  EXPECT_FALSE(Names(units, "LEVEL"));

  const std::vector<NamedNumber> properties = ConstantsOf("DynamicPropertyCode", "Tarnwick.Table");
  EXPECT_TRUE(Names(properties, "LEVEL"));
  EXPECT_FALSE(Names(properties, "UPGRADE"));
  EXPECT_TRUE(ConstantsOf("DynamicPropertyCode", "Nowhere").empty());
}

TEST(CodeConstants, AConstantIsFoundByItsShortAndItsFullNamesAndNothingByAnUnknownOne) {
  for (const std::string_view name :
       {"LEVEL", "DynamicPropertyCode.LEVEL", "Tarnwick.Table.DynamicPropertyCode.LEVEL"}) {
    EXPECT_TRUE(std::ranges::any_of(FindCodeConstants(name), [](const CodeConstant& found) {
      return found.owner->name == "DynamicPropertyCode" && found.constant->name == "LEVEL";
    })) << name;
  }
  EXPECT_TRUE(FindCodeConstants("NO_SUCH_CONSTANT").empty());
}

// Content and the player's error texts go by these numbers: a unit's tid has its low six bits clear, and an error's id
// is its unit's tid plus a small number, its unit being the longest unit name that its own name begins with.
TEST(CodeConstants, EachErrorBelongsToTheUnitOfItsLongestPrefixAndNoTwoIdsAreAlike) {
  const std::vector<NamedNumber> units = ConstantsOf("ComputeUnitCode", "Tarnwick.Table");
  const std::vector<NamedNumber> errors = ConstantsOf("ComputeUnitCode.ErrorCode", "Tarnwick.Table");
  ASSERT_EQ(units.size(), 462u);
  ASSERT_EQ(errors.size(), 199u);
  std::set<int64_t> unitTids, errorIds;
  for (const NamedNumber& unit : units) {
    EXPECT_EQ(unit.value % 64, 0) << unit.name;
    EXPECT_TRUE(unitTids.insert(unit.value).second) << unit.name;
  }
  for (const NamedNumber& error : errors) {
    const NamedNumber* owner = nullptr;
    for (const NamedNumber& unit : units) {
      if (error.name.starts_with(std::string(unit.name) + "_") && (!owner || unit.name.size() > owner->name.size()))
        owner = &unit;
    }
    ASSERT_TRUE(owner) << error.name;
    EXPECT_EQ(error.value & ~int64_t{63}, owner->value) << error.name;
    EXPECT_TRUE(errorIds.insert(error.value).second) << error.name;
  }
}

}  // namespace
}  // namespace tarnwick
