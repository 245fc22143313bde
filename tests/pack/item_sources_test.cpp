#include "engine/assets/json.h"
#include "pack/common.h"
#include "pack/packer.h"
#include "support/base/temp_folder.h"
#include "support/common.h"

namespace pack {
namespace {

using testing::AllOf;
using testing::HasSubstr;

/// A bag and three items that it keeps, a package of a pearl and one of a shell, and a seed whose harvest gives a
/// pearl.
constexpr std::string_view kItems = R"(
table ResourceContainerTable
  1  type=ResourceContainerTypeCode.RESOURCE base_capacity=30
table ResourceDBTypeTable
  2  container=1 repeat_num=999
table ResourceTable  db_type=2 icon="shell"
  Pearl = 9
  Shell = 10
  Seed = 11
table ResourcePackageTable
  OnePearl = 2  resource=[Pearl] count=[1]
  OneShell = 3  resource=[Shell] count=[1]
table SeedInfoTable
  Seed  plant_sprite=5 grow_speed=1 lifecycle=[1] lifecycle_value=[1]
table FightSpriteTable
  5  package=[OnePearl]
)";

/// What packing the items and `rows` says: empty where it packs.
std::string PackWithItems(std::string_view rows) {
  TempFolder folder;
  folder.Write("content/shell.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"/>)");
  folder.Write("content/game.table", Format("{0}{1}\n", kItems, rows));
  try {
    PackContent(folder / "content", folder / "package");
  } catch (const ContentError& error) {
    return error.what();
  }
  return {};
}

// Each way by which a player comes by an item makes an errand for it packable, and one whose own price cannot be had
// does not: what can be had is worked out over the whole content.
TEST(ItemSources, AnItemThatATaskAsksForComesFromSomewhereThatAPlayerCanReach) {
  constexpr std::string_view kErrand = "table TaskTable\n  Errand = 1  input=OnePearl\n";
  struct Case {
    const char* sources;
    bool packs;
  };
  const Case cases[] = {
      {"", false},
      {"entity Farm = 100\n  flow Create = 101\n    RESOURCE_PACKAGE_PARSE  PACKAGE_ID=OnePearl\n"
       "    RESOURCE_HANDLE_OUTPUT  CONTAINER=0",
       true},
      {"table SceneSpriteTable\n  1  resource=Pearl interval=600_000", true},
      {"table TaskTable\n  2  output=OnePearl", true},
      {"table TaskTable\n  2  input=OneShell output=OnePearl", false},
      // A catch: an island's pool, drawn at a weight above 0, that draws the fish so too, which has its challenge.
      {"table FishTable  normal_weight_min=1 normal_weight_max=2\n  Pearl\n  Shell\ntable FishPoolTable\n  1  "
       "fish=[Shell, Pearl] weight=[0, 5]\ntable "
       "IslandFishPoolTable\n"
       "  1  fish_pool=[1] weight=[1]\ntable QTEConfigTable  qte_time=5 qte_required_tap=5\n  Pearl\ntable "
       "IslandTable\n  1",
       true},
      {"table FishTable  normal_weight_min=1 normal_weight_max=2\n  Pearl\n  Shell\ntable FishPoolTable\n  1  "
       "fish=[Pearl, Shell] weight=[0, 5]\ntable "
       "IslandFishPoolTable\n"
       "  1  fish_pool=[1] weight=[1]\ntable QTEConfigTable  qte_time=5 qte_required_tap=5\n  Pearl\ntable "
       "IslandTable\n  1",
       false},
      {"table FishTable  normal_weight_min=1 normal_weight_max=2\n  Pearl\n  Shell\ntable FishPoolTable\n  1  "
       "fish=[Pearl] weight=[5]\n  2  fish=[Shell] "
       "weight=[5]\n"
       "table IslandFishPoolTable\n  1  fish_pool=[1, 2] weight=[0, 1]\ntable QTEConfigTable  qte_time=5 "
       "qte_required_tap=5\n  Pearl\ntable "
       "IslandTable\n  1",
       false},
      {"table FishTable  normal_weight_min=1 normal_weight_max=2\n  Pearl\n  Shell\ntable FishPoolTable\n  1  "
       "fish=[Pearl] weight=[5]\ntable "
       "IslandFishPoolTable\n  1  fish_pool=[1] "
       "weight=[1]",
       false},
      {"table TwResourceConversionTable\n  1  input=[OneShell] output=OnePearl", false},
      {"table TwResourceConversionTable\n  1  input=[OneShell] output=OnePearl\ntable SceneSpriteTable\n  1  "
       "resource=Shell",
       true},
      {"table TwResourceComposeStaticTable\n  Pearl  target=Pearl input=[OneShell]\n"
       "table SceneSpriteTable\n  1  resource=Shell",
       true},
      {"table SceneSpriteTable\n  1  resource=Seed", true},
      // A package whose counts are left out gives none of what it lists.
      {"table ResourcePackageTable\n  Uncounted = 4  resource=[Pearl]\nentity Farm = 100\n  flow Create = 101\n"
       "    RESOURCE_PACKAGE_PARSE  PACKAGE_ID=Uncounted\n    RESOURCE_HANDLE_OUTPUT  CONTAINER=0",
       false},
      {"table IslandStoreItemTable\n  1  resource=Pearl currency=Shell count=1 sell_times=1", false},
      {"table IslandStoreItemTable\n  1  resource=Pearl currency=Shell count=1 sell_times=1\ntable SceneSpriteTable\n  "
       "1  resource=Shell",
       true},
  };
  for (const auto& [sources, packs] : cases) {
    const std::string mistake = PackWithItems(Format("{0}{1}", kErrand, sources));
    if (packs) {
      EXPECT_EQ(mistake, "") << sources;
    } else {
      EXPECT_THAT(mistake, HasSubstr("game.table:18: input=2: the task asks for the item 9")) << sources;
    }
  }
  // A flow gives what it hands out once what it takes can be had: a hen lays only once a hatch that takes a shell
  // has run, and a hatch that takes the pearl that she lays runs for nobody.
  const auto hatch = [](std::string_view price) {
    return Format(
        "table CultivatePrimaryAnimalInfoTable\n  Hen = 5  normal_output=OnePearl life_min=1 life_max=1 "
        "incubate_value=1 output_value=1 dirty_output_cost_satiety=1 satiety_value_max=1\n"
        "properties OnPen = 807\n  CULTIVATE_SLOT_ANIMAL_MAP\nentity Pen = 700\n  flow Create = 701\n    UPGRADE\n"
        "  flow Hatch = 702\n    RESOURCE_PACKAGE_PARSE  PACKAGE_ID={0}\n"
        "    RESOURCE_HANDLE_INPUT_WITHOUT_TIME  CONTAINER=0\n    egg = STATIC_PROPERTY_FOR_INT64  INT64=Hen\n"
        "    F_CULTIVATE_PRIMARY_ADD_ANIMAL  SLOT_COUNT_MAX=1 EGG_TID=egg\n",
        price);
  };
  EXPECT_EQ(PackWithItems(hatch("OneShell") + "table SceneSpriteTable\n  1  resource=Shell\n" + std::string(kErrand)),
            "");
  EXPECT_THAT(PackWithItems(hatch("OneShell")), HasSubstr("flow Pen.Hatch: a step takes the package 3"));
  EXPECT_THAT(PackWithItems(hatch("OnePearl")),
              AllOf(HasSubstr("flow Pen.Hatch: a step takes the package 2 ("), HasSubstr("it costs what it gives")));
  // Only the animal's package columns say what it lays: its other numbers, as its life, name no package, even where
  // one has that tid.
  EXPECT_THAT(PackWithItems(hatch("OneShell") +
                            "table SceneSpriteTable\n  1  resource=Shell\ntable ResourcePackageTable\n  OneSeed = 1  "
                            "resource=[Seed] count=[1]\ntable TaskTable\n  Errand = 1  input=OneSeed\n"),
              HasSubstr("the task asks for the item 11"));
  // A flow that only takes is held to its price as well; and what a trade takes before it gives is no gift of it.
  const std::string kTrade =
      "entity Farm = 100\n  flow Trade = 101\n    RESOURCE_PACKAGE_PARSE  PACKAGE_ID=OneShell\n"
      "    RESOURCE_HANDLE_INPUT_WITHOUT_TIME  CONTAINER=0\n";
  EXPECT_THAT(PackWithItems(kTrade), HasSubstr("flow Farm.Trade: a step takes the package 3"));
  const std::string traded = PackWithItems(
      kTrade + "    RESOURCE_PACKAGE_PARSE  PACKAGE_ID=OnePearl\n    RESOURCE_HANDLE_OUTPUT  CONTAINER=0\n");
  EXPECT_THAT(traded, HasSubstr("flow Farm.Trade: a step takes the package 3"));
  EXPECT_THAT(traded, testing::Not(HasSubstr("it costs what it gives")));
  // A shop offer and a seed bar that nothing can serve are refused too, with their own rows.
  EXPECT_THAT(PackWithItems("table TwResourceConversionTable\n  1  input=[OnePearl] output=OneShell"),
              HasSubstr("game.table:18: input=[2]: no package of it can be had: it takes the item 9"));
  EXPECT_THAT(PackWithItems("table SeedPacketTable\n  1  seed=[Seed]"),
              HasSubstr("game.table:18: seed=11: the bar offers to sow the item 11"));
  EXPECT_EQ(PackWithItems("table SeedPacketTable\n  1  seed=[Seed]\ntable SceneSpriteTable\n  1  resource=Seed"), "");
}

// A price of the package 0 asks nothing, as the game reads it, even where a package row of that number stands.
TEST(ItemSources, APriceOfThePackage0AsksNothing) {
  const auto bar = [](std::string_view price) {
    return PackWithItems(
        Format("table ResourcePackageTable\n  Nothing = 0  resource=[Shell] count=[1]\n"
               "table SeedPacketTable\n  1  level=[1] input=[{0}] count=[1] weight0=[1] weight1=[0] "
               "weight2=[0] weight3=[0] weight4=[0] weight5=[0]",
               price));
  };
  EXPECT_EQ(bar("Nothing"), "");
  EXPECT_EQ(PackWithItems("table ResourcePackageTable\n  Nothing = 0  resource=[Shell] count=[1]\n"
                          "entity Farm = 100\n  flow Pay = 101\n    RESOURCE_PACKAGE_PARSE  PACKAGE_ID=Nothing\n"
                          "    RESOURCE_HANDLE_INPUT_WITHOUT_TIME  CONTAINER=0\n"),
            "")
      << "nor does a flow's";
  EXPECT_THAT(bar("OneShell"), HasSubstr("input=3: the row asks the player to pay the item 10"));
}

// A shop may buy back what it sells for what it sells it for: only a dearer buy-back pays a player without end.
TEST(Trades, AShopMayBuyBackAtThePriceThatItSellsFor) {
  const std::string shop =
      "table SceneSpriteTable\n  1  resource=Shell\n  2  resource=Pearl\n"
      "entity Stall = 900\n  flow Buy = 902\n    offer = CLIENT_PARAM_INT64\n"
      "    RESOURCE_CONVERSION_RESOURCE_INPUT_BY_MEMORY  FORMULA_TID=offer\n"
      "table ResourcePackageTable\n  TwoShells = 4  resource=[Shell] count=[2]\n"
      "table TwResourceConversionTable  entities=[Stall]\n  1  input=[OneShell] output=OnePearl\n"
      "  2  input=[OnePearl] output=";
  EXPECT_EQ(PackWithItems(shop + "OneShell"), "");
  EXPECT_THAT(PackWithItems(shop + "TwoShells"), HasSubstr("it gives 2 of 10 for 1 of 9, and the offer 1"));
}

}  // namespace
}  // namespace pack
