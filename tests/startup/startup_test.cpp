#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

#include "base/object/scope_exit.h"
#include "engine/assets/package.h"
#include "engine/device/device.h"
#include "engine/device/preferences.h"
#include "engine/frame/application.h"
#include "engine/sdk/zip_writer.h"
#include "startup/data_folder_use.h"
#include "startup/fake_runtime.h"
#include "startup/loader.h"
#include "startup/startup_files.h"
#include "support/base/in_child.h"
#include "support/startup/startup_fixture.h"

// Set, this program's locks fail as on a file system that locks nothing.
static std::atomic<bool> g_LocksNothing = false;

// Stands in for the C library's for every lock of the program.
extern "C" int flock(int descriptor, int operation) noexcept {
  if (g_LocksNothing) {
    errno = ENOLCK;
    return -1;
  }
  return static_cast<int>(syscall(SYS_flock, descriptor, operation));
}

namespace startup {
namespace {

using namespace std::string_literals;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

class BootTest : public StartupTest {
 protected:
  void KeepDeviceData() { Preferences::SetString("Startup.version", Device::ApplicationVersion()); }

  void ExpectFailedStart(std::string_view reason) {
    EXPECT_EQ(AwaitTable("a.txt"), "");
    EXPECT_TRUE(StepUntil(&Application::IsQuitting));
    EXPECT_EQ(Application::ExitCode(), 1);
    EXPECT_THAT(log.Errors(), testing::Contains(HasSubstr(reason)));
  }

