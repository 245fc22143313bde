/*
 * Packs a small content folder into a package and reads the result back as the client would,
 * through the table loader and the package index. Tables are compiled together into Table.bytes,
 * while other files are copied and listed with their hashes. The fixture gives each test a fresh
 * temporary folder; the mistakes in scenes and templates are tried on the packer program itself,
 * run as a child process.
 */
#include "server/pack/packer.h"

#include "engine/assets/json.h"
#include "engine/assets/package_index.h"
#include "engine/device/device.h"
#include "project/table/resource.schema.h"
#include "project/table/table_load.h"
#include "support/base/temp_folder.h"
#include "support/common.h"
#include "support/server/child_process.h"
#include "tarnwick/table/content_names.h"

namespace server {
namespace {

class PackerTest : public testing::Test {
 protected:
  void SetUp() override {
    // Cheap is defined in another file, so the packer has to resolve names across all the tables.
    folder.Write("content/items/wood.table", "table ResourceTable\n  Wood = 7  price=Cheap\n");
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
  // A table without rows in the content is still installed, only empty.
  EXPECT_TRUE(ResourceTypeTable::Get() && ResourceTypeTable::Get().empty());

  Device::SetContentFolder(package);
  // The index is cached, so it must be dropped once the content folder has changed.
  PackageIndex::Invalidate();
  EXPECT_EQ(PackageIndex::Current()->FindPath("art/wood.png")->hash, ContentHash("pixels"));
  // A table's source is not listed as a file of its own.
  EXPECT_FALSE(PackageIndex::Current()->FindPath("prices.table"));
  EXPECT_EQ(FindNamedNumber("Wood"), 7);
  EXPECT_EQ(FindNamedNumber("ResourceCode.GOLD"), ResourceCode::GOLD);
  EXPECT_EQ(FindNamedNumber("Stone"), std::nullopt);
  // A name that is not there, such as Stone, gives no value; SODA is an error instead.
  EXPECT_THROW(FindNamedNumber("SODA"), ContentError);
}

TEST_F(PackerTest, PacksAgainAlikeAndDropsWhatIsGone) {
  PackContent(content, package);
  const std::string versions = ReadFile(package / "versions.json");
  folder.Write("content/extra.txt", "");
  PackContent(content, package, 2);
  // Packing with the number 2 also writes the tables under Binary_2, with the same bytes as the
  // main archive.
  EXPECT_EQ(ReadFile(package / "Binary_2/Table.bytes"), ReadFile(package / "Table.bytes"));
  std::filesystem::remove(content / "extra.txt");
  PackContent(content, package);
  // Once the extra file is gone the list of versions is the first one again, byte for byte, so
  // nothing in it may depend on the time or on earlier packing.
  EXPECT_EQ(ReadFile(package / "versions.json"), versions);
}

TEST_F(PackerTest, AMistakeLeavesTheLastPackageAlone) {
  PackContent(content, package);
  const std::string archive = ReadFile(package / "Table.bytes");
  // The picture is changed along with the broken table: that it stays "pixels" in the package
  // shows that the mistake is found before any file is replaced.
  folder.Write("content/art/wood.png", "other pixels");
  folder.Write("content/prices.table", "const Dear = 30\n");
  // The message points to the line that uses the lost name, not to the file that used to define
  // it.
  EXPECT_THAT([&] { PackContent(content, package); },
              testing::ThrowsMessage<ContentError>(testing::EndsWith("items/wood.table:2: unknown name Cheap")));
  EXPECT_EQ(ReadFile(package / "Table.bytes"), archive);
  EXPECT_EQ(ReadFile(package / "art/wood.png"), "pixels");
}

TEST_F(PackerTest, WritesIntoNoFolderThatIsNotItsOwn) {
  const Path letter = folder.Write("letters/first.txt", "Dear");
  // In turn: a folder with someone else's file, the content itself, a folder inside the content,
  // and the folder that holds the content.
  for (const Path& target : {folder / "letters", content, content / "out", folder.Root()}) {
    EXPECT_THROW(PackContent(content, target), FileError) << target;
  }
  EXPECT_TRUE(FileExists(letter));
}

TEST(PackerProgram, AMistakeInASceneOrTemplateStopsItAndSaysWhere) {
  struct Mistake {
    const char* file;
    const char* text;
    const char* message;
  };
  const Mistake mistakes[] = {
      {"farm.scene",
       "{\"objects\": {\"Hud\": {\"children\": {\n  \"Title\": {\"components\": {\n"
       "    \"UIText\": {\"text\": \"Farm\",\n      \"fontSize\": \"big\"}}}}}}}",
       "farm.scene:4: Hud/Title (UIText): field fontSize: expected a number, found \"big\""},
      {"ui/count.template", "// How many\n{\"components\": {\n  \"DPDefaultForInt64\": {\"value\": \"three\"}}}",
       "ui/count.template:3: count (DPDefaultForInt64): field value: there is no constant \"three\""},
      {"shop.scene", "{\"objects\": {\"Shop\": {\"template\": \"ui/count\"}}}",
       "shop.scene: Shop (DPDefaultForInt64), written in ui/count.template:2: field value"},
  };
  for (const auto& [file, text, message] : mistakes) {
    // A new folder for each mistake keeps the file of the one before from stopping the packer
    // first.
    TempFolder folder;
    folder.Write("content/prices.table", "const Cheap = 3\n");
    folder.Write(Format("content/{0}", file), text);
    // Only the shop needs a second file, the template whose list stands where a constant belongs.
    if (std::string_view(file) == "shop.scene")
      folder.Write("content/ui/count.template", "{\"components\": {\n  \"DPDefaultForInt64\": {\"value\": [1]}}}");
    ChildProcess packer("island-pack", {folder / "content", folder / "package"});
    EXPECT_EQ(packer.Wait(), 1) << file;
    EXPECT_THAT(packer.Output(), testing::HasSubstr(Format("error: {0}", message))) << packer.Output();
  }
}

// Nothing is compared here; an exception from packing or loading is what fails the test.
TEST_F(PackerTest, TheSampleGamePacksAndLoads) {
  PackContent(Path(ISLAND_SOURCE_DIR) / "content", package);
  TableLoad::InstallAll(package / "Table.bytes");
}

}  // namespace
}  // namespace server
