/*
 * Resolves chained table lookups on a screen: the stored id picks a row in the first table, and
 * the value read there picks the row in the next. Working and broken chains hang on the same id,
 * so storing a new one drives them all.
 */
#include "project/common.h"
#include "support/binding/screen_test.h"
#include "support/rules/tables.h"

namespace project {
namespace {

using GameProviders = ScreenTest;

TEST_F(GameProviders, ATableValueFollowsItsChainAndItsId) {
  InstallGameContent(R"(
table ResourceTable
  1  icon="one" db_type=7 type=[3, 4]
  2  icon="two"
table ResourceDBTypeTable
  7  repeat_num=99)");
  const auto column = [](std::string_view name, std::string_view type, std::string_view chain) {
    return Format(
        R"(, "{0}": {{"components": {{"DPTableValue{1}": {{"dataProvider": "../Id", "tableValues": [{2}]}}}}}})", name,
        type, chain);
  };
  Show(R"("Id": {"components": {"DPStorageForInt64": {}}})" +
       column("Icon", "ForString", R"(["ResourceTable", "icon"])") +
       column("Types", "ForInt64List", R"(["ResourceTable", "type"])") +
       column("Stack", "", R"(["ResourceTable", "db_type"], ["ResourceDBTypeTable", "repeat_num"])") +
       column("WrongClass", "ForString", R"(["ResourceTable", "db_type"])") +
       column("NoColumn", "", R"(["ResourceTable", "colour"])") + column("NoTable", "", R"(["Nothing", "icon"])"));
  const auto value = [&](std::string_view name) { return Part<DataProvider>(name).Value(); };
  EXPECT_FALSE(value("Icon"));

  Store("Id", 1);
  const Ref<Object> icon = value("Icon");
  EXPECT_EQ(Stored<String>("Icon"), "one");
  EXPECT_EQ(Cast<List<Int64>>(value("Types"))->Count(), 2);
  // Row 1 gives db_type 7, and row 7 of the second table gives repeat_num 99.
  EXPECT_EQ(Stored<Int64>("Stack"), 99);
  for (const char* name : {"WrongClass", "NoColumn", "NoTable"}) EXPECT_FALSE(value(name)) << name;

  Store("Id", 2);
  // The provider rewrites the object it handed out before, so whoever holds it sees the new text.
  EXPECT_TRUE(Same(value("Icon"), icon));
  EXPECT_EQ(Stored<String>("Icon"), "two");
  // Row 2 has no db_type, so the chain breaks at its first link.
  EXPECT_FALSE(value("Stack"));
}

}  // namespace
}  // namespace project