  std::shared_ptr<FakeRuntime> runtime = CodeRuntime::Install<FakeRuntime>(/*hasCode=*/true);
  const Path tableCopy = GetDownloadDataPath("Binary/Table.bytes");
};

TEST_F(BootTest, ANewVersionWipesTheDeviceCopiesTheTablesAndStarts) {
  const Path position = Device::DataFolder() / "SpritePositionSaveToLocal/1";
  WriteFile(position, "old");
  WriteZip(tableCopy, {{"a.txt", "old"}});
  Preferences::SetString("Startup.version", "0.0.0");
  Preferences::SetInt("Sound", 1);

  Boot();
  EXPECT_EQ(AwaitTable("a.txt"), "built in");
  EXPECT_EQ(AwaitTable("missing.txt"), "");
  ASSERT_TRUE(StepUntil([&] { return Started(); }));

  EXPECT_FALSE(FileExists(position) || Preferences::Has("Sound"));
  EXPECT_EQ(Preferences::GetString("Startup.version"), Device::ApplicationVersion());
  EXPECT_TRUE(log.Contains("InitializeOnLoadSubsystemRegistration: False"));
  EXPECT_EQ(runtime->entryCalls, 1);
  EXPECT_FALSE(Startup::SupperHotUpdate() || AssetPackage::IsOffline() || Application::IsQuitting());
  EXPECT_THAT(log.Errors(), IsEmpty());
  // On disk before the process ends, or a kill would have the next start wipe again.
  const Path saved = Device::DataFolder() / "preferences.json";
  EXPECT_TRUE(StepUntil(
      [&] { return ReadFileIfExists(saved).value_or("").find(Device::ApplicationVersion()) != std::string::npos; }));
}

TEST_F(BootTest, ANewVersionWipesNothingThatAnotherCopyOnTheFolderIsWriting) {
  // Another copy of the game started on the folder meanwhile, and is downloading.
  DataFolderUse other(Device::DataFolder());
  other.Share();
  const Path part = GetDownloadDataPath("Binary/Table.bytes.part-1-1");
  WriteFile(part, "half");
  Preferences::SetString("Startup.version", "0.0.0");

  Boot();
  EXPECT_EQ(AwaitTable("a.txt"), "built in");
  EXPECT_TRUE(FileExists(part));
  EXPECT_EQ(Preferences::GetString("Startup.version"), "0.0.0");
  EXPECT_TRUE(log.Contains("Another copy of the game is using"));
}

// A second copy shares the folder quietly, whatever file number its mark gets: even the first, where standard input
// has been closed.
TEST_F(BootTest, ASecondCopyOnTheFolderSharesItWithoutAWord) {
  DataFolderUse first(Device::DataFolder());
  ASSERT_TRUE(first.Alone());
  first.Share();
  EXPECT_FALSE(first.Alone());
  const int input = dup(0);
  ASSERT_GE(input, 0);
  close(0);
  {
    const DataFolderUse second(Device::DataFolder());
    EXPECT_FALSE(second.Alone());
  }
  // Standard input comes back only once the mark has let its file go: put back over it, it would be closed with it.
  const bool released = fcntl(0, F_GETFD) == -1;
  dup2(input, 0);
  close(input);
  EXPECT_TRUE(released);
  EXPECT_FALSE(DataFolderUse(Device::DataFolder()).Alone());
  EXPECT_THAT(log.Warnings(), testing::IsEmpty());
}

// The first copy's mark shares the folder even on the first file number: other copies may then start beside it.
TEST_F(BootTest, AMarkOnTheFirstFileNumberSharesTheFolder) {
  const int input = dup(0);
  ASSERT_GE(input, 0);
  close(0);
  bool onFirstNumber = false, shared = false;
  {
    DataFolderUse first(Device::DataFolder());
    onFirstNumber = fcntl(0, F_GETFD) != -1;
    first.Share();
    const int other = open((Device::DataFolder() / DataFolderUse::kFileName).c_str(), O_RDONLY | O_CLOEXEC);
    shared = other >= 0 && flock(other, LOCK_SH | LOCK_NB) == 0;
    if (other >= 0) close(other);
  }
  dup2(input, 0);
  close(input);
  EXPECT_TRUE(onFirstNumber);
  EXPECT_TRUE(shared);
}

// A mark that cannot be locked lets its file go at once, even where it got the first file number.
TEST_F(BootTest, AMarkThatCannotBeLockedLetsItsFileGo) {
  g_LocksNothing = true;
  const ScopeExit locks([] { g_LocksNothing = false; });
  const int input = dup(0);
  ASSERT_GE(input, 0);
  close(0);
  const DataFolderUse use(Device::DataFolder());
  const bool released = fcntl(0, F_GETFD) == -1;
  dup2(input, 0);
  close(input);
  EXPECT_TRUE(use.Alone());
  EXPECT_TRUE(released);
}

// Where nothing can be locked, no other copy can be seen either: the copy goes on as if alone, as before there was a
// mark, and a new version still wipes what an older one left.
TEST_F(BootTest, ANewVersionWipesAFolderThatCannotBeLockedAsIfAlone) {
  g_LocksNothing = true;
  const ScopeExit locks([] { g_LocksNothing = false; });
  Preferences::SetString("Startup.version", "0.0.0");
  Preferences::SetInt("Sound", 1);
  EXPECT_TRUE(DataFolderUse(Device::DataFolder()).Alone());

  Boot();
  EXPECT_EQ(AwaitTable("a.txt"), "built in");
  EXPECT_FALSE(Preferences::Has("Sound"));
  EXPECT_EQ(Preferences::GetString("Startup.version"), Device::ApplicationVersion());
  EXPECT_TRUE(log.Contains("another copy of the game on this folder would go unnoticed"));
}

TEST_F(BootTest, TheSameVersionKeepsItsDataAndItsCopy) {
  KeepDeviceData();
  Preferences::SetInt("Sound", 1);
  WriteZip(tableCopy, {{"a.txt", "copied"}});
  Boot();
  EXPECT_EQ(AwaitTable("a.txt"), "copied");
  EXPECT_TRUE(Preferences::Has("Sound"));
}

TEST_F(BootTest, ContentPackedSinceTheCopyReplacesIt) {
  KeepDeviceData();
  WriteZip(tableCopy, {{"a.txt", "copied"}});
  std::filesystem::last_write_time(tableCopy, std::filesystem::last_write_time(tableCopy) - std::chrono::hours(1));
  Boot();
  EXPECT_EQ(AwaitTable("a.txt"), "built in");
}

// Where the file system's clock is coarse, a copy made just after the packing bears the same time: it is current, and
// copying it again at every start would gain nothing.
TEST_F(BootTest, ACopyAsOldAsItsContentIsKept) {
  KeepDeviceData();
  WriteZip(tableCopy, {{"a.txt", "copied"}});
  std::filesystem::last_write_time(tableCopy, std::filesystem::last_write_time(content.Root() / "Table.bytes"));
  Boot();
  EXPECT_EQ(AwaitTable("a.txt"), "copied");
}

TEST_F(BootTest, AFailedCopyEndsTheStartAndLeavesNoFile) {
  std::filesystem::remove(content.Root() / "Table.bytes");
  Boot();
  ExpectFailedStart("Table.bytes");
  EXPECT_THAT(ListFiles(Device::DownloadFolder()), IsEmpty());
}

// A copy that cannot be written, as on a full storage, does not stop the start: the tables are read where they stand.
TEST_F(BootTest, ATableCopyThatCannotBeWrittenIsReadWhereItStands) {
  KeepDeviceData();
  std::filesystem::create_directories(tableCopy / "in the way");
  Boot();
  EXPECT_EQ(AwaitTable("a.txt"), "built in");
  ASSERT_TRUE(StepUntil([&] { return Started(); }));
  EXPECT_FALSE(Application::IsQuitting());
  EXPECT_THAT(log.Warnings(), testing::Contains(HasSubstr("read where it stands")));
}

TEST_F(BootTest, ADamagedArchiveEndsTheStart) {
  content.Write("Table.bytes", "not a zip");
  Boot();
  ExpectFailedStart("Cannot read the archive");
}

/// A runtime that fails at the first question.
class UnaskableRuntime : public FakeRuntime {
 public:
  using FakeRuntime::FakeRuntime;
  bool HasModule(std::string_view) const override { throw Error("no runtime"); }
};

TEST_F(BootTest, AStartThatFailsBeforeItsLoaderRunsTheLaterStepsHarmlessly) {
  CodeRuntime::Install<UnaskableRuntime>(/*hasCode=*/true);
  Boot();
  EXPECT_EQ(Application::ExitCode(), 1);
  EXPECT_THAT(log.Errors(), ElementsAre(HasSubstr("no runtime")));
}

TEST_F(BootTest, AMissingTemplateIsReported) {
  std::filesystem::remove(content.Root() / "Start.template");
  Boot();
  ASSERT_TRUE(StepUntil([&] { return !log.Errors().empty(); }));
  EXPECT_THAT(log.Errors(), ElementsAre(HasSubstr("Start")));
}

/// A build that lacks its code.
class CodeFromFilesTest : public BootTest {
 protected:
  CodeFromFilesTest() {
    runtime = CodeRuntime::Install<FakeRuntime>(/*hasCode=*/false);
    KeepDeviceData();
  }

