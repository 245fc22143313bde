#include "pack/packer.h"
#include "pack/common.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>

#include "engine/assets/json.h"
#include "engine/assets/package_index.h"
#include "engine/device/device.h"
#include "rules/table/resource.schema.h"
#include "rules/table/table_load.h"
#include "support/base/temp_folder.h"
#include "support/common.h"
#include "support/server/child_process.h"
#include "tarnwick/table/content_names.h"

namespace pack {
namespace {

using testing::HasSubstr;

class PackerTest : public testing::Test {
 protected:
  void SetUp() override {
    // The game finds an asset by its file's name too, as the icon names this one.
    folder.Write("content/items/wood.table", "table ResourceTable\n  Wood = 7  price=Cheap icon=\"wood\"\n");
    folder.Write("content/prices.table", "const Cheap = 3\n");
    folder.Write("content/art/wood.png", "pixels");
  }

  TempFolder folder;
  const Path content = folder / "content";
  const Path package = folder / "package";
};

TEST_F(PackerTest, MakesAPackageThatTheClientReads) {
  PackContent(content, package);
  TableLoad::InstallAll(package / "Table.bytes");
  EXPECT_EQ(ResourceTable::Get(7)->price, 3);
  EXPECT_TRUE(ResourceTypeTable::Get() && ResourceTypeTable::Get().empty());

  Device::SetContentFolder(package);
  PackageIndex::Invalidate();
  EXPECT_EQ(PackageIndex::Current()->FindPath("art/wood.png")->hash, ContentHash("pixels"));
  EXPECT_FALSE(PackageIndex::Current()->FindPath("prices.table"));
  EXPECT_EQ(FindNamedNumber("Wood"), 7);
  EXPECT_EQ(FindNamedNumber("ResourceCode.GOLD"), ResourceCode::GOLD);
  EXPECT_EQ(FindNamedNumber("Stone"), std::nullopt);
  EXPECT_THROW(FindNamedNumber("SODA"), ContentError);
}

TEST_F(PackerTest, AnAssetMayBeNamedByTheIdThatTheContentPinsToIt) {
  folder.Write("content/asset_ids.json", R"({"art/wood.png": "pinned-wood"})");
  folder.Write("content/items/wood.table", "table ResourceTable\n  Wood = 7  icon=\"pinned-wood\"\n");
  PackContent(content, package);
  Device::SetContentFolder(package);
  PackageIndex::Invalidate();
  EXPECT_EQ(PackageIndex::Current()->FindId("pinned-wood")->path, "art/wood.png");
}

// The names of an updated package take the place of the last one's: a name that it dropped names nothing.
TEST_F(PackerTest, ANameThatAnUpdateDropsNamesNothing) {
  PackContent(content, package);
  Device::SetContentFolder(package);
  PackageIndex::Invalidate();
  EXPECT_EQ(FindNamedNumber("Wood"), 7);
  folder.Write("content/items/wood.table", "table ResourceTable\n  Oak = 7  price=Cheap icon=\"wood\"\n");
  PackContent(content, package);
  PackageIndex::Invalidate();
  EXPECT_EQ(FindNamedNumber("Oak"), 7);
  EXPECT_EQ(FindNamedNumber("Wood"), std::nullopt);
}

TEST_F(PackerTest, PacksAgainAlikeAndDropsWhatIsGone) {
  PackContent(content, package);
  const std::string versions = ReadFile(package / "versions.json");
  folder.Write("content/extra.txt", "");
  PackContent(content, package, 2);
  EXPECT_EQ(ReadFile(package / "Binary_2/Table.bytes"), ReadFile(package / "Table.bytes"));
  std::filesystem::remove(content / "extra.txt");
  PackContent(content, package);
  EXPECT_EQ(ReadFile(package / "versions.json"), versions);
}

// A pack over a package is made beside it and takes its place whole: nothing of it is written again in place, where a
// pack cut off halfway would leave it half made. The archive is always written, the names only when they changed.
TEST_F(PackerTest, ARepackIsWrittenOnceBesideThePackageAndTakesItsPlace) {
  const auto writtenOnce = [&] {
    return std::filesystem::last_write_time(package / "Table.bytes") <=
           std::filesystem::last_write_time(package / tarnwick::kContentNamesFile);
  };
  EXPECT_THAT(PackAndCheck(content, package).check.errors, testing::IsEmpty());
  EXPECT_TRUE(writtenOnce()) << "the first pack, where no package was";
  folder.Write("content/prices.table", "const Cheap = 4\n");
  EXPECT_THAT(PackAndCheck(content, package).check.errors, testing::IsEmpty());
  EXPECT_TRUE(writtenOnce());
  TableLoad::InstallAll(package / "Table.bytes");
  EXPECT_EQ(ResourceTable::Get(7)->price, 4);
}

TEST_F(PackerTest, AContentFileOfANameThatThePackerMakesIsRefused) {
  for (const std::string_view name : {std::string_view("Table.bytes"), tarnwick::kContentNamesFile}) {
    folder.Write(Format("content/{0}", name), "");
    EXPECT_THAT([&] { PackContent(content, package); },
                testing::ThrowsMessage<ContentError>(HasSubstr("the packer makes the file of this name")))
        << name;
    std::filesystem::remove(content / name);
  }
}

TEST_F(PackerTest, AMistakeLeavesTheLastPackageAlone) {
  PackContent(content, package);
  const std::string archive = ReadFile(package / "Table.bytes");
  folder.Write("content/art/wood.png", "other pixels");
  folder.Write("content/prices.table", "const Dear = 30\n");
  EXPECT_THAT([&] { PackContent(content, package); },
              testing::ThrowsMessage<ContentError>(
                  testing::EndsWith("items/wood.table:2: unknown name Cheap, where a number or a constant belongs")));
  EXPECT_EQ(ReadFile(package / "Table.bytes"), archive);
  EXPECT_EQ(ReadFile(package / "art/wood.png"), "pixels");
}

// A package may fill a container to its last coin or stack, and a bag counts the stacks of its children with its own,
// each once, though they name each other.
TEST_F(PackerTest, APackageMayFillItsContainersExactly) {
  folder.Write("content/store.table", R"(
table ResourceContainerTable
  1  type=ResourceContainerTypeCode.RESOURCE base_capacity=20 children=[2]
  2  type=ResourceContainerTypeCode.RESOURCE base_capacity=10 children=[1]
  3  type=ResourceContainerTypeCode.CURRENCY base_capacity=999_999_999
table ResourceDBTypeTable
  5  container=1 repeat_num=999
  6  container=3 repeat_num=999_999_999
table ResourceTable
  Seed = 8  db_type=5 icon="wood"
  Coin = 9  db_type=6 icon="wood"
table ResourcePackageTable
  1  resource=[Seed, Coin] count=[29_970, 999_999_999]
)");
  EXPECT_NO_THROW(PackContent(content, package));
  folder.Write("content/more.table", "table ResourcePackageTable\n  2  resource=[Seed] count=[29_971]\n");
  EXPECT_THAT([&] { PackContent(content, package); },
              testing::ThrowsMessage<ContentError>(HasSubstr("more.table:2: count=[29971]: container 1 holds at "
                                                             "most 30 stacks of 999")));
}

// A text may fill the widgets that show it to the last character, counted as the player sees them, not as bytes.
TEST_F(PackerTest, ATextMayFillItsWidgetsToTheLastCharacter) {
  const auto name = [](int characters) {
    std::string text;
    for (int i = 0; i < characters; ++i) text += "岛";
    return "2399=" + text + "\n";
  };
  folder.Write("content/isles.table", "table IslandTable\n  1  name=2399\n");
  folder.Write("content/texts/en.txt", name(48));
  EXPECT_NO_THROW(PackContent(content, package));
  folder.Write("content/texts/en.txt", name(49));
  EXPECT_THAT([&] { PackContent(content, package); },
              testing::ThrowsMessage<ContentError>(HasSubstr("the text 2399 has 49 characters")));
}

// A crop shows its stages in the order of their table; one that lists them the other way round says which two.
TEST_F(PackerTest, ACropsStagesGoInTheOrderOfTheirTable) {
  const auto crop = [&](std::string_view stages) {
    folder.Write("content/crops.table",
                 "table ResourceContainerTable\n  1  type=ResourceContainerTypeCode.RESOURCE base_capacity=30\n"
                 "table ResourceDBTypeTable\n  2  container=1 repeat_num=999\n"
                 "table ResourceTable\n  Seed = 9  db_type=2 icon=\"wood\"\ntable ResourcePackageTable\n"
                 "  OneSeed = 2  resource=[Seed] count=[1]\ntable FightSpriteTable\n  5  package=[OneSeed]\n"
                 "table PlantLifeCycleTable\n  1\n  2\n  3\n"
                 "table SeedInfoTable\n  Seed  plant_sprite=5 grow_speed=1 lifecycle=" +
                     std::string(stages) + " lifecycle_value=[1, 2, 3]\n");
  };
  crop("[1, 2, 3]");
  EXPECT_NO_THROW(PackContent(content, package));
  crop("[1, 3, 2]");
  EXPECT_THAT([&] { PackContent(content, package); },
              testing::ThrowsMessage<ContentError>(HasSubstr("SeedInfoTable row 9: lifecycle: the stage 3 comes before "
                                                             "2, which PlantLifeCycleTable puts first")));
}

// A chance rule counts a negative number of tries or a negative chance as none, and a chance added for each try may
// be negative, to lower it: a rule without draws, or with a falling chance, is the content's to give.
TEST_F(PackerTest, AChanceRuleMayHaveNoDrawsAndAFallingChance) {
  folder.Write("content/ensure.table", R"(
table EnsureTable
  1  ensure=0 ensure_against=0 probability=300_000 increasing_probability=100_000
  2  ensure=-1 ensure_against=-2 probability=-5 increasing_probability=-50_000
  3  ensure=3 ensure_against=1 probability=2_000_000
)");
  EXPECT_NO_THROW(PackContent(content, package));
}

// The soda maker reads a negative factor as 100 percent, and a chance of 10000 or more as certain, of 0 or less as
// none.
TEST_F(PackerTest, ASodaFactorMayBeNegativeAndAQualityChanceLieBeyondItsBounds) {
  folder.Write("content/soda.table", R"(
table TasteProficiencyFactorTable
  1  level_gap=[-1, 0, 1] factor=[-1, 100, 150]
table SodaMakerHighQualityProbabilityTable
  1  probability=12000
  2  probability=-5
)");
  EXPECT_NO_THROW(PackContent(content, package));
}

// A character's stages and news may stop short of its thresholds: the game reads the last of them past their end. The
// thresholds themselves cap the favour, so a character has at least one.
TEST_F(PackerTest, AFavourRowMayListFewerStagesAndNewsThanThresholds) {
  const std::string_view stages = R"(
table FavorStageTypeTable
  1
  2
table NPCFavorTable
)";
  folder.Write("content/favor.table",
               std::string(stages) + "  7  favor_value=[0, 100, 300] favor_stage=[1, 2] favor_news=[]\n");
  EXPECT_NO_THROW(PackContent(content, package));
  folder.Write("content/favor.table", std::string(stages) + "  7  favor_value=[] favor_stage=[1, 2]\n");
  EXPECT_THAT([&] { PackContent(content, package); }, testing::ThrowsMessage<ContentError>(HasSubstr("favor_value")));
}

// Thresholds that the rules take from the lowest up may repeat one: the level between the two is one that no value
// reaches, which the rules step over.
TEST_F(PackerTest, AThresholdMayEqualTheOneBelowIt) {
  folder.Write("content/likes.table", "table FriendLikesTable\n  1  get_likes=[5, 5, 9] reward=[0, 0, 0]\n");
  EXPECT_NO_THROW(PackContent(content, package));
}

// A 0 in a list of rows or as a value that names a row names none: it closes no circle, puts the player on no
// island, places no character that a task waits for, asks no entity to trade, ties an error's text to no flow and may
// stand in a list of rows more than once; nor, beside a row 0, does it name that row as an island's sea or a sea's
// island, or as a package that a flow takes, a task asks for or a trade pays: not even one that leaves out the counts
// of its items.
TEST_F(PackerTest, AZeroNamesNoRow) {
  folder.Write("content/texts/en.txt", "2300=Cove\n2301=Shell\n");
  folder.Write("content/art/cove.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"/>");
  const char* const fixtures[] = {
      "table TaskTable\n  Sow = 701  next=[0] front=[Water]\n  Water = 702  next=[Sow] front=[0]",
      "properties OfThePlayer = 802  target=Group\n  G_ISLAND\nentity Ferry = 900\n  flow Sail = 901\n"
      "    HANDLE_VALUE_INT64_SETTING  VALUE=0 on=G_ISLAND",
      "table TaskTable\n  Meet = 601  next=[Dusk]\n  Dusk = 602  front=[Meet]\ntable SceneTable\n"
      "  Cove = 5  engine=\"art/cove.svg\"\ntable IslandTable\n  1  name=2300 scene=Cove condition=Dusk sea_area=1\n"
      "table SeaAreaTable\n  1  islands=[1]\ntable SceneSpriteTable\n  1  scene=Cove sprite=0\n"
      "table TaskConnectedSpriteTable\n  Meet  sprite_client=0 sprite_delivery=0",
      "table TwErrorTable\n  1  error=SHOW_ERROR_ERROR text=2300",
      "table SeaAreaTable\n  0  islands=[]\ntable IslandTable\n  7  name=2300 sea_area=0",
      "table SeaAreaTable\n  1  islands=[0]\ntable IslandTable\n  0  name=2300 sea_area=0",
      "table ResourceContainerTable\n  1  type=ResourceContainerTypeCode.RESOURCE base_capacity=30\n"
      "table ResourceDBTypeTable\n  2  container=1 repeat_num=999\ntable ResourceTable\n"
      "  Seed = 9  db_type=2 name=2300 desc=2300 icon=\"wood\"\n  Shell = 10  db_type=2 name=2301 desc=2301 "
      "icon=\"wood\"\ntable ResourcePackageTable\n  0  resource=[Shell]\n  1  resource=[Seed] count=[2]\n"
      "  2  resource=[Seed] count=[3]\nentity Stall = 900\n  flow Create = 901\n    UPGRADE\n"
      "    RESOURCE_PACKAGE_PARSE  PACKAGE_ID=1\n    RESOURCE_HANDLE_OUTPUT  CONTAINER=0\n  flow Buy = 902\n"
      "    RESOURCE_PACKAGE_PARSE  PACKAGE_ID=0\n    RESOURCE_HANDLE_INPUT  CONTAINER=0\n"
      "table TwResourceConversionTable\n  1  input=[1] output=2 study=0 entities=[0]",
      "table ResourceContainerTable\n  1  type=ResourceContainerTypeCode.RESOURCE base_capacity=30\n"
      "table ResourceDBTypeTable\n  2  container=1 repeat_num=999\ntable ResourceTable\n"
      "  Shell = 10  db_type=2 name=2301 desc=2301 icon=\"wood\"\ntable ResourcePackageTable\n"
      "  0  resource=[Shell] count=[1]\ntable TaskTable\n  Fetch = 703  input=0",
      "table TaskTable\n  1\ntable ChapterInfoTable\n  1  task_list=[0, 1, 0]",
  };
  for (const char* const fixture : fixtures) {
    folder.Write("content/zero.table", fixture);
    EXPECT_NO_THROW(PackContent(content, package)) << fixture;
  }
}

// Nor does a 0 for the item at a pickup point, in the scene or in its row, say which item the point pays.
TEST_F(PackerTest, APickupPointOrItsRowOfNoItemIsNoMismatch) {
  folder.Write("content/texts/en.txt", "2300=Jam\n");
  for (const auto& [row, shown] : {std::pair{0, 7}, {7, 0}}) {
    folder.Write("content/boat.table",
                 Format("table SceneTable\n  SceneCode.SHIP  engine=\"boat.scene\"\ntable SpriteTable\n  Palm = 3103\n"
                        "table ResourceTable\n  Jam = 8  name=2300 icon=\"wood\"\n"
                        "table SceneSpriteTable\n  1  scene=SceneCode.SHIP sprite=Palm uid=4 resource={0}",
                        row));
    folder.Write("content/boat.scene", Format(R"({{"objects": {{"Palm": {{"components": {{
  "SpriteResource": {{"spriteId": 3103, "uidInScene": 4, "resourceTid": {0}}}}}}}}}}})",
                                              shown));
    EXPECT_NO_THROW(PackContent(content, package)) << row << " " << shown;
  }
}

