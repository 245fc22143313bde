#include "pack/packer.h"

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

namespace server {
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
  };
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
      // A text that one language lacks.
      {"tables/kitchen.table", "table ResourceTable\n  Pie = 8  name=2399",
       "@/tables/kitchen.table:2: name=2399 is no text of @/texts/zh.txt"},
      {"ui/sign.template",
       "{\"components\": {\"DPLocalizeText\": {\"localizeTextId\": 2300},\n"
       "  \"DPLocalizeText#more\": {\"localizeTextId\": 2399}}}",
       "@/ui/sign.template:2: localizeTextId=2399 is no text of @/texts/zh.txt"},
      {"ui/sign.template",
       "{\"children\": {\"Title\": {\"components\": {\n  \"UIText\": {\"text\": \"|pl2300| |pl2399|\"}}}}}",
       "@/ui/sign.template:2: |pl2399| is no text of @/texts/zh.txt"},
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
      {"art/items/corn_cake.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\">\n  <path d=\"M0 0L9 9\"/>\n  <g>",
       "@/art/items/corn_cake.svg:3: <g> of line 3 is not closed: the file is cut off"},
      {"art/items/corn_cake.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\">\n  <path d=\"M0 0L9 x9Z\"/>\n</svg>",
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
      // Values that the rules cannot mean.
      {"tables/kitchen.table", "table ResourcePackageTable\n  1  resource=[Cake] count=[-4]",
       "@/tables/kitchen.table:2: count=[-4]: an amount below 0 would be paid or taken the wrong way round"},
      {"tables/crops.table", "table SeedInfoTable\n  1  grow_speed=0",
       "@/tables/crops.table:2: grow_speed=0: the rules divide by it, so it is at least 1"},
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
  };
  for (const auto& [file, text, message] : mistakes) {
    TempFolder folder;
    const Path content = folder / "content";
    folder.Write("content/prices.table", "const Cheap = 3\n");
    folder.Write("content/cake.table", "table ResourceTable\n  Cake = 7  name=2300 icon=\"art/items/corn_cake\"\n");
    folder.Write("content/texts/en.txt", "2300=Corn cake\n2399=Pie\n");
    folder.Write("content/texts/zh.txt", "2300=玉米饼\n");
    folder.Write("content/art/items/corn_cake.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
    if (std::string_view(file) == "shop.scene") {
      folder.Write("content/ui/count.template", "{\"components\": {\n  \"DPDefaultForInt64\": {\"value\": [1]}}}");
    }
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
}  // namespace server
