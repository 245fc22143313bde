/*
 * Checks how a row of attribute ids and values turns into a list of entries, a single value and
 * the starting attributes of a creature. The fixture installs both tables before each test, and
 * the tests fetch rows from them by tid. Rows that do not exist are part of the cases, since a
 * utensil or a creature may name a set the table lacks.
 */
#include "rules/fight/attribute_set.h"
#include "rules/common.h"

#include "rules/table/workshop.schema.h"
#include "support/engine/engine_test.h"
#include "support/tarnwick/tables.h"

namespace rules {
namespace {

using Code = FightAttributeTypeCode;
using testing::ElementsAre;
using testing::IsEmpty;

MATCHER_P2(Entry, attribute, value, "") { return arg.attribute == attribute && arg.value == value; }

class AttributeSets : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // 40 gives ATTACK twice; 41 has more values than ids; 42 gives no HP, 43 an HP of 0, 44 nothing.
    InstallTable<FightAttributeTable>(R"({
      "40": {"tid": 40, "attributes": [1003001, 1001001, 1003001], "values": [200, 500, 900]},
      "41": {"tid": 41, "attributes": [1003001], "values": [30, 7]},
      "42": {"tid": 42, "attributes": [1003001, 1002001, 1003001], "values": [200, 700, 300]},
      "43": {"tid": 43, "attributes": [1001001], "values": [0]},
      "44": {"tid": 44, "attributes": [], "values": []}
    })");
    InstallTable<UtensilTable>(R"({"501": {"tid": 501, "attribute": 40}, "502": {"tid": 502, "attribute": 99}})");
  }

  // Gives -1 for an id the map does not hold, which keeps an absent entry apart from a stored 0.
  static int64_t Read(const fight::AttributeMap& map, int64_t id) {
    const Ref<Int64> value = map.GetItem(id);
    return value ? value->Value() : -1;
  }
};

TEST_F(AttributeSets, EntriesPairByPositionInOrderAndTheLastOfAnIdIsItsValue) {
  EXPECT_THAT(AttributeEntries(*FightAttributeTable::Get(40)),
              ElementsAre(Entry(Code::ATTACK, 200), Entry(Code::HP, 500), Entry(Code::ATTACK, 900)));
  EXPECT_THAT(AttributeEntries(*FightAttributeTable::Get(41)), ElementsAre(Entry(Code::ATTACK, 30)))
      << "a value without an id is left out";
  EXPECT_THAT(AttributeEntries(*FightAttributeTable::Get(44)), IsEmpty());

  EXPECT_EQ(AttributeValue(*FightAttributeTable::Get(40), Code::ATTACK), 900);
  EXPECT_EQ(AttributeValue(*FightAttributeTable::Get(40), Code::HP), 500);
  EXPECT_EQ(AttributeValue(*FightAttributeTable::Get(40), Code::VELOCITY), std::nullopt);
  EXPECT_EQ(AttributeValue(*FightAttributeTable::Get(43), Code::HP), 0) << "a value of 0 is a value";

  // Comparing addresses shows that the lookup hands out the table's own row, not a copy.
  EXPECT_EQ(UtensilAttributeSet(501).Get(), FightAttributeTable::Get(40).Get());
  EXPECT_FALSE(UtensilAttributeSet(502)) << "its set has no row";
  EXPECT_FALSE(UtensilAttributeSet(503)) << "no utensil row";
}

TEST_F(AttributeSets, ACreatureStartsWithItsSetAsBaseAndAtLeastOneHp) {
  struct Case {
    Tid set;
    int64_t attack, hp;
  };
  const Case cases[] = {
      {40, 900, 500},  // the later ATTACK wins
      {42, 300, 1},    // no HP
      {43, -1, 1},     // an HP of 0
      {44, -1, 1},     // no entries
      {99, -1, 1},     // no row
  };
  for (const Case& each : cases) {
    fight::Attribute attr;
    WriteBaseAttributes(attr, FightAttributeTable::Get(each.set));
    // An expected -1 means that no ATTACK entry was written; HP is the one attribute filled in
    // when the set gives none.
    EXPECT_EQ(Read(*attr.BaseAttributeMap, Code::ATTACK), each.attack) << each.set;
    EXPECT_EQ(Read(*attr.BaseAttributeMap, Code::HP), each.hp) << each.set;
    // Maximum and current HP must be present as 0, as Read would give -1 if they were absent.
    EXPECT_EQ(Read(*attr.MaxAttributeMap, Code::HP), 0) << each.set;
    EXPECT_EQ(Read(*attr.AttributeMap, Code::HP), 0) << each.set;
  }
}

}  // namespace
}  // namespace rules