// A task's start talk is held to the character of its row, where the row names one for it: the character 0 leaves the
// talk to whoever speaks it.
TEST_F(PackerTest, AStartTalkOfNoCharacterNamedIsSpokenByItsOwn) {
  folder.Write("content/texts/en.txt", "2300=Hello\n");
  for (const char* characters : {" sprite=[0] start_talk=[7841]", " sprite=[Keeper] start_talk=[7841]"}) {
    folder.Write("content/talk.table",
                 Format("table SpriteTable\n  Keeper = 3027  type=SpriteTypeCode.NPC\ntable TaskTable\n  Errand = 711\n"
                        "table NpcTalkTable  sprite=Keeper content=2300 mode=TalkTypeCode.TALK_START\n  7841\n"
                        "table TaskConnectedTalkTable\n  Errand  task_status=[TaskStatusTypeCode.NOT_ACCEPTED]{0}",
                        characters));
    EXPECT_NO_THROW(PackContent(content, package)) << characters;
  }
  folder.Write("content/talk.table",
               "table SpriteTable\n  Keeper = 3027  type=SpriteTypeCode.NPC\n  Fisher = 3025  type=SpriteTypeCode.NPC\n"
               "table TaskTable\n  Errand = 711\n"
               "table NpcTalkTable  sprite=Keeper content=2300 mode=TalkTypeCode.TALK_START\n  7841\n"
               "table TaskConnectedTalkTable\n  Errand  task_status=[TaskStatusTypeCode.NOT_ACCEPTED] sprite=[Fisher] "
               "start_talk=[7841]");
  EXPECT_THAT([&] { PackContent(content, package); },
              testing::ThrowsMessage<ContentError>(HasSubstr("the character would say another's line")));
}

// A talk that ends a task may wait for any talk on the way that starts it: before the line that starts it, that line,
// or one after it.
TEST_F(PackerTest, AHandInMayWaitForATalkOnTheWayThatStartsItsTask) {
  folder.Write("content/texts/en.txt", "2300=Hello\n");
  for (const char* waited : {"7841", "7842", "7844"}) {
    folder.Write("content/talk.table",
                 Format("table SpriteTable\n  Keeper = 3027  type=SpriteTypeCode.NPC\n"
                        "  Speaker = 3102  type=SpriteTypeCode.PLAYER\ntable TaskTable\n  Errand = 711\n"
                        "table NpcTalkTable  sprite=Keeper content=2300 mode=TalkTypeCode.TALK_START\n"
                        "  7841  next=[7842, 7843]\n  7842  sprite=Speaker front=[7841] next=[7844]\n"
                        "  7843  sprite=Speaker front=[7841] next=[7845]\n  7844  front=[7842]\n  7845  front=[7843]\n"
                        "  7851  talks=[{0}] next=[7852]\n  7852  front=[7851]\n"
                        "table NpcTalkInitiativeTable\n  7842  start_task=[Errand]\n  7851  task=[Errand]",
                        waited));
    EXPECT_NO_THROW(PackContent(content, package)) << waited;
  }
}

// A character that a story point moves stands in the scene where only the scene's file names it, its row there
// naming no sprite.
TEST_F(PackerTest, ACharacterThatOnlyTheScenesFileNamesStandsThere) {
  folder.Write("content/boat.table",
               "table SceneTable\n  SceneCode.SHIP  engine=\"boat.scene\"\ntable SpriteTable\n  Mate = 3101\n"
               "table SceneSpriteTable\n  1  scene=SceneCode.SHIP sprite=0 uid=2\ntable TaskTable\n  Meet = 601\n"
               "table StoryTable\n  Meet  nodes=[[{customType: \"Project.Story.Point.StoryPointNpcTransform\", "
               "parameters: {\"npc\": \"3101\", \"scene\": \"1001100102\"}}]]");
  folder.Write("content/boat.scene",
               R"({"objects": {"Mate": {"components": {"SpriteNpc": {"spriteId": 3101, "uidInScene": 2}}}}})");
  EXPECT_NO_THROW(PackContent(content, package));
}

TEST_F(PackerTest, WritesIntoNoFolderThatIsNotItsOwn) {
  const Path letter = folder.Write("letters/first.txt", "Dear");
  for (const Path& target : {folder / "letters", content, content / "out", folder.Root()}) {
    EXPECT_THROW(PackContent(content, target), FileError) << target;
  }
  EXPECT_TRUE(FileExists(letter));
}

