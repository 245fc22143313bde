// The rules over a chain of steps that the packer holds content to: a flow's steps, and a story's points.
#include "engine/assets/json.h"
#include "pack/common.h"
#include "pack/packer.h"
#include "support/base/temp_folder.h"
#include "support/common.h"

namespace pack {
namespace {

using testing::HasSubstr;

/// What packing the content of a cake and a pie, their texts with `texts` and `table` in tables/chain.table says of it:
/// empty where it packs.
std::string PackMistakeWithTexts(std::string_view table, std::string_view texts) {
  const TempFolder folder;
  folder.Write("content/cake.table",
               "table ResourceTable\n  Cake = 7  name=2300 icon=\"art/items/corn_cake\"\n"
               "  Pie = 8  name=2301 icon=\"art/items/corn_cake\"\n");
  folder.Write("content/texts/en.txt", "2300=Corn cake\n2301=Pie\n" + std::string(texts));
  folder.Write("content/art/items/corn_cake.svg",
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"/>");
  folder.Write("content/tables/chain.table", table);
  try {
    PackContent(folder / "content", folder / "package");
  } catch (const ContentError& error) {
    return error.what();
  }
  return {};
}
std::string PackMistake(std::string_view table) { return PackMistakeWithTexts(table, ""); }

// A unit reads its RESOURCE_TID and RESOURCE_COUNT entry by entry, so a step gives as many of the one as of the other,
// counted in the first variant of the flow's entity that gives the slot.
TEST(FlowSteps, GiveAsManyOfTwoSlotsThatAreReadTogether) {
  EXPECT_EQ(PackMistake(
                "entity Fisher = 900\n  flow Catch = 901\n"
                "    RESOURCE_CHECK_LIMIT_BY_TID_COUNT  RESOURCE_TID=[Cake, Pie] RESOURCE_COUNT=[1, 2] ANYONE=false\n"),
            "");
  EXPECT_THAT(
      PackMistake("entity Fisher = 900\n  flow Catch = 901\n"
                  "    RESOURCE_CHECK_LIMIT_BY_TID_COUNT  RESOURCE_TID=[Cake, Pie] RESOURCE_COUNT=[1] ANYONE=false\n"),
      HasSubstr("flow Fisher.Catch: a step gives 2 RESOURCE_TID and 1 RESOURCE_COUNT"));
  // The first variants leave the static out; the last gives it.
  EXPECT_THAT(
      PackMistake("entity Fisher = 900\n  static Wanted\n  static Counts = [1]\n"
                  "  variant LEVEL=0\n  variant LEVEL=1\n  variant LEVEL=2  Wanted=[Cake, Pie]\n"
                  "  flow Catch = 901\n"
                  "    RESOURCE_CHECK_LIMIT_BY_TID_COUNT  RESOURCE_TID=Wanted RESOURCE_COUNT=Counts ANYONE=false\n"),
      HasSubstr("flow Fisher.Catch: a step gives 2 RESOURCE_TID and 1 RESOURCE_COUNT"));
}

// An entity written as its rows may give a variant no statics at all: a step's static slot then reads nothing there.
TEST(FlowSteps, AVariantWithoutStaticsGivesAStepNone) {
  EXPECT_EQ(PackMistake("table EntityTable\n  900  entities=[[{tid: 900}]]\ntable EntityFlowTable\n"
                        "  901  entityTid=900 flows=[[{tid: 901, entityTid: 900, computeUnits: [{computeUnitTid: "
                        "RESOURCE_CHECK_LIMIT_BY_TID_COUNT, staticPropertyMap: {1: 1, 2: 2, 3: 3}}]}]]\n"),
            "");
  // Nor need an entity's row give any variants.
  EXPECT_EQ(PackMistake("table EntityTable\n  900\ntable EntityFlowTable\n"
                        "  901  entityTid=900 flows=[[{tid: 901, entityTid: 900, computeUnits: [{computeUnitTid: "
                        "RESOURCE_CHECK_LIMIT_BY_TID_COUNT, staticPropertyMap: {1: 1, 2: 2, 3: 3}}]}]]\n"),
            "");
}

// An error's text is held to its flow only where the error is a unit's: one below 64 belongs to no unit, so no step
// of the flow is looked for to raise it.
TEST(FlowSteps, AnErrorTextIsHeldToItsFlowOnlyWhereAUnitRaisesTheError) {
  const std::string flow =
      "entity Fisher = 900\n  flow Catch = 901\n    NOW_TIME\ntable TwErrorTable\n  1  flow=Fisher.Catch text=2300 ";
  EXPECT_EQ(PackMistake(flow + "error=5\n"), "");
  EXPECT_THAT(PackMistake(flow + "error=SHOW_ERROR_ERROR\n"),
              HasSubstr("runs no 385280 (SHOW_ERROR): its text would never show"));
  // Flows that run each other are looked into once each: going round their loop raises nothing of its own.
  const std::string loop =
      "entity Fisher = 900\n"
      "  flow Catch = 901\n    self = ENTITY_UID_LIST_FOR_SELF\n    EXECUTE_FLOW ID=Fisher.Cast UID_LIST=self\n"
      "  flow Cast = 902\n    self = ENTITY_UID_LIST_FOR_SELF\n    EXECUTE_FLOW ID=Fisher.Catch UID_LIST=self\n";
  EXPECT_THAT(PackMistake(loop + "table TwErrorTable\n  1  flow=Fisher.Catch text=2300 error=SHOW_ERROR_ERROR\n"),
              HasSubstr("the flow Fisher.Catch runs no 385280 (SHOW_ERROR)"));
  // A step of a flow that the flow runs raises it as the flow's own would; a step that stops that flow runs nothing.
  const auto caster = [&](std::string_view step) {
    return PackMistake(
        Format("entity Fisher = 900\n  flow Catch = 901\n    self = ENTITY_UID_LIST_FOR_SELF\n"
               "    {0}\n  flow Cast = 902\n    SHOW_ERROR\n"
               "table TwErrorTable\n  1  flow=Fisher.Catch text=2300 error=SHOW_ERROR_ERROR\n",
               step));
  };
  EXPECT_EQ(caster("EXECUTE_FLOW ID=Fisher.Cast UID_LIST=self"), "");
  EXPECT_THAT(caster("INTERRUPT_FLOW ID=Fisher.Cast UID_LIST=self"),
              HasSubstr("the flow Fisher.Catch runs no 385280 (SHOW_ERROR)"));
}

// A flow takes the player into the dungeon whose number one of its steps gives only where a step enters one: a flow
// that names the number for something else leads to no dungeon, and the scene of one that no flow enters is met by no
// one.
TEST(FlowSteps, ADungeonIsReachedOnlyByAFlowThatEntersIt) {
  const auto cave = [](std::string_view steps) {
    return PackMistake(Format(
        "table SceneTable\n  Hole = 6  engine=\"art/items/corn_cake.svg\"\ntable SpriteTable\n  Ghost = 3001\n"
        "table SceneSpriteTable\n  1  scene=Hole sprite=Ghost\ntable DungeonTable\n  1  name=2300 scene=Hole\n"
        "properties OfTheVisit = 803  target=Group\n  DUNGEON_PLAYER_IN_BOARD\nentity Cave = 900\n  flow Enter = 901\n"
        "    cave = STATIC_PROPERTY_FOR_INT64  INT64=1\n{0}",
        steps));
  };
  EXPECT_EQ(cave("    F_DUNGEON_SCENE_RESET  DUNGEON_TID=cave\n"), "");
  EXPECT_THAT(cave(""), HasSubstr("SceneSpriteTable row 1: scene=6: no flow leads to the scene 6"));
}

// A plot's watering step fills it to at most MAX_WATER: a seed sown there may need all of that, and no more.
TEST(FlowSteps, ASeedMayNeedAllTheWaterThatItsPlotIsGiven) {
  const auto plot = [](int need) {
    return PackMistakeWithTexts(
        Format(
            "table ResourceContainerTable\n  1  type=ResourceContainerTypeCode.RESOURCE base_capacity=30\n"
            "table ResourceDBTypeTable\n  2  container=1 repeat_num=999\ntable ResourceTable\n"
            "  Seed = 9  db_type=2 name=2302 desc=2302 icon=\"art/items/corn_cake\"\ntable ResourcePackageTable\n"
            "  OneSeed = 2  resource=[Seed] count=[1]\ntable FightSpriteTable\n  5  package=[OneSeed]\n"
            "table SceneSpriteTable\n  1  resource=Seed\nproperties OnPlot = 1\n  PLANTING_WATER\nentity Plot = 200\n"
            "  flow Create = 201\n    UPGRADE\n  flow Water = 204\n    F_PLANTING_ADD_WATER  MAX_WATER=10\n"
            "table SeedWaterInfoTable\n  Seed  water_need={0}\ntable SeedInfoTable\n"
            "  Seed  entity=[Plot] plant_sprite=5 grow_speed=1 lifecycle=[1] lifecycle_value=[1]\n",
            need),
        "2302=Melon seed\n");
  };
  EXPECT_EQ(plot(10), "");
  EXPECT_THAT(plot(11), HasSubstr("water_need=11: the seed is sown on 200, whose flow Plot.Water waters a plot to at "
                                  "most MAX_WATER=10"));
}

// A black mask ends the task that it names as it lifts: none for a task of 0, and the story's own may be ended.
TEST(StoryPoints, AMaskOfNoTaskEndsNoneAndOneOfTheStorysOwnPacks) {
  const auto mask = [](std::string_view task) {
    return PackMistake(
        Format("table TaskTable\n  Meet = 601\n  Late = 602\ntable StoryTable\n  Meet  nodes=[[{{customType: "
               "\"Project.Story.Point.StoryPointBlackMask\", parameters: {{\"taskId\": \"{0}\"}}}}]]\n",
               task));
  };
  EXPECT_EQ(mask("0"), "");
  EXPECT_EQ(mask("601"), "");
  EXPECT_THAT(mask("602"), HasSubstr("StoryPointBlackMask taskId=602: the mask ends the task 602 as it lifts"));
}

// The characters that a story point finds in a scene are those of the scene's file, where its row names one: a row
// of no file, or of a file named by no text, puts none there and is no mistake.
TEST(StoryPoints, AScenesFileIsLookedIntoOnlyWhereItsRowNamesOne) {
  EXPECT_EQ(PackMistake("table SceneTable\n  5\n  6  island=[]\n"), "");
}

// A story may be written before its points: a row of none is held to nothing.
TEST(StoryPoints, AStoryOfNoPointsPacks) {
  EXPECT_EQ(PackMistake("table TaskTable\n  Meet = 601\ntable StoryTable\n  Meet\n"), "");
}

}  // namespace
}  // namespace pack
