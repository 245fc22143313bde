/*
 * Checks lookups that go from an entity and its level to its looks, and from a resource to the
 * level at which it can be made. The tables are tied together by tid: an output or target leads to
 * a formula, the formula to its level, and a package in between names the resources it contains.
 * The first test reads the looks directly. The second goes through a helper that binds a provider,
 * adds fields and initialises it anew, and then follows one provider while its tid changes.
 */
#include "project/common.h"
#include "support/binding/binding_test.h"
#include "support/rules/game_logic_test.h"

namespace project {
namespace {

/// The mill (kind 500) converts grain into flour and soda water; the soda also comes from a second formula. Wheat
/// grows from seeds of levels 4, 2 and 7. The hen lays eggs only as her special output.
class ResourceJumps : public GameLogicTest {
 protected:
  // The tables hold near misses for the tests: SeedC grows wheat but isn't in the machine's seed
  // list, formula 33 yields soda but has no level row, and 52 targets eggs but has no level row
  // either.
  void SetUp() override {
    GameLogicTest::SetUp();
    Install(R"(
      table ResourceTable  db_type=2 type=[ResourceTypeCode.MATERIAL]
        Wheat = 11
        SeedA = 12  level=4
        SeedB = 13  level=2
        SeedC = 14  level=7
        Flour = 15
        Soda = 16  type=[ResourceTypeCode.SODA]
        Egg = 17
        Hen = 18  level=3
      table ResourcePackageTable
        FlourBag = 41  resource=[Flour] count=[2]
        SodaCase = 42  resource=[Soda] count=[1]
        Eggs = 43  resource=[Egg] count=[1]
      table SeedInfoTable
        SeedA  plant_tid=Wheat
        SeedB  plant_tid=Wheat
        SeedC  plant_tid=Wheat
      table SeedMachiningInfoTable
        Wheat  level=6 seed=[SeedA, SeedB]
      table TwResourceConversionTable  entities=[500]
        31  output=FlourBag
        32  output=SodaCase
        33  output=SodaCase
      table CapsuleConversionFormulaInfoTable
        31  level=2
        32  level=5
      table CultivatePrimaryAnimalInfoTable
        Hen  special_output=Eggs
      table TwResourceComposeStaticTable  entity=600
        51  target=Flour
        52  target=Egg
      table CapsuleStaticFormulaInfoTable
        51  level=3
      table TwResourceComposeDynamicTable  entity=700
        Hen
      table EntityInfoTable
        500  level=[1, 2, 5] name=[701, 702, 705] icon=["mill1", "mill2", "mill5"] template_for_ui=["ui1", "ui2"]
      table EntitySpriteInfoTable
        500  level=[1, 2, 5] sprite=[81, 82, 85]
    )");
    Step(3);
  }
  // The tid field has another name on the seed machine provider, hence the choice by suffix. The
  // fields in more are set after binding, so the provider has to be initialised again before its
  // value takes them into account.
  int64_t Level(std::string_view type, Named target, FieldValues more = {}) {
    const auto provider = AddBound(
        type, {{type.ends_with("SeedMachine") ? "dpSeedResTid" : "tidDataProvider", Given(Int64::New(Id(target)))}});
    for (const auto& [name, value] : more) SetField(*provider, name, value);
    provider->ReDoInitialize();
    return Shown<Int64>(provider);
  }
};

TEST_F(ResourceJumps, AnEntityLooksAsItsLevelSays) {
  // Level 3 has no entry of its own: icon and name come from the next one above, level 5, while
  // the sprite needs an exact match and is null. The template list ends after two entries, so the
  // third level has none. Here -1 and nullptr stand for a null value.
  const struct {
    int64_t level;
    const char* icon;
    int64_t name, sprite;
    const char* ui;
  } cases[] = {{2, "mill2", 702, 82, "ui2"}, {3, "mill5", 705, -1, nullptr}, {5, "mill5", 705, 85, nullptr}};
  for (const auto& c : cases) {
    const FieldValues at = {{"entityTidDataProvider", Given(Int64::New(500))},
                            {"levelDataProvider", Given(Int64::New(c.level))}};
    EXPECT_EQ(Shown<String>(AddBound("DPEntityIconByLevel", at)), c.icon) << c.level;
    EXPECT_EQ(Shown<Int64>(AddBound("DPEntityNameByLevel", at)), c.name) << c.level;
    const Ptr<Object> sprite = AddBound("DPEntitySpriteByLevel", at)->Value();
    EXPECT_EQ(sprite ? Cast<Int64>(sprite)->Value() : -1, c.sprite) << c.level;
    const Ptr<Object> ui = AddBound("DPEntityUITemplateByLevel", at)->Value();
    EXPECT_EQ(ui ? Cast<String>(ui)->Value() : std::string("none"), c.ui ? c.ui : "none") << c.level;
  }
  // Entity 9 has no row, which gives a null value instead of some default icon.
  EXPECT_FALSE(AddBound("DPEntityIconByLevel",
                        {{"entityTidDataProvider", Given(Int64::New(9))}, {"levelDataProvider", Given(Int64::New(1))}})
                   ->Value());
}

TEST_F(ResourceJumps, TheMakingLevelIsThatOfTheFirstOrLowestMaker) {
  const FieldValues mill = {{"entityTid", int64_t{500}}};
  // The lowest of the seed levels wins, not that of the first row, which would give 4.
  EXPECT_EQ(Level("DPResourceJumpEntityLevelForPlanting", "Wheat"), 2);
  // The level is that of the machine's row for wheat, 6, not the seed's own 2.
  EXPECT_EQ(Level("DPResourceJumpEntityLevelForSeedMachine", "SeedB"), 6);
  EXPECT_EQ(Level("DPResourceJumpEntityLevelForSeedMachine", "SeedC"), 0);
  // Egg is reached through package 43, which the hen's row names; the level is the hen's own.
  EXPECT_EQ(Level("DPResourceJumpEntityLevelForCultivate", "Egg"), 3) << "a special output counts";
  // Formula 32 comes first and has level 5.
  EXPECT_EQ(Level("DPResourceJumpEntityLevelForConversion", "Soda", mill), 5) << "the first of two formulas";
  EXPECT_EQ(Level("DPResourceJumpEntityLevelForConversion", "Egg", mill), 0);
  // This provider gives the tid of the formula, 32, instead of a level. Flour has a formula too,
  // but it takes the table's default type.
  EXPECT_EQ(Level("DPResourceJumpForSodaMake", "Soda", mill), 32);
  EXPECT_EQ(Level("DPResourceJumpForSodaMake", "Flour", mill), 0) << "no soda";
  const auto madeAt = [&](std::string_view type, Named target, int64_t entity) {
    return Level(type, target, {{"entityTid", entity}});
  };
  EXPECT_EQ(madeAt("DPResourceJumpEntityLevelForComposeStatic", "Flour", 600), 3) << "its formula's level";
  EXPECT_EQ(madeAt("DPResourceJumpEntityLevelForComposeStatic", "Egg", 600), 0) << "a formula of no level";
  EXPECT_EQ(madeAt("DPResourceJumpEntityLevelForComposeStatic", "Soda", 600), 0);
  EXPECT_EQ(madeAt("DPResourceJumpEntityLevelForComposeStatic", "Flour", 601), 0) << "another maker";
  EXPECT_EQ(madeAt("DPResourceJumpEntityLevelForComposeDynamic", "Hen", 700), 3) << "the resource's own level";
  // SeedA has a level of its own, 4, but no row among those of entity 700.
  EXPECT_EQ(madeAt("DPResourceJumpEntityLevelForComposeDynamic", "SeedA", 700), 0);
  EXPECT_EQ(madeAt("DPResourceJumpEntityLevelForComposeDynamic", "Hen", 701), 0);
  EXPECT_EQ(Level("DPResourceJumpEntityLevelForPlanting", "Flour"), 0);
  EXPECT_EQ(Level("DPResourceJumpEntityLevelForCultivate", "Flour"), 0);
  // Both messages end with the tid of flour, one from each of the two lookups just above. The
  // other zeros log no error, or the list would be longer.
  EXPECT_THAT(TakeErrors(), testing::ElementsAre(testing::EndsWith(" 15"), testing::EndsWith(" 15")))
      << "no crop, and no animal, gives it";

  const Ref<Int64> target = Int64::New(Id("Flour"));
  const auto level = AddBound("DPResourceJumpEntityLevelForConversion", {{"tidDataProvider", Given(target)}});
  SetField(*level, "entityTid", int64_t{500});
  level->ReDoInitialize();
  const Ptr<Object> shown = level->Value();
  EXPECT_EQ(Shown<Int64>(level), 2);
  target->SetValue(Id("Soda"));
  Step();
  EXPECT_TRUE(Same(level->Value(), shown)) << "the same value object";
  EXPECT_EQ(Shown<Int64>(level), 5);

  std::vector<int64_t> assigned;
  // The event is shared by Int64 objects at large, the target among them, so sets are filtered by
  // identity to the provider's value.
  const Subscription sets = Int64::OnSetEvent.Subscribe([&](Ptr<ObjectOf<int64_t>> each, int64_t, int64_t value) {
    if (Same(each, shown)) assigned.push_back(value);
  });
  // Two changes fall before one step. Merged, they would write just 5; if each read the target
  // late, they would write 5 twice. The expected 2 and then 5 rules out both.
  target->SetValue(Id("Flour"));
  target->SetValue(Id("Soda"));
  Step();
  EXPECT_THAT(assigned, testing::ElementsAre(2, 5)) << "each change writes the level of the tid it carried";
}

}  // namespace
}  // namespace project
