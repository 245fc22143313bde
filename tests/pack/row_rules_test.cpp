#include "pack/row_rules.h"

#include "pack/common.h"
#include "pack/packer.h"
#include "support/base/temp_folder.h"
#include "support/common.h"
#include "tarnwick/table/config_table.h"

namespace pack {
namespace {

using testing::HasSubstr;

/// What packing a folder of one table file says of it: empty where it packs.
std::string PackMistake(std::string_view file, const std::string& table) {
  TempFolder folder;
  folder.Write("content/fish.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"/>");
  folder.Write(Format("content/{0}", file), table);
  try {
    PackContent(folder / "content", folder / "package");
  } catch (const ContentError& error) {
    return error.what();
  }
  return {};
}

/// That packing gives `message`, or packs where it is empty.
void ExpectMistake(const std::string& mistake, std::string_view message) {
  if (message.empty()) {
    EXPECT_EQ(mistake, "");
  } else {
    EXPECT_THAT(mistake, HasSubstr(message));
  }
}

/// The story would leave out a point of a kind that it does not know, or a parameter that its kind has no field for,
/// wait on a talk that is not there, and lose the row of a point that stands in a scene of its own and names none.
TEST(StoryPoints, AMisspeltKindOrParameterIsRefusedWithItsRow) {
  struct Case {
    const char* node;
    /// Empty where the node packs.
    const char* message;
  };
  const Case cases[] = {
      {R"({customType: "Project.Story.Point.StoryPointTalk", parameters: {"talkId": "7201"}})", ""},
      {R"({customType: "Project.Story.Point.StoryPointTalks", parameters: {"talkId": "7201"}})",
       "story.table:3: StoryTable row 601: customType: there is no story point "
       "\"Project.Story.Point.StoryPointTalks\"; the nearest: Project.Story.Point.StoryPointTalk"},
      {R"({customType: "Project.Story.Point.StoryPointTalk", parameters: {"talkID": "7201"}})",
       "story.table:3: StoryTable row 601: StoryPointTalk has no parameter \"talkID\"; the nearest: talkId"},
      {R"({customType: "Project.Story.Point.StoryPointTalk", parameters: {"talkId": "7202"}})",
       "story.table:3: StoryTable row 601: StoryPointTalk talkId=7202: NpcTalkTable has no row 7202"},
      {R"({customType: "Project.Story.Point.StoryPointTalk", parameters: {"talkId": "seven"}})",
       "story.table:3: StoryTable row 601: StoryPointTalk talkId=seven: expected a whole number"},
      {R"({customType: "Project.Story.Point.StoryPointNpcTransform", parameters: {"npc": "3199", "scene": "0"}})",
       "story.table:3: StoryTable row 601: StoryPointNpcTransform npc=3199: SpriteTable has no row 3199"},
      {R"({customType: "Project.Story.Point.StoryPointTaskState", parameters: {"scene": "1001100199"}})",
       "story.table:3: StoryTable row 601: StoryPointTaskState scene=1001100199: SceneTable has no row 1001100199"},
      {R"({customType: "Project.Story.Point.StoryPointTaskState"})",
       "story.table:3: StoryTable row 601: StoryPointTaskState has no \"scene\""},
      {R"({customType: "Project.Story.Point.StoryPointNpcFollowState", parameters: {"npc": "0", "state": "True"}})",
       "story.table:3: StoryTable row 601: StoryPointNpcFollowState has no \"scene\""},
      {R"({customType: "Project.Story.Point.StoryPointTalk"})", ""},
      {R"({parameters: {"talkId": "7201"}})",
       "story.table:3: StoryTable row 601: customType: there is no story point \"\""},
  };
  for (const auto& [node, message] : cases) {
    const std::string table = Format(
        "# The first chapter.\ntable StoryTable\n  601  nodes=[[{0}]]\ntable NpcTalkTable\n  7201  content=1\n", node);
    ExpectMistake(PackMistake("story.table", table), message);
  }
}

/// The bag's grow button leads to the step that `next` names, and shows while there is one, as the soda bag's flows
/// go on to its next step; a container that holds nothing is its own row's mistake, whichever package first puts
/// something in it.
TEST(Storage, ABagStepOrContainerThatHoldsNothingIsRefusedWithItsRow) {
  struct Case {
    const char* rows;
    /// Empty where they pack.
    const char* message;
  };
  const Case cases[] = {
      {"table BagCapacityTable\n  1  capacity=30 next=2\n  2  capacity=40 next=0", ""},
      {"table BagCapacityTable\n  1  capacity=-30 next=0",
       "bag.table:2: capacity=-30: it is the most that it holds, which is never below 0"},
      {"table BagCapacityTable\n  1  capacity=30 next=3", "bag.table:2: next=3: BagCapacityTable has no row 3"},
      {"table BagCapacityTable\n  1  capacity=30 next=2\n  2  capacity=30 next=0",
       "bag.table:2: BagCapacityTable row 1: next=2: the step 2 ("},
      {"table BagSodaCapacityTable\n  1  capacity=20 next=2\n  2  capacity=0 next=0", ""},
      {"table BagSodaCapacityTable\n  1  capacity=0 next=2\n  2  capacity=-1 next=0", ""},
      {"table BagSodaCapacityTable\n  1  capacity=0 next=2\n  2  capacity=20 next=0",
       "bag.table:2: BagSodaCapacityTable row 1: next=2: the step 2 ("},
      {"table BagSodaCapacityTable\n  1  capacity=20 next=3", "bag.table:2: next=3: BagSodaCapacityTable has no row 3"},
      {"table ResourceContainerTable\n  1  type=ResourceContainerTypeCode.RESOURCE base_capacity=1", ""},
      {"table ResourceContainerTable\n  1  type=ResourceContainerTypeCode.RESOURCE base_capacity=0",
       "bag.table:2: base_capacity=0: container 1 holds nothing, and the package 1 of "},
      {"table ResourceContainerTable\n  1  type=ResourceContainerTypeCode.RESOURCE base_capacity=-1",
       "bag.table:2: base_capacity=-1: container 1 holds nothing"},
  };
  for (const auto& [rows, message] : cases) {
    const std::string table = Format(
        "{0}\ntable ResourceDBTypeTable\n  2  container=1 repeat_num=999\ntable ResourceTable\n"
        "  Fish = 9  db_type=2 icon=\"fish\"\ntable ResourcePackageTable\n  1  resource=[Fish] count=[1]\n",
        rows);
    ExpectMistake(PackMistake("bag.table", table), message);
  }
}

// A package that a trade pays or is paid with holds a stack: one that names its items but leaves out their counts
// holds none of them.
TEST(Storage, APackageThatLeavesOutItsCountsHoldsNoStack) {
  const std::string table =
      "table ResourceContainerTable\n  1  type=ResourceContainerTypeCode.RESOURCE base_capacity=30\n"
      "table ResourceDBTypeTable\n  2  container=1 repeat_num=999\ntable ResourceTable\n"
      "  Seed = 9  db_type=2 icon=\"fish\"\n  Corn = 10  db_type=2 icon=\"fish\"\ntable ResourcePackageTable\n"
      "  1  resource=[Seed] count=[1]\n  2  resource=[Corn]\ntable TwResourceConversionTable\n  1  input=[2] "
      "output=1\n";
  ExpectMistake(PackMistake("trade.table", table),
                "trade.table:10: the package 2 holds no stack that a container keeps, of a count of at least 1, and "
                "input of ");
}

/// A column whose name says that it holds the tids of rows (`next`, `front`, `prev_...`, `..._tid`) says of which
/// table, so that the packer looks them up: else a row that names one that is not there packs, and the game finds
/// nothing.
TEST(TableColumns, AColumnNamedForARowSaysWhichTable) {
  const auto namesARow = [](std::string_view name) {
    return name == "next" || name == "front" || name.starts_with("next_") || name.starts_with("prev_") ||
           name.starts_with("previous_") || name.ends_with("_tid") || name.ends_with("_tids");
  };
  bool any = false;
  for (const ConfigTable* table : ConfigTable::All()) {
    if (!table->HasTids() || !table->DottedName().starts_with("Project.Table.")) continue;
    for (const TableColumn& column : table->RowType().columns) {
      const ColumnType* type = column.type->kind == ColumnType::Kind::Array ? column.type->element : column.type;
      if (type->kind != ColumnType::Kind::Int64 || !namesARow(column.name)) continue;
      any = true;
      EXPECT_FALSE(column.refers.empty()) << table->Name() << "." << column.name;
    }
  }
  EXPECT_TRUE(any);
}

/// The game counts a talk to one first talk, and offers a conversation to each character that speaks in it.
TEST(Conversations, ATalkThatLeadsIntoAnotherConversationIsRefused) {
  const std::string twoTalks =
      "table NpcTalkTable\n"
      "  71  content=1 next=[72]\n  72  content=1 front=[71]\n"
      "  81  content=1 next=[82]\n  82  content=1 front=[81]";
  struct Case {
    const char* talks;
    /// Empty where they pack.
    const char* message;
  };
  const Case cases[] = {
      {"", ""},
      // A line that two first talks share, a line that leads on into another conversation, and one that leads on to
      // another's first talk.
      {"  91  content=1 next=[72]",
       "talks.table:6: the talk 91 leads on to 72, which the talks that start with 71 and with 91 both lead to"},
      {"  91  content=1 next=[92]\n  92  content=1 front=[91] next=[82]",
       "talks.table:7: the talk 92 leads on to 82, which the talks that start with 81 and with 91 both lead to"},
      {"  91  content=1 next=[81]",
       "talks.table:6: the talk 91 leads on to 81, which the talks that start with 81 and with 91 both lead to"},
  };
  for (const auto& [extra, message] : cases) {
    ExpectMistake(PackMistake("talks.table", Format("{0}\n{1}\n", twoTalks, extra)), message);
  }
}

/// A character's first talk of no mode is opened only by its number: a task's start_talk or a story point that names
/// it opens it, and without one nothing would.
TEST(Conversations, AFirstTalkOfNoModeIsOpenedByTheTaskOrStoryPointThatNamesIt) {
  const std::string talk = "table SpriteTable\n  5\ntable NpcTalkTable\n  7201  content=1 sprite=5\n";
  EXPECT_THAT(PackMistake("talks.table", talk),
              HasSubstr("talks.table:4: the talk 7201 opens a talk (it has no front)"));
  EXPECT_EQ(PackMistake("talks.table", talk + "table StoryTable\n  601  nodes=[[{customType: "
                                              "\"Project.Story.Point.StoryPointTalk\", parameters: {\"talkId\": "
                                              "\"7201\"}}]]\n"),
            "");
  EXPECT_EQ(PackMistake("talks.table", talk + "table TaskTable\n  601\ntable TaskConnectedTalkTable\n  601  "
                                              "task_status=[TaskStatusTypeCode.NOT_ACCEPTED] sprite=[5] "
                                              "start_talk=[7201]\n"),
            "");
}

/// A character that no scene places stands on no island: an island of no scene of its own keeps nobody from it.
TEST(IslandConditions, ACharacterOfNoSceneIsOnNoIsland) {
  EXPECT_EQ(PackMistake("isle.table",
                        "table TaskTable\n  Meet = 601  next=[Dusk]\n  Dusk = 602  front=[Meet]\ntable IslandTable\n"
                        "  1  condition=Dusk sea_area=1\ntable SeaAreaTable\n  1  islands=[1]\ntable SpriteTable\n"
                        "  Cook = 3028  connect_task=[Meet]\ntable SceneSpriteTable\n  1  sprite=Cook\n"
                        "table TaskConnectedSpriteTable\n  Meet  sprite_delivery=Cook\ntable NpcSpriteTable\n"
                        "  Cook  task_delivery=[Meet]\n"),
            "");
}

}  // namespace
}  // namespace pack