// Every mistake stops the packer with its file, named as the content's, and its line.
TEST(PackerProgram, AMistakeStopsItAndSaysWhere) {
  struct Mistake {
    const char* file;
    const char* text;
    /// Each @ stands for the content folder.
    const char* message;
    /// A second file that the mistake needs, if any.
    const char* otherFile = nullptr;
    const char* otherText = nullptr;
  };
  // The storage that an item needs: a bag of 30 stacks of 999, and a purse of 999,999,999.
  const std::string storage =
      "table ResourceContainerTable\n  1  type=ResourceContainerTypeCode.RESOURCE base_capacity=30\n"
      "  3  type=ResourceContainerTypeCode.CURRENCY base_capacity=999_999_999\n"
      "table ResourceDBTypeTable\n  2  container=1 repeat_num=999\n  4  container=3 repeat_num=999_999_999\n";
  const std::string fish = storage + "table ResourceTable\n  Fish = 9  db_type=2 icon=\"art/items/corn_cake\"\n";
  const std::string coin = storage + "table ResourceTable\n  Coin = 9  db_type=4 icon=\"art/items/corn_cake\"\n";
  const std::string withoutIcon = storage + "table ResourceTable\n  Fish = 9  db_type=2";
  const std::string longName = "2300=Corn cake\n2399=" + std::string(20'000, 'x') + "\n";
  // A pearl that the bag keeps, with its texts, and a shell beside it.
  const std::string pearl =
      storage + "table ResourceTable\n  Pearl = 9  db_type=2 name=2399 desc=2399 icon=\"art/items/corn_cake\"\n";
  const std::string shells = pearl + "  Shell = 10  db_type=2 name=2399 desc=2399 icon=\"art/items/corn_cake\"\n";
  // A hen who lays eggs, hatched by a flow that takes an egg.
  const std::string hatch =
      storage +
      "table ResourceTable\n  Egg = 9  db_type=2 name=2399 desc=2399 icon=\"art/items/corn_cake\"\n"
      "table ResourcePackageTable\n  OneEgg = 2  resource=[Egg] count=[1]\n"
      "table CultivatePrimaryAnimalInfoTable\n  Hen = 5  normal_output=OneEgg life_min=1 life_max=1 incubate_value=1 "
      "output_value=1 dirty_output_cost_satiety=1 satiety_value_max=1\n"
      "properties OnPen = 807\n  CULTIVATE_SLOT_ANIMAL_MAP\nentity Pen = 700\n  flow Create = 701\n    UPGRADE\n"
      "  flow Hatch = 702\n    RESOURCE_PACKAGE_PARSE  PACKAGE_ID=OneEgg\n"
      "    RESOURCE_HANDLE_INPUT_WITHOUT_TIME  CONTAINER=0\n    egg = STATIC_PROPERTY_FOR_INT64  INT64=Hen\n"
      "    F_CULTIVATE_PRIMARY_ADD_ANIMAL  SLOT_COUNT_MAX=1 EGG_TID=egg\n";
  // The keeper's errand: he asks, the player answers yes (7842) or no (7843), and he answers each.
  const std::string errand =
      "table SpriteTable\n  Keeper = 3027  type=SpriteTypeCode.NPC\n  Speaker = 3102  type=SpriteTypeCode.PLAYER\n"
      "  Fisher = 3025  type=SpriteTypeCode.NPC\ntable TaskTable\n  Errand = 711  input=OnePearl\n"
      "table ResourcePackageTable\n  OnePearl = 2  resource=[Pearl] count=[1]\n"
      "table NpcTalkTable  sprite=Keeper content=2300 mode=TalkTypeCode.TALK_START\n  7841  next=[7842, 7843]\n";
  const auto talk = [&](std::string_view yes, std::string_view no, std::string_view more = "") {
    return Format(
        "{0}  7842  sprite=Speaker front=[7841] {1}\n  7843  sprite=Speaker front=[7841] next=[7845]\n"
        "  7844  front=[7842]\n  7845  front=[7843]{2}\n{3}",
        errand, yes, no, more);
  };
  const std::string talkSelf = talk("next=[7842]", ""), talkRound = talk("next=[7844]", " next=[7841]"),
                    talkToAnswer = talk("next=[7843]", ""),
                    talkHandIn =
                        talk("next=[7844]", "",
                             "  7851  talks=[7843] next=[7852]\n  7852  front=[7851]\n"
                             "table NpcTalkInitiativeTable\n  7842  start_task=[Errand]\n  7851  task=[Errand]"),
                    talkAtOnce = talk("next=[7844]", "",
                                      "table NpcTalkInitiativeTable\n  7842  start_task=[Errand] task=[Errand]"),
                    talkOtherSpeaker = talk("next=[7844]", " sprite=Fisher"),
                    talkTwoReplies = talk("next=[7844, 7845]", ""),
                    talkNoMode = talk("next=[7844]", "", "  7851  mode=0"),
                    talkWaitsForItsTask =
                        talk("next=[7844]", "",
                             "  7851  condition=[Errand] next=[7852]\n  7852  sprite=Speaker front=[7851] next=[7853]\n"
                             "  7853  front=[7852]\ntable NpcTalkInitiativeTable\n  7852  start_task=[Errand]"),
                    talkOpensMidway = talk("next=[7844]", "",
                                           "table TaskConnectedTalkTable\n  Errand  task_status=[TaskStatusTypeCode."
                                           "NOT_ACCEPTED] sprite=[Keeper] start_talk=[7844]"),
                    talkHandInAtOnce = talk("next=[7844]", "",
                                            "  7851  next=[7852]\n  7852  front=[7851]\ntable NpcTalkInitiativeTable\n"
                                            "  7842  start_task=[Errand]\n  7851  task=[Errand]\n"
                                            "table TaskConnectedTalkTable\n  Errand  task_status=[TaskStatusTypeCode."
                                            "NOT_ACCEPTED] sprite=[Keeper] start_talk=[7841]"),
                    talkOtherFront = talk("next=[7845]", ""),
                    talkWrongState = talk("next=[7844]", "",
                                          "table NpcTalkInitiativeTable\n  7842  start_task=[Errand]\n  7844  "
                                          "task=[Errand]\ntable TaskConnectedTalkTable\n  Errand  task_status=["
                                          "TaskStatusTypeCode.NOT_COMPLETED] sprite=[Keeper] start_talk=[7841]"),
                    talkHidden = talk("next=[7844]", "", "  7851  next=[7852]\n  7852  front=[7851]"),
                    talkErrandGiver = talk("next=[7844]", "",
                                           "table TaskConnectedSpriteTable\n  Errand  sprite_client=Keeper "
                                           "sprite_delivery=Keeper"),
                    talkUnstarted = talk("next=[7844]", "",
                                         "table TaskTypeTable\n  BRANCH  start_type=TaskStartTypeCode.MANUAL\n"
                                         "table TaskTable\n  Chore = 712  type=TaskTypeCode.BRANCH\n"
                                         "table NpcTalkInitiativeTable\n  7844  task=[Chore]");
  // A pearl and a coin that a stall's first flow hands out, and its offers by which it trades.
  const std::string stall =
      pearl +
      "  Coin = 11  db_type=4 name=2300 icon=\"art/items/corn_cake\"\n"
      "entity Stall = 900\n  flow Create = 901\n    UPGRADE\n    RESOURCE_PACKAGE_PARSE  PACKAGE_ID=1\n"
      "    RESOURCE_HANDLE_OUTPUT  CONTAINER=0\n  flow Buy = 902\n    offer = CLIENT_PARAM_INT64\n"
      "    RESOURCE_CONVERSION_RESOURCE_INPUT_BY_MEMORY  FORMULA_TID=offer\n"
      "table ResourcePackageTable\n  1  resource=[Coin, Pearl] count=[5, 1]\n";
  // In the place of the cake, whose name the coin takes: the stall sells a pearl for 5 coins, and buys it for 6.
  const std::string stallTrades = stall +
                                  "  2  resource=[Pearl] count=[1]\n  3  resource=[Coin] count=[5]\n"
                                  "  4  resource=[Coin] count=[6]\ntable TwResourceConversionTable  entities=[Stall]\n"
                                  "  1  input=[3] output=2\n  2  input=[2] output=4\n";
  // An offer of 5 coins for 5 coins, and an answer that says nothing.
  const std::string stallGivesBack = stall +
                                     "  2  resource=[Coin] count=[5]\n  3  resource=[Coin] count=[5]\n"
                                     "table TwResourceConversionTable  entities=[Stall]\n  1  input=[3] output=2\n";
  const std::string talkSaysNothing = talk("next=[7844]", " content=0", "table SceneSpriteTable\n  9  resource=Pearl");
  // A seed of the plot, which waters to 5 and which needs 10.
  const std::string thirstySeed =
      storage +
      "table ResourceTable\n  Seed = 9  db_type=2 name=2399 desc=2399 icon=\"art/items/corn_cake\"\n"
      "table ResourcePackageTable\n  OneSeed = 2  resource=[Seed] count=[1]\ntable FightSpriteTable\n"
      "  5  package=[OneSeed]\ntable SceneSpriteTable\n  1  resource=Seed\nproperties OnPlot = 1\n  PLANTING_WATER\n"
      "entity Plot = 200\n  flow Create = 201\n    UPGRADE\n  flow Water = 204\n"
      "    F_PLANTING_ADD_WATER  MAX_WATER=5\ntable SeedWaterInfoTable\n  Seed  water_need=10\n"
      "table SeedInfoTable\n  Seed  entity=[Plot] plant_sprite=5 grow_speed=1 lifecycle=[1] lifecycle_value=[1]\n";
  const std::string melonSeeds = storage +
                                 "table ResourceTable\n  Melon = 9  db_type=2 type=[ResourceTypeCode.SEED] name=2399 "
                                 "desc=2399 icon=\"art/items/corn_cake\"\ntable ResourcePackageTable\n"
                                 "  3  resource=[Melon] count=[1]";
  const std::string pearlWithoutDesc =
      storage + "table ResourceTable\n  Pearl = 9  db_type=2 name=2399 icon=\"art/items/corn_cake\"\n";
  // A task started by hand that nothing starts, beside a row that names another table's row of the same number.
  const std::string manualBesidePearl = pearl +
                                        "table ResourcePackageTable\n  1  resource=[9] count=[1]\ntable TaskTypeTable\n"
                                        "  MAIN  start_type=TaskStartTypeCode.MANUAL\ntable TaskTable\n"
                                        "  9  type=TaskTypeCode.MAIN\n";
  const Mistake mistakes[] = {
      {"farm.scene",
       "{\"objects\": {\"Hud\": {\"children\": {\n  \"Title\": {\"components\": {\n"
       "    \"UIText\": {\"text\": \"Farm\",\n      \"fontSize\": \"big\"}}}}}}}",
       "@/farm.scene:4: Hud/Title (UIText): field fontSize: expected a number, found \"big\""},
      {"ui/count.template", "// How many\n{\"components\": {\n  \"DPDefaultForInt64\": {\"value\": \"three\"}}}",
       "@/ui/count.template:3: count (DPDefaultForInt64): field value: there is no constant \"three\""},
      {"shop.scene", "{\"objects\": {\"Shop\": {\"template\": \"ui/count\"}}}",
       "@/shop.scene: Shop (DPDefaultForInt64), written in @/ui/count.template:2: field value"},
      // Lists whose entries pair up by index.
      {"tables/kitchen.table", "table ResourcePackageTable\n  1  resource=[GOLD, Cake, GOLD] count=[2, 1]",
       "@/tables/kitchen.table:2: resource has 3 entries but count has 2: they pair up by index"},
      // Counts of nothing: the game would look up a resource, or a growth stage, for each of them.
      {"tables/kitchen.table", "table ResourcePackageTable\n  1  count=[2, 1]",
       "@/tables/kitchen.table:2: ResourcePackageTable row 1: count has 2 entries but resource is left out: they pair "
       "up by index, so each of them would stand for an entry of resource that is not there"},
      {"tables/crops.table", "table SeedInfoTable\n  7  lifecycle_value=[0, 6]",
       "@/tables/crops.table:2: SeedInfoTable row 7: lifecycle_value has 2 entries but lifecycle is left out: they "
       "pair up by index, so each of them would stand for an entry of lifecycle that is not there"},
      // Lists that go in step, a row of the one for each of the other's.
      {"tables/kitchen.table", "table CounterTable\n  1\ntable TaskTable\n  7002  counter=[1, 1] counter_value=[5]",
       "@/tables/kitchen.table:4: TaskTable row 7002: counter_value has 1 entries, counter 2"},
      {"tables/kitchen.table",
       "table TimeBoundOrderChallengeTable\n  1  rate_of_completion=[0.5, 0.8, 1] reward=[0, 0] grade_text=[0, 0, 0]",
       "@/tables/kitchen.table:2: TimeBoundOrderChallengeTable row 1: reward has 2 entries, rate_of_completion 3"},
      {"tables/kitchen.table",
       "table TimeBoundOrderChallengeTable\n  1  rate_of_completion=[0.5, 1] reward=[0, 0] grade_text=[0]",
       "@/tables/kitchen.table:2: TimeBoundOrderChallengeTable row 1: grade_text has 1 entries, rate_of_completion 2"},
      {"tables/kitchen.table", "table FishPoolTable\n  1  fish=[0, 0] weight=[3]",
       "@/tables/kitchen.table:2: FishPoolTable row 1: weight has 1 entries, fish 2"},
      // A list left out is as short as an empty one.
      {"tables/kitchen.table", "table CounterTable\n  1\ntable TaskTable\n  7001  counter=[1]",
       "@/tables/kitchen.table:4: TaskTable row 7001: counter_value has 0 entries, counter 1"},
      {"tables/kitchen.table", "table TimeBoundOrderChallengeTable\n  1  rate_of_completion=[0.5, 1]",
       "@/tables/kitchen.table:2: TimeBoundOrderChallengeTable row 1: reward has 0 entries, rate_of_completion 2"},
      // A text that one language lacks.
      {"tables/kitchen.table", "table ResourceTable\n  Pie = 8  name=2398",
       "@/tables/kitchen.table:2: name=2398 is no text of @/texts/en.txt"},
      // A text that the first language gives and another lacks: the line left out is the mistake, not its user.
      {"texts/zh.txt", "2399=馅饼\n",
       "@/texts/zh.txt:1: the text 2300 of @/texts/en.txt:1 is missing before this line"},
      {"ui/sign.template",
       "{\"components\": {\"DPLocalizeText\": {\"localizeTextId\": 2300},\n"
       "  \"DPLocalizeText#more\": {\"localizeTextId\": 2398}}}",
       "@/ui/sign.template:2: localizeTextId=2398 is no text of @/texts/en.txt"},
      {"ui/sign.template",
       "{\"children\": {\"Title\": {\"components\": {\n  \"UIText\": {\"text\": \"|pl2300| |pl2398|\"}}}}}",
       "@/ui/sign.template:2: |pl2398| is no text of @/texts/en.txt"},
      // A language file saved in another encoding.
      {"texts/en.txt", "2300=Corn cake\n2399=Caf\xE9\n", "@/texts/en.txt:2: the text is not UTF-8"},
      // The game takes a text's id as it stands, spaces and all.
      {"texts/en.txt", "2300 = Corn cake\n2399=Pie\n", "@/cake.table:2: name=2300 is no text of @/texts/en.txt"},
      {"texts/en.txt", "2300=Corn cake\n2399=Pie\n2300=Cake\n",
       "@/texts/en.txt:3: the text 2300 is given twice, first on line 1"},
      // The ids that the content pins to its assets.
      {"asset_ids.json", "{\"art/items/corn_cake.svg\":\n", "@/asset_ids.json: parse error at line 2"},
      {"asset_ids.json", "{\"art/items/corn_cake.svg\": 7}",
       "@/asset_ids.json:1: art/items/corn_cake.svg: expected the text of an id"},
      // A picture that is not there, in a table and in a scene.
      {"tables/kitchen.table", "table ResourceTable\n  Pie = 8  icon=\"art/items/corn_cak\"",
       "@/tables/kitchen.table:2: icon: there is no asset \"art/items/corn_cak\" in @; the nearest: "
       "art/items/corn_cake"},
      {"tables/kitchen.table", "table ResourceTable\n  Pie = 8  icon=\"art/items/corn_cak.svg\"",
       "@/tables/kitchen.table:2: icon: there is no asset \"art/items/corn_cak.svg\" in @; the nearest: "
       "art/items/corn_cake.svg"},
      {"island.scene",
       "{\"objects\": {\n  \"Palm\": {\"components\": {\n    \"SpriteRenderer\": {\"sprite\": "
       "\"art/items/corn_cak.svg\"}}}}}",
       "@/island.scene:3: Palm (SpriteRenderer): field sprite: there is no Sprite named \"art/items/corn_cak.svg\"; "
       "the nearest: art/items/corn_cake.svg"},
      // A word where a number belongs.
      {"tables/kitchen.table", "table ResourceTable\n  Pie = 8  level=one",
       "@/tables/kitchen.table:2: unknown name one, where a number or a constant belongs"},
      // A row that names a row that no table has: the game would pay, take or show nothing in its place.
      {"tables/errand.table", "table ResourcePackageTable\n  1  resource=[2399] count=[1]",
       "@/tables/errand.table:2: resource=2399: ResourceTable has no row 2399"},
      {"tables/errand.table", "table TaskTable\n  1  input=2899",
       "@/tables/errand.table:2: input=2899: ResourcePackageTable has no row 2899"},
      // A text that no language has, in any column that holds one.
      {"tables/isles.table", "table IslandTable\n  1  name=987654",
       "@/tables/isles.table:2: name=987654 is no text of @/texts/en.txt"},
      {"tables/errand.table", "table TaskTable\n  1  desc=987654",
       "@/tables/errand.table:2: desc=987654 is no text of @/texts/en.txt"},
      // Parents that go round: the runtime would find no root to start from.
      {"tables/ents.table", "entity Fisher = 900  parent=Boat\nentity Boat = 901  parent=Fisher",
       "@/tables/ents.table:1: the entity's parents go round in a circle: Fisher > Boat > Fisher"},
      {"tables/ents.table", "entity Fisher = 900  parent=Fisher",
       "@/tables/ents.table:1: the entity's parents go round in a circle: Fisher > Fisher"},
      // A static slot left out fails the step whenever it runs.
      {"tables/ents.table", "entity Fisher = 900\n  flow Catch = 901\n    RESOURCE_PACKAGE_PARSE",
       "@/tables/ents.table:3: RESOURCE_PACKAGE_PARSE needs its static value PACKAGE_ID: write PACKAGE_ID=value"},
      {"tables/ents.table", "entity Fisher = 900\n  flow Catch = 901\n    RESOURCE_PACKAGE_PARSE PACKAGE_ID=2899",
       "@/tables/ents.table:3: PACKAGE_ID=2899: ResourcePackageTable has no row 2899"},
      // Markup that the game would draw as letters, or in the wrong style to the end of the line.
      {"texts/en.txt", "2300=Corn cake\n2399=<b>Pie\n", "@/texts/en.txt:2: the text 2399: <b> is not closed by </b>"},
      {"texts/en.txt", "2300=Corn cake\n2399=<color=#ff0000 Pie\n",
       "@/texts/en.txt:2: the text 2399: <color=#ff0000 Pie has no >"},
      {"texts/en.txt", "2300=Corn cake\n2399=Ask |pl1103\n",
       "@/texts/en.txt:2: the text 2399: |pl1103 has no closing |"},
      // A text within a text, as in a template.
      {"texts/en.txt", "2300=Corn cake\n2399=|pl9999|\n", "@/texts/en.txt:2: |pl9999| is no text of @/texts/en.txt"},
      // Pictures that the game would draw blank, saying nothing.
      {"art/items/corn_cake.svg",
       "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"9\" height=\"9\">\n  <path d=\"M0 0L9 9\"/>\n  <g>",
       "@/art/items/corn_cake.svg:3: <g> of line 3 is not closed: the file is cut off"},
      {"art/items/corn_cake.svg",
       "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 9 9\">\n  <path d=\"M0 0L9 x9Z\"/>\n</svg>",
       "@/art/items/corn_cake.svg:2: the path data cannot be read from \"x9Z\""},
      {"art/items/corn_cake.svg", "corn cake", "@/art/items/corn_cake.svg:1: there is no <svg> element"},
      // A column that its table lacks, named by a scene.
      {"ui/title.template",
       "{\"components\": {\n  \"DPTableValueForString\": {\"tableValues\": [[\"SpriteTable\", \"nmae\"]]}}}",
       "@/ui/title.template:2: DPTableValueForString: field tableValues[0].fieldName: SpriteTable has no column "
       "\"nmae\""},
      // A record written as a list longer than its fields.
      {"ui/title.template",
       "{\"components\": {\n  \"DPTableValueForString\": {\"tableValues\": [[\"SpriteTable\", \"name\", \"x\"]]}}}",
       "@/ui/title.template:2: title (DPTableValueForString): field tableValues[0]: expected a TableValue (an object, "
       "or a list of at most 2 values), found a list"},
      // A value of a list of records that is no record.
      {"ui/title.template", "{\"components\": {\n  \"DPTableValueForString\": {\"tableValues\": [5]}}}",
       "@/ui/title.template:2: title (DPTableValueForString): field tableValues[0]: expected a TableValue (an object, "
       "or a list of at most 2 values), found 5"},
      // Values that the rules cannot mean.
      {"tables/kitchen.table", "table ResourcePackageTable\n  1  resource=[Cake] count=[-4]",
       "@/tables/kitchen.table:2: count=[-4]: an amount below 0 would be paid or taken the wrong way round"},
      {"tables/crops.table", "table SeedInfoTable\n  1  grow_speed=0",
       "@/tables/crops.table:2: grow_speed=0: the rules divide by it, so it is at least 1"},
      {"tables/kinds.table", "table ResourceDBTypeTable\n  5  container=1 repeat_num=0",
       "@/tables/kinds.table:2: repeat_num=0: the rules make no stack that holds less than 1"},
      {"tables/crops.table", "table SeedInfoTable\n  1  lifecycle=[1, 2] lifecycle_value=[0, 0]",
       "@/tables/crops.table:2: lifecycle_value=[0,0]: the largest entry is the goal that the rules count up to, so it "
       "is at least 1"},
      // A step's input that names no earlier step.
      {"tables/ents.table",
       "entity Fisher = 900\n  flow Catch = 901\n    uids = ENTITY_UID_LIST_FOR_SELF\n"
       "    EXECUTE_FLOW ID=Fisher.Catch UID_LIST=uid",
       "@/tables/ents.table:4: no earlier step is named uid; the nearest: uids"},
      // A brace left out: the end of the file is far from it.
      {"island.scene",
       "{\"objects\": {\n  \"Palm\": {\"components\": {\n    \"SpriteRenderer\": {\"sprite\": "
       "\"art/items/corn_cake.svg\"}}},\n"
       "  \"Sea\": {\"components\": {\n    \"SpriteRenderer\": {\"sprite\": \"art/items/corn_cake.svg\"}},\n"
       "  \"Rock\": {\"components\": {}}\n}}\n",
       "@/island.scene:8: parse error at column 1: syntax error while parsing object - unexpected end of input; "
       "expected '}'; the object that opens on line 4 is not closed"},
      // What a field of a scene names, by its annotations: a form's template, a language's file, a flow.
      {"ui/farmhouse.template", "{\"components\": {\n  \"DRFormOpen\": {\"forms\": [[\"ui/farmm\"]]}}}",
       "@/ui/farmhouse.template:2: DRFormOpen: field forms[0].template: there is no asset \"ui/farmm\" in @"},
      {"ui/farmhouse.template", "{\"components\": {\n  \"DRFormCloseByName\": {\"formName\": \"ui/farmm\"}}}",
       "@/ui/farmhouse.template:2: DRFormCloseByName: field formName: there is no asset \"ui/farmm\" in @"},
      {"ui/world.template", "{\"components\": {\n  \"DRSceneLoadByCustom\": {\"scene\": \"shipp.scene\"}}}",
       "@/ui/world.template:2: DRSceneLoadByCustom: field scene: there is no asset \"shipp.scene\" in @"},
      {"game.template",
       "{\"components\": {\"LocalizationConfig\": {\"localizationList\": [\n"
       "  [\"English\", \"English\", \"texts/en.txt\"],\n  [\"ChineseSimplified\", \"zh\", \"zh.txt\"]]}}}",
       "@/game.template:3: LocalizationConfig: field localizationList[1].fileName: there is no asset \"zh.txt\" in @"},
      {"ui/farmhouse.template", "{\"components\": {\n  \"DRTarnwickDo\": {\"flowTid\": 99999}}}",
       "@/ui/farmhouse.template:2: DRTarnwickDo: field flowTid: there is no flow 99999: EntityFlowTable has no row "
       "99999"},
      // A name of something else than a flow.
      {"ui/farmhouse.template", "{\"components\": {\n  \"DRTarnwickDo\": {\"flowTid\": \"Cake\"}}}",
       "@/ui/farmhouse.template:2: DRTarnwickDo: field flowTid: there is no flow 7: EntityFlowTable has no row 7"},
      {"ui/farmhouse.template", "{\"components\": {\n  \"DPTasks\": {\"flowTid\": 99999}}}",
       "@/ui/farmhouse.template:2: DPTasks: field flowTid: there is no flow 99999"},
      // A row of a table that a component's field is declared to name.
      {"cove.scene", "{\"objects\": {\"Fisher\": {\"components\": {\n  \"SpriteAlive\": {\"spriteId\": 7999}}}}}",
       "@/cove.scene:2: SpriteAlive: field spriteId: names 7999, which is no row of SpriteTable"},
      {"cove.scene", "{\"objects\": {\"Places\": {\"components\": {\n  \"StoryNpcTransform\": {\"npc\": 7999}}}}}",
       "@/cove.scene:2: StoryNpcTransform: field npc: names 7999, which is no row of SpriteTable"},
      {"ui/bag.template",
       "{\"components\": {\n  \"DRMarkResourcesInContainerAcquired\": {\"containerTid\": \"Cake\"}}}",
       "@/ui/bag.template:2: DRMarkResourcesInContainerAcquired: field containerTid: names 7, which is no row of "
       "ResourceContainerTable"},
      // The same, where the field names its table by the table's label, or the containers by its annotation.
      {"pier.scene", "{\"objects\": {\"Keeper\": {\"components\": {\n  \"RTTalkOverByCustom\": {\"talkId\": 7899}}}}}",
       "@/pier.scene:2: RTTalkOverByCustom: field talkId: names 7899, which is no row of NpcTalkTable"},
      {"ui/hunt.template",
       "{\"components\": {\n  \"RTPlayerControlForInteract\": {\"spriteTypes\": [\"SpriteTypeCode.TREE\", 99]}}}",
       "@/ui/hunt.template:2: RTPlayerControlForInteract: field spriteTypes: names 99, which is no row of "
       "SpriteTypeTable nor SpriteTypeCode"},
      {"ui/chest.template", "{\"components\": {\n  \"DPResourceContainerCheck\": {\"resContainerTid\": 5}}}",
       "@/ui/chest.template:2: DPResourceContainerCheck: field resContainerTid: names 5, which is no row of "
       "ResourceContainerTable"},
      // A game-wide variable that no asset of the content declares: the game would find nothing under its id.
      {"ui/build.template",
       "{\"components\": {\"DPGlobalVariableByCustomForBoolean\": {\"variableId\": 1},\n"
       "  \"DPGlobalVariableByCustomForInt64\": {\"variableId\": 77}}}",
       "@/ui/build.template:2: DPGlobalVariableByCustomForInt64: field variableId: names the variable 77, which no "
       "GlobalVariableAsset declares",
       "world/variables.asset",
       "{\"$type\": \"Project.Asset.GlobalVariableAsset\", \"variables\": [\n"
       "  {\"id\": 1, \"typeName\": \"orvanta|Orvanta.DataStructure.Boolean\"}]}"},
      // A tree's task and an ability's node are checked as a component is.
      {"boat/board.tree",
       "{\"root\": {\"$type\": \"Sequence\", \"children\": [\n"
       "  {\"$type\": \"AssertBoolGlobalVariableEqual\", \"variableId\": 77, \"boolValue\": true}]}}",
       "@/boat/board.tree:2: AssertBoolGlobalVariableEqual: field variableId: names the variable 77, which no "
       "GlobalVariableAsset declares",
       "world/variables.asset", "{\"$type\": \"Project.Asset.GlobalVariableAsset\", \"variables\": []}"},
      {"cave/miner.abilities",
       "{\"abilityIds\": [1], \"nodes\": [\n"
       "  {\"$type\": \"Project.Fight.Effect.FightEffectGlobalVariableBoolean\", \"id\": 1, \"variableId\": 77}]}",
       "@/cave/miner.abilities:2: FightEffectGlobalVariableBoolean: field variableId: names the variable 77, which "
       "no GlobalVariableAsset declares",
       "world/variables.asset", "{\"$type\": \"Project.Asset.GlobalVariableAsset\", \"variables\": []}"},
      // A flow, a picture and a task that a table's row names.
      {"tables/start.table", "table StartupTable\n  1  flowTid=99999",
       "@/tables/start.table:2: flowTid=99999: EntityFlowTable has no row 99999"},
      {"tables/cast.table", "table SpriteTable\n  1  avatar=\"art/faces/nobody\"",
       "@/tables/cast.table:2: avatar: there is no asset \"art/faces/nobody\" in @"},
      {"tables/cast.table", "table SpriteTable\n  1  connect_task=[712]",
       "@/tables/cast.table:2: connect_task=712: TaskTable has no row 712"},
      // A scene's file, and the rows that a row names by their tids.
      {"tables/world.table", "table SceneTable\n  1  engine=\"isle2.scene\"",
       "@/tables/world.table:2: engine: there is no asset \"isle2.scene\" in @"},
      {"tables/talk.table", "table NpcTalkTable\n  7841  content=2300 next=[7899]",
       "@/tables/talk.table:2: next=7899: NpcTalkTable has no row 7899"},
      {"tables/talk.table", "table TaskConnectedTalkTable\n  1  start_talk=[7899]",
       "@/tables/talk.table:2: start_talk=7899: NpcTalkTable has no row 7899"},
      // A row that goes by another table's tid.
      {"tables/talk.table", "table NpcTalkInitiativeTable\n  7899  task=[]",
       "@/tables/talk.table:2: tid=7899: NpcTalkTable has no row 7899"},
      {"tables/crops.table", "table SeedPacketTable\n  1  seed=[Cake]",
       "@/tables/crops.table:2: seed=7: SeedInfoTable has no row 7"},
      {"tables/crops.table", "table SeedInfoTable\n  1  plant_sprite=99",
       "@/tables/crops.table:2: plant_sprite=99: FightSpriteTable has no row 99"},
      // An answer that leads nowhere would leave the options on screen, doing nothing.
      {"tables/talk.table",
       "table SpriteTable\n  Keeper = 3027  type=SpriteTypeCode.NPC\n  Speaker = 3102  type=SpriteTypeCode.PLAYER\n"
       "table NpcTalkTable\n  7841  sprite=Keeper content=2300 next=[7842]\n  7842  sprite=Speaker content=2300",
       "@/tables/talk.table:6: the talk 7842 is an answer, which the player speaks, and it leads nowhere"},
      // Rows in an order that goes round: none of them would ever start.
      {"tables/tasks.table", "table TaskTable\n  Sow = 701  next=[Water]\n  Water = 702  next=[Sow]",
       "@/tables/tasks.table:2: the rows of TaskTable come after each other round in a circle, so none of them would "
       "ever come: 701 > 702 > 701"},
      {"tables/tasks.table", "table TaskTable\n  Sow = 701  next=[Sow]",
       "@/tables/tasks.table:2: the rows of TaskTable come after each other round in a circle, so none of them would "
       "ever come: 701 > 701"},
      {"tables/tasks.table",
       "table TaskTable\n  Sow = 701  next=[Water] limit=[Reap]\n  Water = 702  next=[Reap]\n  Reap = 703",
       "@/tables/tasks.table:2: the rows of TaskTable come after each other round in a circle, so none of them would "
       "ever come: 701 > 702 > 703 > 701"},
      {"tables/world.table", "table SceneTable\n  1  children=[2]\n  2  children=[1]",
       "@/tables/world.table:2: the rows of SceneTable come after each other round in a circle"},
      // Something for nothing: a package that is paid for or pays and holds nothing, or is traded for itself.
      {"tables/kitchen.table",
       "table ResourceTable\n  ResourceCode.SECOND\ntable ResourcePackageTable\n  Cake  resource=[ResourceCode.SECOND] "
       "count=[10]\ntable TwResourceComposeStaticTable\n  Cake  target=Cake input=[Cake]",
       "@/tables/kitchen.table:4: the package 7 holds no stack that a container keeps, of a count of at least 1, and "
       "input of @/tables/kitchen.table:6 pays or is paid with it"},
      {"tables/kitchen.table", "table ResourcePackageTable\n  1  resource=[] count=[]\ntable TaskTable\n  1  input=1",
       "@/tables/kitchen.table:2: the package 1 holds no stack"},
      {"tables/signs.table",
       "table ResourcePackageTable\n  1  resource=[] count=[]\ntable SignAwardTable\n  1  package=1",
       "@/tables/signs.table:2: the package 1 holds no stack that a container keeps, of a count of at least 1, and "
       "package of @/tables/signs.table:4"},
      {"tables/errand.table",
       "table ResourcePackageTable\n  2  resource=[Fish] count=[0]\ntable TaskTable\n  1  output=2",
       "@/tables/errand.table:2: the package 2 holds no stack that a container keeps, of a count of at least 1, and "
       "output of @/tables/errand.table:4",
       "tables/fish.table", fish.c_str()},
      {"tables/market.table",
       "table ResourcePackageTable\n  2  resource=[Fish] count=[1]\ntable TwResourceConversionTable\n  1  input=[2] "
       "output=2",
       "@/tables/market.table:4: input and output both name the package 2: it would be traded for itself",
       "tables/fish.table", fish.c_str()},
      {"tables/errand.table",
       "table ResourcePackageTable\n  2  resource=[Fish] count=[1]\ntable TaskTable\n  1  input=2 output=2",
       "@/tables/errand.table:4: input and output both name the package 2: it would be traded for itself",
       "tables/fish.table", fish.c_str()},
      // A formula that always pays with one of its inputs, and names none.
      {"tables/kitchen.table", "table TwResourceComposeStaticTable\n  Cake  target=Cake input=[]",
       "@/tables/kitchen.table:2: input names no package, which the row always pays: it would make what it makes for "
       "nothing"},
      {"tables/market.table", "table TwResourceConversionTable\n  1  output=0",
       "@/tables/market.table:2: input names no package"},
      {"tables/crops.table", "table SeedWaterInfoTable\n  1  water_cost_per_hour=-5",
       "@/tables/crops.table:2: water_cost_per_hour=-5: an amount below 0 would be paid or taken the wrong way round"},
      // A dish is shown by its row's tid, and would cook something else.
      {"tables/kitchen.table", "table ResourceTable\n  Jam = 8\ntable TwResourceComposeStaticTable\n  Cake  target=Jam",
       "@/tables/kitchen.table:4: target=8: the row is shown as 7, its own tid, so it must name 7"},
      // More than the containers hold: the purse's most, the bag's stacks.
      {"tables/start.table", "table ResourcePackageTable\n  1  resource=[Coin] count=[1_000_000_000]",
       "@/tables/start.table:2: count=[1000000000]: container 3 holds at most 999999999, and this package would put "
       "more in it",
       "tables/coin.table", coin.c_str()},
      {"tables/start.table", "table ResourcePackageTable\n  1  resource=[Coin] count=[9_223_372_036_854_775_807]",
       "@/tables/start.table:2: count=[9223372036854775807]: container 3 holds at most 999999999", "tables/coin.table",
       coin.c_str()},
      {"tables/start.table", "table ResourcePackageTable\n  1  resource=[Fish] count=[10_000_000]",
       "@/tables/start.table:2: count=[10000000]: container 1 holds at most 30 stacks of 999", "tables/fish.table",
       fish.c_str()},
      // An item that a container keeps is drawn by its icon, and a picture has a size.
      {"tables/fish.table", withoutIcon.c_str(), "@/tables/fish.table:8: the item has no icon"},
      {"art/items/corn_cake.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"0\" height=\"0\"/>",
       "@/art/items/corn_cake.svg:1: <svg> is 0 by 0: a picture has a width and a height above 0"},
      {"art/items/corn_cake.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 12 0\"/>",
       "@/art/items/corn_cake.svg:1: <svg> has the viewBox \"0 0 12 0\""},
      {"art/items/corn_cake.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>",
       "@/art/items/corn_cake.svg:1: <svg> has no size"},
      // Lists that the game reads together, entry by entry, or by the counts of another; a list that it reads the
      // first entry of.
      {"tables/talk.table", "table TaskConnectedTalkTable\n  1  task_status=[1, 3] sprite=[0, 0] start_talk=[0]",
       "@/tables/talk.table:2: TaskConnectedTalkTable row 1: start_talk has 1 entries, task_status 2"},
      {"tables/fight.table", "table FightAttributeTable\n  1  attributes=[HP, VELOCITY] values=[5]",
       "@/tables/fight.table:2: FightAttributeTable row 1: values has 1 entries, attributes 2"},
      {"tables/express.table", "table ExpressOrderArrayConfigTable\n  1  config_index=[1] order_count=[1]",
       "@/tables/express.table:2: ExpressOrderArrayConfigTable row 1: order_difficulty_range: it has 0 entries, and "
       "order_count counts 1: one for each"},
      {"tables/express.table",
       "table ExpressOrderArrayConfigTable\n  1  config_index=[1, 2] order_count=[1] order_difficulty_range=[[0, 1]]",
       "@/tables/express.table:2: ExpressOrderArrayConfigTable row 1: order_count has 1 entries, config_index 2"},
      {"tables/guides.table", "table GuideInfoTable\n  1  title=2300 content=[]",
       "@/tables/guides.table:2: GuideInfoTable row 1: content: it is empty, and the game reads at least its first "
       "entry"},
      // Bounds the wrong way round, a list of rows that names one twice, two islands on one cell.
      {"tables/express.table", "table ExpressOrderUpgradeTable\n  1  shipping_time_min=20 shipping_time_max=10",
       "@/tables/express.table:2: ExpressOrderUpgradeTable row 1: shipping_time_max: 10 is below "
       "shipping_time_min=20, which it bounds from above"},
      {"tables/fight.table", "table FightSpriteTable\n  1  min_flush_time=30 max_flush_time=20",
       "@/tables/fight.table:2: FightSpriteTable row 1: max_flush_time: 20 is below min_flush_time=30"},
      {"tables/story.table", "table TaskTable\n  1\ntable ChapterInfoTable\n  1  task_list=[1, 1]",
       "@/tables/story.table:4: ChapterInfoTable row 1: task_list: it names 1 twice"},
      {"tables/isles.table", "table IslandTable\n  1  name=2300 position=[2, 3]\n  2  name=2300 position=[2, 3]",
       "@/tables/isles.table:3: IslandTable row 2: position=[2, 3]: the island 1 (@/tables/isles.table:2) stands on "
       "that cell of the same sea already"},
      {"tables/pen.table", "table CultivatePrimaryAnimalInfoTable\n  1  satiety_value_init=50 satiety_value_max=40",
       "@/tables/pen.table:2: CultivatePrimaryAnimalInfoTable row 1: satiety_value_max: 40 is below "
       "satiety_value_init=50"},
      // Thresholds that the rules take from the lowest up; a value that no two rows share; a first of a list.
      {"tables/pen.table",
       "table CultivatePrimaryAnimalInfoTable\n  1  satiety_level=[CultivateSatietyLevelCode.EMPTY, "
       "CultivateSatietyLevelCode.FULL] satiety_level_value=[10, 0]",
       "@/tables/pen.table:2: CultivatePrimaryAnimalInfoTable row 1: satiety_level_value: entry 2 (0) is below entry 1 "
       "(10)"},
      {"tables/gifts.table", "table GiftCodeTable\n  1  code=\"SHELL\"\n  2  code=\"SHELL\"",
       "@/tables/gifts.table:3: GiftCodeTable row 2: code: \"SHELL\" is row 1's already (@/tables/gifts.table:2)"},
      {"tables/world.table", "table SceneSpriteTable\n  1  scene=5 uid=3\n  2  scene=6 uid=3\n  3  scene=5 uid=3",
       "@/tables/world.table:4: SceneSpriteTable row 3: uid=3: row 1 (@/tables/world.table:2) puts a sprite of that "
       "uid in the same scene already",
       "tables/scenes.table", "table SceneTable\n  5\n  6"},
      {"tables/story.table", "table TaskTable\n  1\n  2\ntable ChapterInfoTable\n  1  start_task=2 task_list=[1]",
       "@/tables/story.table:5: ChapterInfoTable row 1: start_task: 2 is not among the row's task_list [1]"},
      // A link given from both ends, which says two things.
      {"tables/seas.table",
       "table SeaAreaTable\n  1  islands=[7]\n  2  islands=[]\ntable IslandTable\n  7  name=2300 sea_area=2",
       "@/tables/seas.table:2: SeaAreaTable row 1: islands names 7, whose sea_area=2 (@/tables/seas.table:5) is "
       "another SeaAreaTable"},
      {"tables/seas.table", "table SeaAreaTable\n  1  islands=[]\ntable IslandTable\n  7  name=2300 sea_area=1",
       "@/tables/seas.table:4: IslandTable row 7: sea_area=1, and SeaAreaTable row 1 (@/tables/seas.table:2) leaves "
       "it out of its islands"},
      {"tables/tasks.table", "table TaskTable\n  Sow = 701  next=[Water]\n  Water = 702",
       "@/tables/tasks.table:2: TaskTable row 701: next names 702, which does not wait for it"},
      // An error's text for a flow that never fails with it; an island that there is not.
      {"tables/ents.table",
       "entity Fisher = 900\n  flow Catch = 901\n    NOW_TIME\ntable TwErrorTable\n"
       "  1  flow=Fisher.Catch error=SHOW_ERROR_ERROR text=2300",
       "@/tables/ents.table:5: TwErrorTable row 1: error=385281 (SHOW_ERROR_ERROR): 385280 (SHOW_ERROR) fails with "
       "it, and the flow Fisher.Catch runs no 385280 (SHOW_ERROR): its text would never show"},
      {"tables/ents.table",
       "properties OfThePlayer = 802  target=Group\n  G_ISLAND\nentity Ferry = 900\n  flow Sail = 901\n"
       "    HANDLE_VALUE_INT64_SETTING  VALUE=1299 on=G_ISLAND",
       "@/tables/ents.table:4: flow Ferry.Sail: a step puts the player on the island 1299, and IslandTable has no "
       "row 1299"},
      {"tables/ents.table",
       "entity Fisher = 900\n  flow Catch = 901\n"
       "    RESOURCE_CHECK_LIMIT_BY_TID_COUNT  RESOURCE_TID=[Cake] RESOURCE_COUNT=[1, 2] ANYONE=false",
       "@/tables/ents.table:2: flow Fisher.Catch: a step gives 1 RESOURCE_TID and 2 RESOURCE_COUNT: its unit reads "
       "them together"},
      // A number where the constants of a code class belong, which the game takes for none of its cases.
      {"tables/talk.table", "table TaskConnectedTalkTable\n  1  task_status=[9] sprite=[0] start_talk=[0]",
       "@/tables/talk.table:2: task_status=9: it is none of TaskStatusTypeCode.NOT_ACCEPTED, "
       "TaskStatusTypeCode.COMPLETED"},
      // What every new player runs, run as the server would: a start-up flow listed twice makes its entity twice.
      {"tables/pier.table",
       "entity Pier = 900\n  flow Create = 901  allowClientExecute=false\n    UPGRADE\n"
       "table StartupTable\n  1  flowTid=Pier.Create\n  2  flowTid=Pier.Create",
       "@/tables/pier.table:5, @/tables/pier.table:6: a new player's start fails, and every new player would go on "
       "without what it gives: "},
      // Values that name what there is, and cannot mean it there: a step that runs a flow on no entity, which makes
      // one by a flow that makes none; a ferry to the island of its own scene; a task state that a point has not; a
      // black mask that ends a task that is not running.
      {"tables/ents.table",
       "entity Fisher = 900\n  flow Catch = 901\n    EXECUTE_FLOW ID=Fisher.Cast\n  flow Cast = 902\n    NOW_TIME",
       "@/tables/ents.table:2: flow Fisher.Catch: a step runs the flow Fisher.Cast with no UID_LIST, so on no "
       "entity: it makes a new one by that flow, and Fisher.Cast makes none"},
      {"pier.scene",
       "{\"objects\": {\"Ferry\": {\"components\": {\n  \"DRTarnwickDo\": {\"flowTid\": \"Ferry.Sail\"}}}}}",
       "@/pier.scene:2: flowTid: the flow Ferry.Sail puts the player on the island 1, which is this scene's own",
       "tables/pier.table",
       "table SceneTable\n  Pier = 5  engine=\"pier.scene\" island=[1]\ntable IslandTable\n  1  name=2300 scene=Pier\n"
       "properties OfThePlayer = 802  target=Group\n  G_ISLAND\nentity Ferry = 900\n  flow Sail = 901  clientExecute\n "
       "   HANDLE_VALUE_INT64_SETTING  VALUE=1 on=G_ISLAND"},
      {"tables/story.table",
       "table TaskTable\n  Meet = 601  next=[Dusk]\n  Dusk = 602  front=[Meet]\n  Late = 603\ntable StoryTable\n"
       "  Meet  nodes=[[{customType: \"Project.Story.Point.StoryPointTaskState\", parameters: {\"taskState\": \"3\", "
       "\"scene\": \"0\"}}]]",
       "@/tables/story.table:6: StoryTable row 601: StoryPointTaskState taskState=3: taskState is one of 0 (NotStart), "
       "1 (Start), 2 (Over)"},
      {"tables/story.table",
       "table TaskTable\n  Meet = 601  next=[Dusk]\n  Dusk = 602  front=[Meet]\n  Late = 603\ntable StoryTable\n"
       "  Meet  nodes=[[{customType: \"Project.Story.Point.StoryPointBlackMask\", parameters: {\"taskId\": \"603\"}}]]",
       "@/tables/story.table:6: StoryTable row 601: StoryPointBlackMask taskId=603: the mask ends the task 603 as it "
       "lifts, and that is neither the story's task 601, one that starts as 601 is over (602)"},
      // Where no player comes: a sprite and a story point in a scene that nothing leads to, and a dungeon set on an
      // island other than the one whose scene holds its way in.
      {"tables/attic.table",
       "table SceneTable\n  Attic = 5  engine=\"attic.scene\"\ntable SpriteTable\n  Ghost = 3001\n"
       "table SceneSpriteTable\n  1  scene=Attic sprite=Ghost",
       "@/tables/attic.table:6: SceneSpriteTable row 1: scene=5: no flow leads to the scene 5", "attic.scene", "{}"},
      {"tables/story.table",
       "table SceneTable\n  Attic = 5  engine=\"attic.scene\"\ntable TaskTable\n  Meet = 601\ntable StoryTable\n"
       "  Meet  nodes=[[{customType: \"Project.Story.Point.StoryPointTaskState\", parameters: {\"taskState\": \"2\", "
       "\"scene\": \"5\"}}]]",
       "@/tables/story.table:6: StoryTable row 601: Project.Story.Point.StoryPointTaskState scene=5: no flow leads to "
       "the scene 5",
       "attic.scene", "{}"},
      {"tables/story.table",
       "table SceneTable\n  SceneCode.SHIP  engine=\"art/items/corn_cake.svg\"\ntable SpriteTable\n  Mate = 3101\n"
       "table TaskTable\n  Meet = 601\ntable StoryTable\n  Meet  nodes=[[{customType: "
       "\"Project.Story.Point.StoryPointNpcTransform\", parameters: {\"npc\": \"3101\", \"scene\": \"1001100102\"}}]]",
       "@/tables/story.table:8: StoryTable row 601: Project.Story.Point.StoryPointNpcTransform npc=3101 "
       "scene=1001100102: no sprite of the character 3101 stands in the scene 1001100102"},
      {"pier.scene",
       "{\"objects\": {\"Mouth\": {\"components\": {\n  \"DRTarnwickDo\": {\"flowTid\": \"Cave.Enter\"}}}}}",
       "@/tables/pier.table:9: DungeonTable row 1: island=2: the dungeon is entered by the flow Cave.Enter, which "
       "\"pier.scene\" runs, a scene of the island 1",
       "tables/pier.table",
       "table SceneTable\n  Pier = 5  engine=\"pier.scene\" island=[1]\n  Hole = 6  engine=\"pier.scene\"\n"
       "  Far = 7  engine=\"art/items/corn_cake.svg\" island=[2]\n"
       "table IslandTable\n  1  name=2300 scene=Pier\n  2  name=2300 scene=Far\ntable DungeonTable\n"
       "  1  name=2300 scene=Hole island=2\nproperties OfTheVisit = 803  target=Group\n  DUNGEON_PLAYER_IN_BOARD\n"
       "entity Cave = 900\n  flow Enter = 901\n"
       "    cave = STATIC_PROPERTY_FOR_INT64  INT64=1\n    F_DUNGEON_SCENE_RESET  DUNGEON_TID=cave"},
      // An island that opens only after the task that needs it: its story waits there, its character stands there.
      {"tables/isle.table",
       "table TaskTable\n  Meet = 601  next=[Dusk]\n  Dusk = 602  front=[Meet]\ntable SceneTable\n"
       "  Cove = 5  engine=\"art/items/corn_cake.svg\"\ntable IslandTable\n  1  name=2300 scene=Cove condition=Dusk "
       "sea_area=1\ntable SeaAreaTable\n  1  islands=[1]\ntable StoryTable\n  Meet  nodes=[[{customType: "
       "\"Project.Story.Point.StoryPointTaskState\", parameters: {\"taskState\": \"1\", \"scene\": \"5\"}}]]",
       "@/tables/isle.table:7: IslandTable row 1: condition=602: the island opens once the task 602 is done, which "
       "comes only after the task 601 (@/tables/isle.table:2), whose story waits for the player in the scene 5 before "
       "it is over"},
      // The same, where the scene is the island's by the scene's own list of islands.
      {"tables/isle.table",
       "table TaskTable\n  Meet = 601  next=[Dusk]\n  Dusk = 602  front=[Meet]\ntable SceneTable\n"
       "  Cove = 5  engine=\"art/items/corn_cake.svg\"\n  SceneCode.FIRST  engine=\"art/items/corn_cake.svg\" "
       "island=[1]\ntable IslandTable\n  1  name=2300 scene=Cove condition=Dusk sea_area=1\ntable SeaAreaTable\n"
       "  1  islands=[1]\ntable StoryTable\n  Meet  nodes=[[{customType: \"Project.Story.Point.StoryPointTaskState\", "
       "parameters: {\"taskState\": \"1\", \"scene\": \"1001110101\"}}]]",
       "@/tables/isle.table:8: IslandTable row 1: condition=602: the island opens once the task 602 is done, which "
       "comes only after the task 601 (@/tables/isle.table:2), whose story waits for the player in the scene "
       "1001110101 before it is over"},
      {"tables/isle.table",
       "table TaskTable\n  Meet = 601  next=[Dusk]\n  Dusk = 602  front=[Meet]\ntable SceneTable\n"
       "  Cove = 5  engine=\"art/items/corn_cake.svg\"\ntable IslandTable\n  1  name=2300 scene=Cove condition=Dusk "
       "sea_area=1\ntable SeaAreaTable\n  1  islands=[1]\ntable SpriteTable\n  Cook = 3028  connect_task=[Meet]\n"
       "table SceneSpriteTable\n  1  scene=Cove sprite=Cook\ntable TaskConnectedSpriteTable\n"
       "  Meet  sprite_delivery=Cook\ntable NpcSpriteTable\n  Cook  task_delivery=[Meet]",
       "@/tables/isle.table:7: IslandTable row 1: condition=602: the island opens once the task 602 is done, which "
       "comes only after the task 601 (@/tables/isle.table:2), whose character 3028 (sprite_delivery, "
       "@/tables/isle.table:15) stands only there: the task could never be handed in"},
      // A scene's file and its sprites' rows that disagree: another sprite at the row's uid, none there, one of no
      // row, another item at a pickup point.
      {"tables/boat.table",
       "table SceneTable\n  SceneCode.SHIP  engine=\"boat.scene\"\ntable SpriteTable\n  Mate = 3101\n  Cook = 3102\n"
       "table SceneSpriteTable\n  1  scene=SceneCode.SHIP sprite=Mate uid=2",
       "@/tables/boat.table:7: SceneSpriteTable row 1: sprite=3101: the scene 1001100102 shows the sprite 3102 at uid "
       "2 "
       "(@/boat.scene:2, SpriteNpc), and the server would take it for 3101",
       "boat.scene",
       "{\"objects\": {\"Cook\": {\"components\": {\n  \"SpriteNpc\": {\"spriteId\": 3102, \"uidInScene\": 2}}}}}"},
      // The same, the scene naming its sprite.
      {"tables/boat.table",
       "table SceneTable\n  SceneCode.SHIP  engine=\"boat.scene\"\ntable SpriteTable\n  Mate = 3101\n  Cook = 3102\n"
       "table SceneSpriteTable\n  1  scene=SceneCode.SHIP sprite=Mate uid=2",
       "@/tables/boat.table:7: SceneSpriteTable row 1: sprite=3101: the scene 1001100102 shows the sprite 3102 at uid "
       "2",
       "boat.scene",
       "{\"objects\": {\"Cook\": {\"components\": {\n  \"SpriteNpc\": {\"spriteId\": \"Cook\", \"uidInScene\": 2}}}}}"},
      {"tables/boat.table",
       "table SceneTable\n  SceneCode.SHIP  engine=\"boat.scene\"\ntable SpriteTable\n  Mate = 3101\n"
       "table SceneSpriteTable\n  1  scene=SceneCode.SHIP sprite=Mate uid=2",
       "@/tables/boat.table:6: SceneSpriteTable row 1: uid=2: the file of the scene 1001100102, \"boat.scene\", places "
       "no sprite of uidInScene 2",
       "boat.scene", "{\"objects\": {}}"},
      {"boat.scene",
       "{\"objects\": {\"Cook\": {\"components\": {\n  \"SpriteNpc\": {\"spriteId\": 3102, \"uidInScene\": 3}}}}}",
       "@/boat.scene:2: SpriteNpc uidInScene=3: no SceneSpriteTable row puts a sprite of uid 3 in the scene 1001100102",
       "tables/boat.table",
       "table SceneTable\n  SceneCode.SHIP  engine=\"boat.scene\"\ntable SpriteTable\n  Cook = 3102"},
      {"tables/boat.table",
       "table SceneTable\n  SceneCode.SHIP  engine=\"boat.scene\"\ntable SpriteTable\n  Palm = 3103\n"
       "table ResourceTable\n  Jam = 8  name=2300 icon=\"art/items/corn_cake\"\n"
       "table SceneSpriteTable\n  1  scene=SceneCode.SHIP sprite=Palm uid=4 resource=Cake",
       "@/tables/boat.table:8: SceneSpriteTable row 1: resource=7: the pickup point of uid 4 shows the item 8 "
       "(@/boat.scene:2), and the server would pay 7",
       "boat.scene",
       "{\"objects\": {\"Palm\": {\"components\": {\n  \"SpriteResource\": {\"spriteId\": 3103, \"uidInScene\": 4, "
       "\"resourceTid\": 8}}}}}"},
      // A ship part docked at a connector of a module, which the main ship's display does not hold.
      {"tables/ship.table",
       "table ShipInfoTable\n  Sloop = 1  type=[ShipTypeCode.MAIN]\n  Raft = 3\ntable ShipMainInfoTable\n"
       "  Sloop  level=1\ntable ShipModuleInfoTable\n  Raft  level=1\ntable ShipConnectorInfoTable\n"
       "  RaftStern = 31  ship=Raft\nproperties OnShipPart = 5\n  F_MAIN_SHIP_CONNECTOR_TID\nentity ShipPart = 500\n"
       "  flow Fit = 502\n    HANDLE_VALUE_INT64_SETTING  VALUE=RaftStern on=F_MAIN_SHIP_CONNECTOR_TID",
       "@/tables/ship.table:13: flow ShipPart.Fit: a step docks a ship part at the connector 31 "
       "(F_MAIN_SHIP_CONNECTOR_TID), which belongs to the ship 3 (@/tables/ship.table:9)"},
      // A bag that would shrink as it grows; a default outside the bounds that its table declares.
      {"tables/bag.table", "table BagCapacityTable\n  1  capacity=40 next=2\n  2  capacity=30 next=0",
       "@/tables/bag.table:2: BagCapacityTable row 1: next=2: the step 2 (@/tables/bag.table:3) holds 30, and this one "
       "40"},
      {"tables/sound.table", "table SoundSettingTable\n  1  default_volume=1.5 max_volume=1 min_volume=0",
       "@/tables/sound.table:2: SoundSettingTable row 1: max_volume: 1 is below default_volume=1.5, which it bounds "
       "from above"},
      {"tables/sound.table", "table SoundSettingTable\n  1  default_volume=0.1 max_volume=1 min_volume=0.2",
       "@/tables/sound.table:2: SoundSettingTable row 1: default_volume: 0.1 is below min_volume=0.2, which bounds it "
       "from below"},
      // A text that its widgets cannot show: empty, or longer than they hold.
      {"texts/en.txt", "2300=\n2399=Pie\n",
       "@/texts/en.txt:1: the text 2300 is empty, and name=2300 (@/cake.table:2) shows it"},
      {"texts/en.txt", longName.c_str(),
       "@/texts/en.txt:2: the text 2399 has 20000 characters, and name=2399 (@/tables/isles.table:2) shows at most 48",
       "tables/isles.table", "table IslandTable\n  1  name=2399"},
      {"texts/en.txt", longName.c_str(),
       "@/texts/en.txt:2: the text 2399 has 20000 characters, and name=2399 (@/tables/errand.table:2) shows at most 48",
       "tables/errand.table", "table TaskTable\n  1  name=2399"},
      // Placeholders: closed, and no more than the text's user fills.
      {"texts/en.txt", "2300=Corn cake\n2399=Pie for {0\n", "@/texts/en.txt:2: the text 2399: {0 has no closing }"},
      {"texts/en.txt", "2300=Corn cake\n2399={0} of {1}\n",
       "@/texts/en.txt:2: the text 2399 fills placeholders up to {1}, but @/ui/sign.template:2: DPLocalizeText gives "
       "it "
       "1 in dataProviders",
       "ui/sign.template",
       "{\"components\": {\"DPDefaultForInt64\": {\"value\": 1},\n  \"DPLocalizeText\": {\"localizeTextId\": 2399, "
       "\"dataProviders\": [\":DPDefaultForInt64\"]}}}"},
      {"texts/en.txt", "2300=Corn cake\n2399={0}, or\n",
       "@/texts/en.txt:2: the text 2399 fills placeholders up to {0}, but @/ui/sign.template:2: "
       "DPResourceObtainMethodText gives it 0 in dataProviders",
       "ui/sign.template", "{\"components\": {\n  \"DPResourceObtainMethodText\": {\"separateTextId\": 2399}}}"},
      // The languages give the same texts in the same order.
      {"texts/zh.txt", "2399=馅饼\n2300=玉米饼\n",
       "@/texts/zh.txt:1: the text 2399 stands where @/texts/en.txt:1 has 2300"},
      {"texts/zh.txt", "2300=玉米饼\n", "@/texts/zh.txt: the text 2399 of @/texts/en.txt:2 is missing at the end"},
      {"texts/zh.txt", "2300=玉米饼\n2399=馅饼\n2301=饼\n", "@/texts/zh.txt:3: the text 2301 is not in @/texts/en.txt"},
      // Talks that never close, or that the player cannot talk through: an answer that leads to itself, a last line
      // that leads back to the first, an answer that leads to the other answer, a hand-in that waits for the "No",
      // and a "Yes" that would end the errand as it starts it.
      {"tables/talk.table", talkSelf.c_str(),
       "@/tables/talk.table:11: the talk 7842 leads on (next) to 7842, round in a circle: 7842 > 7842",
       "tables/pearl.table", pearl.c_str()},
      {"tables/talk.table", talkRound.c_str(),
       "@/tables/talk.table:14: the talk 7845 leads on (next) to 7841, round in a circle: 7841 > 7843 > 7845 > 7841",
       "tables/pearl.table", pearl.c_str()},
      {"tables/talk.table", talkToAnswer.c_str(),
       "@/tables/talk.table:11: the answer 7842 leads on to 7843, which is an answer too", "tables/pearl.table",
       pearl.c_str()},
      {"tables/talk.table", talkHandIn.c_str(),
       "@/tables/talk.table:15: talks=7843: the talk 7851 ends the task 711, and waits for the talk 7843, which is "
       "not said on the way of 7842, that starts the task",
       "tables/pearl.table", pearl.c_str()},
      {"tables/talk.table", talkAtOnce.c_str(),
       "@/tables/talk.table:16: the talk 7842 both starts (start_task) and ends (task) the task 711, whose input must "
       "be handed in first",
       "tables/pearl.table", pearl.c_str()},
      // A line of another character, an answer with two replies, a first talk that nothing opens, one that waits for
      // the task that it starts, a task's talk that opens midway, a hand-in that hides the offer, and a hand-in of a
      // task that nothing starts.
      {"tables/talk.table", talkOtherSpeaker.c_str(),
       "@/tables/talk.table:14: sprite=3025: the talk 7845 is a line of the talk that 7841 opens, which 3027 speaks",
       "tables/pearl.table", pearl.c_str()},
      {"tables/talk.table", talkTwoReplies.c_str(),
       "@/tables/talk.table:11: next=[7844, 7845]: the answer 7842 leads on to more than one talk",
       "tables/pearl.table", pearl.c_str()},
      {"tables/talk.table", talkNoMode.c_str(),
       "@/tables/talk.table:15: the talk 7851 opens a talk (it has no front), and a character speaks it with no mode",
       "tables/pearl.table", pearl.c_str()},
      {"tables/talk.table", talkWaitsForItsTask.c_str(),
       "@/tables/talk.table:15: condition=711: the talk 7851 is offered once the task 711 is over, and only the talk "
       "7852, which it leads to, starts that task",
       "tables/pearl.table", pearl.c_str()},
      {"tables/talk.table", talkOpensMidway.c_str(),
       "@/tables/talk.table:16: start_talk=7844: the task opens its talk at 7844, which follows another",
       "tables/pearl.table", pearl.c_str()},
      {"tables/talk.table", talkHandInAtOnce.c_str(),
       "@/tables/talk.table:15: the talk 7851 ends the task 711 and waits for nothing, so it is offered from the start",
       "tables/pearl.table", pearl.c_str()},
      {"tables/talk.table", talkUnstarted.c_str(),
       "@/tables/talk.table:20: task=712: the talk 7844 ends the task 712, which starts by hand, and nothing starts it",
       "tables/pearl.table", pearl.c_str()},
      // A "Yes" that leads to the reply of the "No", a start talk that a later one always hides, and an errand whose
      // giver does not list it.
      {"tables/talk.table", talkOtherFront.c_str(),
       "@/tables/talk.table:11: next=7845: the talk 7842 leads on to 7845, whose front=[7843] does not name it",
       "tables/pearl.table", pearl.c_str()},
      {"tables/talk.table", talkWrongState.c_str(),
       "@/tables/talk.table:19: start_talk=7841: the task opens the talk 7841 while the task is not ready, and it "
       "would "
       "end the task",
       "tables/pearl.table", pearl.c_str()},
      {"tables/talk.table", talkHidden.c_str(),
       "@/tables/talk.table:15: the talk 7851 is offered whenever the talk 7841 of the same character is",
       "tables/pearl.table", pearl.c_str()},
      {"tables/talk.table", talkErrandGiver.c_str(),
       "@/tables/talk.table:16: sprite_client=3027: the character 3027 gives the task, and its NpcSpriteTable row's "
       "task_client does not list it",
       "tables/pearl.table", pearl.c_str()},
      // What no player can come by: an errand for a pearl that nothing gives, a recipe that eats what it makes, two
      // that eat each other; a goal that is reached at once, a pool that draws nothing, an item without its texts.
      {"tables/errand.table",
       "table ResourcePackageTable\n  OnePearl = 2  resource=[Pearl] count=[1]\ntable TaskTable\n"
       "  Errand = 1  input=OnePearl",
       "@/tables/errand.table:4: input=2: the task asks for the item 9 (@/tables/pearl.table:8), which nothing that a "
       "player can reach gives",
       "tables/pearl.table", pearl.c_str()},
      {"tables/kitchen.table",
       "table ResourcePackageTable\n  Pearl  resource=[Pearl] count=[1]\n"
       "table TwResourceComposeStaticTable\n  Pearl  target=Pearl input=[Pearl]",
       "@/tables/kitchen.table:4: input=[9]: no package of it can be had: it takes the item 9 "
       "(@/tables/pearl.table:8), which nothing that a player can reach gives",
       "tables/pearl.table", pearl.c_str()},
      {"tables/kitchen.table",
       "table ResourcePackageTable\n  Pearl  resource=[Shell] count=[1]\n  Shell  "
       "resource=[Pearl] count=[1]\ntable TwResourceComposeStaticTable\n  Pearl  target=Pearl input=[Pearl]\n"
       "  Shell  target=Shell input=[Shell]",
       "@/tables/kitchen.table:5: input=[9]: no package of it can be had: it takes the item 10", "tables/pearl.table",
       shells.c_str()},
      {"tables/kitchen.table", "table CounterTable\n  1\ntable TaskTable\n  7001  counter=[1] counter_value=[0]",
       "@/tables/kitchen.table:4: counter_value=[0]: a goal of 0 or less is reached before anything is counted"},
      {"tables/bar.table",
       "table ResourcePackageTable\n  OnePearl = 2  resource=[Pearl] count=[1]\n"
       "table SeedPacketTable\n  1  level=[1] input=[OnePearl] count=[1] weight0=[1] weight1=[0] weight2=[0] "
       "weight3=[0] weight4=[0] weight5=[0]",
       "@/tables/bar.table:4: input=2: the row asks the player to pay the item 9", "tables/pearl.table", pearl.c_str()},
      {"tables/crops.table",
       "table ResourcePackageTable\n  OnePearl = 2  resource=[Pearl] count=[1]\ntable FightSpriteTable\n  5  "
       "package=[OnePearl]\ntable SeedInfoTable\n  Cake  plant_sprite=5 plant_tid=Cake grow_speed=1",
       "@/tables/crops.table:6: plant_tid=7: the crop is the item 7, which the plot shows, and its harvest",
       "tables/pearl.table", pearl.c_str()},
      {"tables/crops.table", "table FightSpriteTable\n  5\ntable SeedInfoTable\n  Cake  plant_sprite=5 grow_speed=1",
       "@/tables/crops.table:4: plant_sprite=5: a harvest gives the packages of the plant's fight sprite, and its "
       "package holds no item"},
      {"tables/fish.table", "table FishTable\n  Cake\ntable FishPoolTable\n  1  fish=[Cake] weight=[0]",
       "@/tables/fish.table:4: weight=[0]: every entry of the pool is drawn with a weight of 0"},
      {"tables/pearl.table", pearlWithoutDesc.c_str(), "@/tables/pearl.table:8: the item 9 has no desc"},
      // Numbers outside the range that their column's schema gives, with its comment for the reason: a least, a
      // fraction above 0, both bounds, an entry of a list.
      {"tables/bubbles.table",
       "table BubbleTypeTable\n  1  min_speed=1 max_speed=2\ntable BubbleGameConfigTable\n  1  game_time=0 "
       "generate_speed=500 bubble_direction=[1] bubble_type=[1] weight=[1]",
       "@/tables/bubbles.table:4: BubbleGameConfigTable row 1: game_time=0: it is at least 1 (seconds)"},
      {"tables/balls.table", "table ToolBallInfoTable\n  1  effect_range_coefficient=0",
       "@/tables/balls.table:2: ToolBallInfoTable row 1: effect_range_coefficient=0: it is above 0 (scales the "
       "effect's collider and animation)"},
      {"tables/sound.table", "table SoundSettingTable\n  1  min_volume=0 max_volume=80",
       "@/tables/sound.table:2: SoundSettingTable row 1: max_volume=80: it is above 0 and at most 1 (of 1, the "
       "loudest)"},
      {"tables/hive.table",
       "table InsectWorkEfficiencyRangeTable\n  1  work_place=[AutomationWorkPlaceCode.FIELD] min=[0] max=[2]",
       "@/tables/hive.table:2: InsectWorkEfficiencyRangeTable row 1: min: entry 1 is 0: it is above 0 (work points a "
       "second at each workplace)"},
      {"tables/cave.table", "table DungeonTable\n  1  cd=-600",
       "@/tables/cave.table:2: DungeonTable row 1: cd=-600: it is never below 0 (seconds from the end of a run until "
       "the next may start)"},
      // A time in milliseconds that is not a second; a text that is never empty; a round that no tap brings nearer
      // a star.
      {"tables/fight.table", "table FightSpriteTable\n  5  min_flush_time=600 max_flush_time=600",
       "@/tables/fight.table:2: FightSpriteTable row 5: min_flush_time=600: it is in milliseconds, so that is not a "
       "second"},
      {"tables/gifts.table", "table GiftCodeTable\n  1  code=\"\"",
       "@/tables/gifts.table:2: GiftCodeTable row 1: code: it is empty"},
      {"tables/bubbles.table",
       "table BubbleTypeTable\n  1  min_speed=1 max_speed=2 score=0\n  2  min_speed=1 max_speed=2 score=5\n"
       "table BubbleGameConfigTable\n  1  game_time=8 generate_speed=500 great_score=3 good_score=2 ok_score=1 "
       "bubble_direction=[1] bubble_type=[1, 2] "
       "weight=[1, 0]",
       "@/tables/bubbles.table:5: BubbleGameConfigTable row 1: bubble_type=[1, 2]: none of the bubbles that the round "
       "draws scores above 0"},
      // Draws that could draw nothing: weights that are all 0, in a list or over a table's rows, and an empty list.
      {"tables/bubbles.table",
       "table BubbleTypeTable\n  1  min_speed=1 max_speed=2\ntable BubbleGameConfigTable\n  1  game_time=8 "
       "generate_speed=500 great_score=3 good_score=2 ok_score=1 bubble_direction=[1] bubble_type=[1] weight=[0]",
       "@/tables/bubbles.table:4: BubbleGameConfigTable row 1: weight=[0]: every entry of bubble_type is drawn with a "
       "weight of 0"},
      {"tables/events.table", "table PlantingEventTable\n  1  lifecycle=[1, 2] lifecycle_weight=[0, 0]",
       "@/tables/events.table:2: PlantingEventTable row 1: lifecycle_weight=[0, 0]: every entry of lifecycle is drawn "
       "with a weight of 0"},
      {"tables/express.table", "table ExpressOrderTable\n  1  weight=0",
       "@/tables/express.table:2: ExpressOrderTable row 1: weight: every row of ExpressOrderTable is drawn with a "
       "weight of 0"},
      {"tables/bubbles.table", "table BubbleGameConfigTable\n  1  game_time=8 generate_speed=500 bubble_direction=[]",
       "@/tables/bubbles.table:2: BubbleGameConfigTable row 1: bubble_direction: it is empty"},
      // Values that the rules rank, out of order; a chance past ten thousand; a buff that lowers past nothing.
      {"tables/fish.table",
       "table FishTable\n  1  normal_weight_min=80 normal_weight_max=120 biggest_probability=100 biggest_weight=50",
       "@/tables/fish.table:2: FishTable row 1: biggest_weight=50 is below normal_weight_max=120"},
      {"tables/fish.table",
       "table FishTable\n  1  normal_weight_min=80 normal_weight_max=120 biggest_probability=50_000 "
       "biggest_weight=200",
       "@/tables/fish.table:2: FishTable row 1: biggest_probability=50000: it is from 0 to 10000 (chance in ten "
       "thousand"},
      {"tables/pen.table", "table TwBuffTable\n  1  style=BuffStyleCode.PER_HUNDRED value=-150 life=10",
       "@/tables/pen.table:2: TwBuffTable row 1: value=-150: the buff counts in hundredths"},
      // A sprite that is down from the start, a player that cannot move, a farm of no plots, a tool used up.
      {"tables/fight.table", "table FightAttributeTable\n  1  attributes=[HP] values=[0]",
       "@/tables/fight.table:2: FightAttributeTable row 1: values: HP=0"},
      {"tables/fight.table",
       "table SpriteTable\n  3  type=SpriteTypeCode.PLAYER\ntable FightAttributeTable\n  1  attributes=[HP, VELOCITY] "
       "values=[5, 0]\ntable FightSpriteTable\n  3  attribute=1",
       "@/tables/fight.table:4: FightAttributeTable row 1: values: VELOCITY=0: the player 3"},
      {"tables/ents.table",
       "entity Plot = 901\n  flow Create = 902\n    UPGRADE\nentity Farm = 900\n  variant  childFlowIds=[Plot.Create] "
       "childCounts=[0]",
       "@/tables/ents.table:4: EntityTable row 900: childCounts: a count of 0 makes no child"},
      {"tables/items.table",
       "table ResourcePropertyTable\n  ResourcePropertyCode.DURABILITY\ntable ResourceTypeTable\n"
       "  1  properties=[ResourcePropertyCode.DURABILITY] values=[0] max_values=[30]",
       "@/tables/items.table:4: ResourceTypeTable row 1: values: entry 1 is 0, and its most is 30"},
      // An entry of a package that gives nothing, or that no container keeps beside one that is kept.
      {"tables/kitchen.table", "table ResourcePackageTable\n  1  resource=[Pearl, Pearl] count=[1, 0]",
       "@/tables/kitchen.table:2: ResourcePackageTable row 1: count: entry 2 is 0: it is at least 1 (one for each "
       "resource; an entry of 0 would give or take nothing",
       "tables/pearl.table", pearl.c_str()},
      {"tables/errand.table", "table ResourcePackageTable\n  2  resource=[Pearl, Cake] count=[1, 1]",
       "@/tables/errand.table:2: ResourcePackageTable row 2: resource: entry 2, 7 (@/cake.table:2), has no db_type",
       "tables/pearl.table", pearl.c_str()},
      // Rows that another row's kind or its entity cannot serve.
      {"tables/melon.table", melonSeeds.c_str(),
       "@/tables/melon.table:8: ResourceTable row 9: the item is a seed, which the package 3"},
      {"tables/fish.table",
       "table FishTable\n  1  normal_weight_min=1 normal_weight_max=2\ntable FishPoolTable\n  1  fish=[1] weight=[1]",
       "@/tables/fish.table:4: FishPoolTable row 1: fish: 1 has no QTEConfigTable row"},
      {"tables/fish.table", "table IslandFishPoolTable\n  7  fish_pool=[] weight=[]",
       "@/tables/fish.table:2: IslandFishPoolTable row 7: the row's tid is the island whose waters it fills"},
      {"tables/wardrobe.table", "table SkinStoreTable\n  7  skin=\"straw_hed\" skin_part=SkinPartCode.HEAD",
       "@/tables/wardrobe.table:2: SkinStoreTable row 7: skin=\"straw_hed\": no skeleton of the content has a skin "
       "of that name",
       "isle/sailor.skeleton", "{\"skins\": {\"straw_head\": {}}}"},
      {"tables/wardrobe.table",
       "table ResourceTable\n  Hat = 9  type=[ResourceTypeCode.SKELETON_SKIN_HEAD]\ntable SkinStoreTable\n"
       "  Hat  skin_part=SkinPartCode.BODY",
       "@/tables/wardrobe.table:4: SkinStoreTable row 9: skin_part=10002: the item 9"},
      {"tables/market.table",
       "table ResourcePackageTable\n  2  resource=[Pearl] count=[2]\n"
       "table TwResourceConversionTable\n  1  input=[1] output=2 entities=[Farm]\nentity Farm = 910\n"
       "  flow Calc = 911\n    NOW_TIME",
       "@/tables/market.table:4: TwResourceConversionTable row 1: entities=910: no flow of the entity 910",
       "tables/stall.table", stall.c_str()},
      {"tables/field.table",
       "entity Field = 900\n  flow Create = 901\n    UPGRADE\nentity Pen = 910\n  flow Calc = 911\n    NOW_TIME\n"
       "table AutomationTaskFlowTable\n  1  entity=[Field] flow=[Pen.Calc]",
       "@/tables/field.table:8: AutomationTaskFlowTable row 1: flow: entry 1, 911, is a flow of the entity 910"},
      {"tables/pen.table",
       "table FeedTypeTable\n  1\n  2\ntable FeedInfoTable\n  Cake  type=2 add_satiety=5\n"
       "table CultivatePrimaryAnimalInfoTable\n  1  eat_feed_type=[1] incubate_value=1 output_value=1 life_min=1 "
       "life_max=1 dirty_output_cost_satiety=1 satiety_value_max=1",
       "@/tables/pen.table:7: CultivatePrimaryAnimalInfoTable row 1: eat_feed_type=[1]: no FeedInfoTable row"},
      // A character with an errand that stands nowhere, a scene file of two rows, a chapter of no task, one name
      // for two islands.
      {"tables/cast.table", "table TaskTable\n  1\ntable SpriteTable\n  3  type=SpriteTypeCode.NPC connect_task=[1]",
       "@/tables/cast.table:4: SpriteTable row 3: connect_task=[1]: the character gives an errand, and no "
       "SceneSpriteTable row puts it in a scene"},
      {"tables/world.table", "table SceneTable\n  5  engine=\"island.scene\"\n  6  engine=\"island.scene\"",
       "@/tables/world.table:3: SceneTable row 6: engine=\"island.scene\": the scene 5 (@/tables/world.table:2)",
       "island.scene", "{\"objects\": {}}"},
      {"tables/story.table", "table ChapterInfoTable\n  1  task_list=[]",
       "@/tables/story.table:2: ChapterInfoTable row 1: task_list: it is empty"},
      {"tables/isles.table", "table IslandTable\n  1  name=2300\n  2  name=2300",
       "@/tables/isles.table:3: IslandTable row 2: name=2300: the row 1 (@/tables/isles.table:2) shows that name "
       "already"},
      // A shop that buys back for more than it sells for; a language that fills other placeholders than the first.
      {"cake.table", stallTrades.c_str(),
       "@/cake.table:25: TwResourceConversionTable row 2: it gives 6 of 11 for 1 of 9, and the offer 1 "
       "(@/cake.table:24) gives 1 of 9 for 5 of 11"},
      {"texts/zh.txt", "2300=玉米饼\n2399=馅饼 {0}\n",
       "@/texts/zh.txt:2: the text 2399: it fills {0}, which the first language's does not"},
      // A number that a row leaves out reads as 0, which its range may leave out; a step's static value held to its
      // slot's range, though an entity's static gives it; a hatch that costs the egg that its hen lays.
      {"tables/bubbles.table", "table BubbleTypeTable\n  1  max_speed=2",
       "@/tables/bubbles.table:2: BubbleTypeTable row 1: min_speed: the row leaves it out, and the game reads 0 "
       "there; it is at least 1 (in 100 interface units a second)"},
      {"tables/pen.table",
       "properties OnPen = 807\n  CULTIVATE_SLOT_ANIMAL_MAP\nentity Pen = 700\n  static Slots = 0\n"
       "  flow Create = 701\n    UPGRADE\n  flow Hatch = 702\n    F_CULTIVATE_PRIMARY_ADD_ANIMAL  SLOT_COUNT_MAX=Slots",
       "@/tables/pen.table:7: flow Pen.Hatch: a step F_CULTIVATE_PRIMARY_ADD_ANIMAL gives SLOT_COUNT_MAX=0, and it "
       "is at least 1"},
      {"tables/pen.table", hatch.c_str(),
       "@/tables/pen.table:18: flow Pen.Hatch: a step takes the package 2 (@/tables/pen.table:10), of the item 9 "
       "(@/tables/pen.table:8), which nothing that a player can reach gives"},
      // An offer that gives back only what it takes, though by another package; a line of a talk that says nothing;
      // a new player's bag of a step that there is not.
      {"cake.table", stallGivesBack.c_str(),
       "TwResourceConversionTable row 1: it gives 5 of 11 for 5 of 11: it gives back no more than it takes"},
      {"tables/keeper.table", talkSaysNothing.c_str(),
       "@/tables/keeper.table:14: NpcTalkTable row 7845: content=0: it is at least 1 (text id of what the line says)",
       "tables/pearl.table", pearl.c_str()},
      {"tables/bag.table",
       "properties Bag = 2  target=Group\n  G_CAPACITY_FOR_BAG\nentity Farm = 100\n  flow Create = 101\n"
       "    UPGRADE\n    HANDLE_VALUE_INT64_SETTING  VALUE=999 on=G_CAPACITY_FOR_BAG",
       "@/tables/bag.table:4: flow Farm.Create: a step sets 318835776 (G_CAPACITY_FOR_BAG) to 999, and "
       "BagCapacityTable has no row 999: it is the step of the player's bag"},
      // A task on a counter of a type that is counted for each plot; a task that nothing offers;
      // an icon that is no picture; a voyage's speed read from a kind with no ship; a seed that needs more water than
      // its plot holds.
      {"tables/count.table",
       "table CounterTypeTable  dynamic\n  PLANTATION_SEED_LEVEL_UNDER\ntable CounterTable\n"
       "  1  type=PLANTATION_SEED_LEVEL_UNDER\ntable TaskTable\n  2  counter=[1] counter_value=[3]",
       "@/tables/count.table:6: TaskTable row 2: counter=1: the counter (@/tables/count.table:4) is of the type "
       "1010005, which is dynamic (@/tables/count.table:2)"},
      {"tables/tasks.table",
       "table TaskTypeTable\n  MAIN  start_type=TaskStartTypeCode.MANUAL\ntable TaskTable\n  1  type=TaskTypeCode.MAIN",
       "@/tables/tasks.table:4: TaskTable row 1: its type 11001 (@/tables/tasks.table:2) is started by hand"},
      {"tables/tasks.table", manualBesidePearl.c_str(),
       "@/tables/tasks.table:14: TaskTable row 9: its type 11001 (@/tables/tasks.table:12) is started by hand"},
      {"cake.table", "table ResourceTable\n  Cake = 7  name=2300 icon=\"land\"\n",
       "@/cake.table:2: icon: \"land\" is no picture (no .svg or .png of that name)", "land.timeline",
       "{\"tracks\": []}"},
      {"tables/sail.table",
       "entity Crew = 2500\n  flow Create = 2501\n    UPGRADE\n  flow Sail = 2502\n"
       "    speed = F_BASE_GET_DRIVE_SPEED  SHIP_ENTITY_TID=Crew",
       "@/tables/sail.table:4: flow Crew.Sail: a step F_BASE_GET_DRIVE_SPEED reads the ship of the entities of kind "
       "2500 (SHIP_ENTITY_TID), and no flow of that kind sets F_SHIP_TID to a ShipMainInfoTable row"},
      {"tables/plot.table", thirstySeed.c_str(),
       "@/tables/plot.table:23: SeedWaterInfoTable row 9: water_need=10: the seed is sown on 200, whose flow "
       "Plot.Water waters a plot to at most MAX_WATER=5"},
      // A text that quotes itself, or one that quotes it back: the game would show the quote as it stands.
      {"texts/en.txt", "2300=Corn cake\n2399=Pie |pl2399|\n",
       "@/texts/en.txt:2: the text 2399 quotes |pl2399|, which comes round to it: 2399 > 2399"},
      {"texts/en.txt", "2300=Corn |pl2399|\n2399=Pie |pl2300|\n",
       "@/texts/en.txt:2: the text 2399 quotes |pl2300|, which comes round to it: 2300 > 2399 > 2300"},
  };
  for (const auto& [file, text, message, otherFile, otherText] : mistakes) {
    TempFolder folder;
    const Path content = folder / "content";
    folder.Write("content/prices.table", "const Cheap = 3\n");
    folder.Write("content/cake.table", "table ResourceTable\n  Cake = 7  name=2300 icon=\"art/items/corn_cake\"\n");
    folder.Write("content/texts/en.txt", "2300=Corn cake\n2399=Pie\n");
    folder.Write("content/texts/zh.txt", "2300=玉米饼\n2399=馅饼\n");
    folder.Write("content/art/items/corn_cake.svg",
                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"/>");
    if (std::string_view(file) == "shop.scene") {
      folder.Write("content/ui/count.template", "{\"components\": {\n  \"DPDefaultForInt64\": {\"value\": [1]}}}");
    }
    if (otherFile) folder.Write(Format("content/{0}", otherFile), otherText);
    folder.Write(Format("content/{0}", file), text);
    ChildProcess packer("island-pack", {content, folder / "package"});
    EXPECT_EQ(packer.Wait(), 1) << file;
    std::string expected = message;
    for (size_t at = 0; (at = expected.find('@', at)) != std::string::npos; at += content.string().size()) {
      expected.replace(at, 1, content.string());
    }
    EXPECT_THAT(packer.Output(), HasSubstr(expected)) << packer.Output();
  }
}

// A scene is read once it is packed: a mistake in one must still leave the last good package as it was.
TEST_F(PackerTest, AMistakeInASceneLeavesTheLastPackageAlone) {
  folder.Write("content/farm.scene", R"({"objects": {"Hud": {"components": {"UIText": {"fontSize": 20}}}}})");
  ASSERT_EQ(ChildProcess("island-pack", {content, package}).Wait(), 0);
  const std::string scene = ReadFile(package / "farm.scene"), versions = ReadFile(package / "versions.json");
  folder.Write("content/farm.scene", R"({"objects": {"Hud": {"components": {"UIText": {"fontSize": "big"}}}}})");
  folder.Write("content/prices.table", "const Cheap = 4\n");

  ChildProcess packer("island-pack", {content, package});
  EXPECT_EQ(packer.Wait(), 1);
  EXPECT_THAT(packer.Output(), HasSubstr("farm.scene:1: Hud (UIText): field fontSize"));
  EXPECT_EQ(ReadFile(package / "farm.scene"), scene);
  EXPECT_EQ(ReadFile(package / "versions.json"), versions);
  TableLoad::InstallAll(package / "Table.bytes");
  EXPECT_EQ(ResourceTable::Get(7)->price, 3);
  // Nor does it leave what it made beside the package.
  std::vector<std::string> beside;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Root())) {
    beside.push_back(entry.path().filename().string());
  }
  EXPECT_THAT(beside, testing::UnorderedElementsAre("content", "package"));
}

