#include "pack/number_rules.h"

#include "pack/common.h"
#include "pack/packer.h"
#include "support/base/temp_folder.h"
#include "support/common.h"

namespace pack {
namespace {

/// What packing one table file says of it: "packed" where it packs.
std::string Packed(const std::string& table) {
  TempFolder folder;
  folder.Write("content/items.table", table);
  try {
    PackContent(folder / "content", folder / "package");
  } catch (const ContentError& error) {
    return error.what();
  }
  return "packed";
}

// A property starts at most at its most, entry by entry: a row that gives no most bounds none of its starts, and one
// that gives its mosts without their starts is the paired lists' mistake.
TEST(RankedNumbers, AnEntryIsBoundedOnlyWhereBothListsGiveIt) {
  const std::string properties =
      "table ResourcePropertyTable\n  ResourcePropertyCode.DURABILITY\n"
      "table ResourceTypeTable\n  1  properties=[ResourcePropertyCode.DURABILITY] ";
  EXPECT_EQ(Packed(properties + "values=[9] max_values=[10]"), "packed");
  EXPECT_THAT(Packed(properties + "values=[11] max_values=[10]"),
              testing::HasSubstr("items.table:4: ResourceTypeTable row 1: max_values=10 is below values=11"));
  EXPECT_EQ(Packed(properties + "values=[9]"), "packed");
  EXPECT_THAT(Packed(properties + "max_values=[10]"), testing::HasSubstr("values has 0 entries, properties 1"));
}

// A buff by hundredths may take the whole of what it changes, and no more.
TEST(Buffs, OneByHundredthsLowersByAHundredAtMost) {
  const std::string buff = "table TwBuffTable\n  1  style=BuffStyleCode.PER_HUNDRED life=10 value=";
  EXPECT_EQ(Packed(buff + "-100"), "packed");
  EXPECT_THAT(Packed(buff + "-101"), testing::HasSubstr("items.table:2: TwBuffTable row 1: value=-101"));
}

// A sprite that starts with 1 HP is seen; one of none would be down before it is.
TEST(Fighters, ASpriteStartsWithOneHpAtLeast) {
  const std::string attributes = "table FightAttributeTable\n  1  attributes=[HP] values=";
  EXPECT_EQ(Packed(attributes + "[1]"), "packed");
  EXPECT_THAT(Packed(attributes + "[0]"), testing::HasSubstr("items.table:2: FightAttributeTable row 1: values: HP=0"));
}

}  // namespace
}  // namespace pack