  void BuiltIn(std::string_view name, std::string text) { content.Write(name, Encryption(text, FakeRuntime::kKey)); }
  void Downloaded(std::string_view name, std::string text) {
    WriteFile(GetDownloadDataPath(name), Encryption(text, FakeRuntime::kKey));
  }
};

TEST_F(CodeFromFilesTest, TheDownloadedBuildsFilesWin) {
  const std::string manifest = Manifest().ToString();
  WriteFile(GetDownloadDataPath("manifest_v12_ab.json"), manifest);
  WriteFile(GetDownloadDataPath("versions.json"),
            VersionFile{{{"manifest_v12_ab.json", ContentHash(manifest)}}}.ToString());
  BuiltIn("Metadata/Lib.A.bytes", "old a");
  BuiltIn("Metadata/Lib.B.bytes", "old b");
  Downloaded("Binary_12/Metadata/Lib.B.bytes", "new b");
  BuiltIn("Orvanta.bytes", "old framework");
  BuiltIn("Fight.bytes", "old fight");
  BuiltIn("Fight.pdb.bytes", "old symbols");
  Downloaded("Binary_12/Fight.bytes", "new fight");
  Downloaded("Binary_11/Tarnwick.bytes", "another build's");
  Downloaded("Binary_12/Assembly.Core.bytes", "new core");
  Downloaded("Binary_12/Assembly.Core.pdb.bytes", "new symbols");
  WriteZip(GetDownloadDataPath("Binary_12/Table.bytes"), {{"a.txt", "downloaded"}});

  Boot();
  EXPECT_EQ(AwaitTable("a.txt"), "downloaded");
  ASSERT_TRUE(StepUntil([&] { return Started(); }));
  EXPECT_TRUE(Startup::SupperHotUpdate());
  EXPECT_THAT(runtime->metadata, testing::UnorderedElementsAre("old a", "new b"));
  EXPECT_THAT(runtime->modules,
              ElementsAre("Orvanta: old framework, ", "Fight: new fight, ", "Assembly.Core: new core, new symbols"));
}

TEST_F(CodeFromFilesTest, AModuleThatFailsEndsTheStart) {
  BuiltIn("Fight.bytes", "broken");
  Boot();
  ExpectFailedStart("a broken module");
  EXPECT_EQ(runtime->entryCalls, 0);
}

TEST_F(CodeFromFilesTest, ThereIsNoBuiltInKey) {
  unsetenv("ISLAND_CODE_KEY");
  Boot();
  EXPECT_EQ(Application::ExitCode(), 1);
  EXPECT_THAT(log.Errors(), ElementsAre(HasSubstr("ISLAND_CODE_KEY")));
}

// In a child, so that a loader that does not stop fails the test rather than hanging it.
TEST_F(CodeFromFilesTest, ALoaderStoppedBeforeItsFilesHaveArrivedLoadsNothing) {
  BuiltIn("Orvanta.bytes", "framework");
  BuiltIn("Fight.bytes", "fight");
  EXPECT_TRUE(InChild([&] {
    {
      TableArchive tables;
      Loader loader(tables);
      loader.LoadAssembly(/*codeFromFiles=*/true);
      if (!loader.HasRequests()) return 1;
    }
    return runtime->modules.empty() && runtime->lookups == 0 ? 0 : 2;
  }));
}

// A module is loaded with its code and its symbols together, however long after its symbols the code comes.
TEST_F(CodeFromFilesTest, AModuleWaitsForItsCodeThatComesAfterItsSymbols) {
  BuiltIn("Fight.pdb.bytes", "symbols");
  const Path code = content.Root() / "Fight.bytes";
  ASSERT_EQ(mkfifo(code.c_str(), 0600), 0);
  // True once the reading thread has taken the code; at the end it lets that thread go whatever happened.
  const auto send = [&code] {
    const int pipe = open(code.c_str(), O_WRONLY | O_NONBLOCK);
    if (pipe < 0) return false;
    const std::string bytes = Encryption("fight", FakeRuntime::kKey);
    const bool written = write(pipe, bytes.data(), bytes.size()) == std::ssize(bytes);
    close(pipe);
    return written;
  };
  const ScopeExit letGo([&] { send(); });
  Boot();
  StepFrames(30);  // time for the symbols to come, so that a loader which takes them for the whole module shows it
  EXPECT_FALSE(Started());
  EXPECT_EQ(runtime->lookups, 0) << "the loader went on without the code";
  ASSERT_TRUE(StepUntil(send));
  ASSERT_TRUE(StepUntil([&] { return Started(); }));
  EXPECT_THAT(runtime->modules, testing::Contains("Fight: fight, symbols"));
}

TEST(CodeRuntime, TheShippedOneRunsNoFile) {
  EXPECT_THROW(CodeRuntime::MakeLocal()->LoadModule("Fight", "code", ""), Error);
  EXPECT_THROW(CodeRuntime::MakeLocal()->LoadMetadata("bytes"), Error);
}

TEST(CodeRuntime, TheShippedOneHasTheModulesLinkedIntoItByTheirLastName) {
  // Whether a start loads code from files at all hangs on this answer.
  const std::shared_ptr<CodeRuntime> runtime = CodeRuntime::MakeLocal();
  EXPECT_TRUE(runtime->HasModule("Engine"));
  EXPECT_TRUE(runtime->HasModule("Assembly.Engine"));
  EXPECT_FALSE(runtime->HasModule("Engine.Assembly"));
  EXPECT_FALSE(runtime->HasModule("Absent"));
}

TEST(StartupFiles, TheKeyTouchesEveryFourthByteAndRepeatsAfterEighty) {
  const std::string scrambled = Encryption(std::string(84, '\0'), FakeRuntime::kKey);
  EXPECT_EQ(scrambled.substr(0, 8), "\0\0\0a\0\0\0b"s);
  EXPECT_EQ(scrambled.substr(76), "\0\0\0009\0\0\0a"s);
  // A text that ends just before a byte of the key keeps its end.
  const std::string three = Encryption("abc", FakeRuntime::kKey);
  EXPECT_EQ(three, "abc");
  EXPECT_EQ(three.c_str()[3], '\0');
}

TEST(StartupFiles, TheBuildNumberComesFromTheFirstVersionedEntry) {
  const LogCapture log;
  EXPECT_EQ(BuildNumber({}), 1);
  EXPECT_EQ(BuildNumber({{{"a_v3_x.bin"}, {"plain.json"}, {"versions_v12_ab.json"}, {"b_v13_x.json"}}}), 12);
  EXPECT_EQ(BuildNumber({{{"a_v7.json"}}}), 1);
  EXPECT_THAT(log.Errors(), ElementsAre(HasSubstr("a_v7.json")));
}

TEST(TableArchive, AnswersEveryCallbackOnceInOrder) {
  const TempFolder folder;
  WriteZip(folder / "t.zip", {{"Dir/A.txt",
                               "\xEF\xBB\xBF"
                               "a"},
                              {"b.META", "meta"},
                              {"wide.txt", "\xFF\xFE\x9B\x5C"}});
  TableArchive archive;
  std::vector<std::string> answers;
  const auto ask = [&](const std::string& name, const std::string& asker) {
    archive.Load(name, [&answers, asker](const std::string& text) { answers.push_back(asker + "=" + text); });
  };

  ask("b.META", "meta");
  ask("Dir/A.txt", "first");
  ask("Dir/A.txt", "second");
  archive.Load("Dir/A.txt", nullptr);
  EXPECT_EQ(archive.Read(folder / "t.zip"), 12);
  archive.Clear();
  ask("wide.txt", "wide");
  archive.Finish();
  archive.Clear();
  ask("wide.txt", "cleared");
  EXPECT_THAT(answers, ElementsAre("first=a", "second=a", "wide=岛", "meta=", "cleared="));
}

// A program that starts over, as each test does, reads its tables again: none of the earlier ones answers.
TEST(TableArchive, AResetForgetsTheTablesReadBefore) {
  const TempFolder folder;
  WriteZip(folder / "old.zip", {{"a.txt", "old"}});
  WriteZip(folder / "new.zip", {{"a.txt", "new"}});
  TableArchive archive;
  archive.Read(folder / "old.zip");
  archive.Finish();
  archive.Reset();
  std::vector<std::string> answers;
  archive.Load("a.txt", [&answers](const std::string& text) { answers.push_back(text); });
  EXPECT_THAT(answers, IsEmpty()) << "it waits for the tables of the new start";
  archive.Read(folder / "new.zip");
  EXPECT_THAT(answers, ElementsAre("new"));
}

// The mark at the start of a table names its encoding and byte order; a table without one is UTF-8.
TEST(TableArchive, ReadsEachEncodingThatItsMarkNames) {
  const std::pair<std::string, std::string> tables[] = {{"utf8.txt", "\xE5\xB2\x9B!"},
                                                        {"utf16le.txt", "\xFF\xFE\x9B\x5C!\0"s},
                                                        {"utf16be.txt", "\xFE\xFF\x5C\x9B\0!"s},
                                                        {"utf32le.txt", "\xFF\xFE\0\0\x9B\x5C\0\0!\0\0\0"s},
                                                        {"utf32be.txt", "\0\0\xFE\xFF\0\0\x5C\x9B\0\0\0!"s}};
  const TempFolder folder;
  WriteZip(folder / "t.zip", {std::begin(tables), std::end(tables)});
  TableArchive archive;
  archive.Read(folder / "t.zip");
  for (const auto& [name, bytes] : tables) {
    std::string text;
    archive.Load(name, [&text](const std::string& loaded) { text = loaded; });
    EXPECT_EQ(text, "岛!") << name;
  }
}

}  // namespace
}  // namespace startup