// A scene's file that cannot be read is told of as it is, by the reading of the scenes: the rows of the sprites that
// stand in the scene are not held to it as to a file that places none of them.
TEST_F(PackerTest, AScenesFileThatCannotBeReadIsToldOfAsItIs) {
  folder.Write("content/farm.scene", R"({"objects": )");
  folder.Write("content/texts/en.txt", "2300=Farm\n");
  folder.Write("content/farm.table",
               "table SceneTable\n  Farm = 5  engine=\"farm.scene\"\ntable IslandTable\n  1  name=2300 scene=Farm "
               "sea_area=1\ntable SeaAreaTable\n  1  islands=[1]\ntable SpriteTable\n  Hen = 3001\n"
               "table SceneSpriteTable\n  1  scene=Farm sprite=Hen uid=1\n");
  ChildProcess packer("island-pack", {content, package});
  EXPECT_EQ(packer.Wait(), 1);
  EXPECT_THAT(packer.Output(), HasSubstr("farm.scene:1: parse error")) << packer.Output();
  EXPECT_THAT(packer.Output(), testing::Not(HasSubstr("places no sprite"))) << packer.Output();
}

// A package that is a link cannot be swapped for the new one, so it is written where the link leads.
TEST_F(PackerTest, APackageThatIsALinkIsPackedWhereItLeads) {
  const Path real = folder / "builds/7";
  std::filesystem::create_directories(real);
  std::filesystem::create_directory_symlink(real, package);
  for (const int price : {3, 4}) {
    folder.Write("content/prices.table", Format("const Cheap = {0}\n", price));
    EXPECT_THAT(PackAndCheck(content, package).check.errors, testing::IsEmpty());
    ASSERT_TRUE(std::filesystem::is_symlink(package));
    TableLoad::InstallAll(real / "Table.bytes");
    EXPECT_EQ(ResourceTable::Get(7)->price, price);
  }
}

