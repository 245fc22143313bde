#include "tarnwick/table/code_constants.h"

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

}  // namespace
}  // namespace tarnwick
