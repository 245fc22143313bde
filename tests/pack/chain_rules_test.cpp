// The rules over a chain of steps that the packer holds content to: a flow's steps, and a story's points.
#include "engine/assets/json.h"
#include "pack/common.h"
#include "pack/packer.h"
#include "support/base/temp_folder.h"
#include "support/common.h"

namespace pack {
namespace {

using testing::HasSubstr;

/// What packing the content of a cake and a pie, their texts and `table` in tables/chain.table says of it: empty where
/// it packs.
std::string PackMistake(std::string_view table) {
  const TempFolder folder;
  folder.Write("content/cake.table",
               "table ResourceTable\n  Cake = 7  name=2300 icon=\"art/items/corn_cake\"\n"
               "  Pie = 8  name=2301 icon=\"art/items/corn_cake\"\n");
  folder.Write("content/texts/en.txt", "2300=Corn cake\n2301=Pie\n");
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

}  // namespace
}  // namespace pack