/// Keeps a folder from being renamed, even by its owner, for as long as this lives. Tests false where the file system
/// or the process's rights do not allow it.
class Immovable {
 public:
  explicit Immovable(const Path& folder) : m_Folder(open(folder.c_str(), O_RDONLY | O_DIRECTORY)) {
    m_Held = m_Folder >= 0 && Flip(true);
  }
  Immovable(const Immovable&) = delete;
  ~Immovable() {
    if (m_Held) Flip(false);
    if (m_Folder >= 0) close(m_Folder);
  }
  explicit operator bool() const { return m_Held; }

 private:
  bool Flip(bool on) {
    int flags = 0;
    if (ioctl(m_Folder, FS_IOC_GETFLAGS, &flags) != 0) return false;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    return ioctl(m_Folder, FS_IOC_SETFLAGS, &flags) == 0;
  }

  int m_Folder;
  bool m_Held = false;
};

// A file system that refuses to swap the new pack for the package, for another reason than lacking the call: the
// packer says so, and leaves the package as it was and nothing beside it.
TEST_F(PackerTest, APackageThatCannotBeReplacedIsLeftAsItWas) {
  EXPECT_THAT(PackAndCheck(content, package).check.errors, testing::IsEmpty());
  const std::string archive = ReadFile(package / "Table.bytes");
  folder.Write("content/prices.table", "const Cheap = 4\n");
  {
    const Immovable held(package);
    if (!held) GTEST_SKIP() << "this file system or process cannot keep a folder from being renamed";
    EXPECT_THAT([&] { PackAndCheck(content, package); },
                testing::ThrowsMessage<FileError>(HasSubstr(Format("in the place of {0}: ", package))));
  }
  EXPECT_EQ(ReadFile(package / "Table.bytes"), archive);
  std::vector<std::string> beside;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Root())) {
    beside.push_back(entry.path().filename().string());
  }
  EXPECT_THAT(beside, testing::UnorderedElementsAre("content", "package"));
}

TEST_F(PackerTest, TheSampleGamePacksAndLoads) {
  PackContent(Path(ISLAND_SOURCE_DIR) / "content", package);
  TableLoad::InstallAll(package / "Table.bytes");
}

}  // namespace
}  // namespace pack
