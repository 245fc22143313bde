/*
 * Checks where a device keeps its id and preferences, and that they survive moves of the data
 * folder, restarts, corrupt files and kills in mid-save. Closing the preferences is how most tests
 * reach the disk: it saves, and the next use reads the file again. The data folder and the
 * preferences are shared by the whole process, so tests that move the folder put it back at the
 * end. Questions that need a second process use fork, a death test or a child helper.
 */
#include "engine/device/device.h"

#include <sys/wait.h>

#include <csignal>
#include <thread>

#include "engine/device/preferences.h"
#include "engine/frame/application.h"
#include "support/base/in_child.h"
#include "support/base/log_capture.h"

namespace engine {
namespace {

// Worked out at each call, because tests move the data folder.
Path PreferencesFile() { return Device::DataFolder() / "preferences.json"; }

// A pipe may hand over fewer bytes than asked for, so this reads on until it has the count, the
// input ends or a read fails. A result shorter than the count tells the caller that the bytes did
// not all come.
std::string ReadBytes(int from, size_t count) {
  std::string bytes(count, '\0');
  size_t got = 0;
  for (ssize_t step = 0; got < count && (step = read(from, bytes.data() + got, count - got)) > 0;) got += step;
  return bytes.substr(0, got);
}

TEST(Device, KeepsItsIdAndPreferencesInTheDataFolder) {
  const Path first = Device::DataFolder();
  const std::string id = Device::Id();
  Preferences::SetInt("volume", 3);
  EXPECT_EQ(id.size(), 32);

  // Nothing is saved by hand before the move, yet the volume must be there on the return. The
  // other folder has to start with an id of its own and no preferences.
  Device::SetDataFolder(first / "other");
  EXPECT_NE(Device::Id(), id);
  EXPECT_FALSE(Preferences::Has("volume"));

  Device::SetDataFolder(first);
  EXPECT_EQ(Preferences::GetInt("volume"), 3);
  // The id is not one of the preferences, so deleting them all must leave it as it was.
  Preferences::DeleteAll();
  EXPECT_EQ(Device::Id(), id);
}

TEST(Device, TwoCopiesStartingOnOneFolderAgreeOnItsId) {
  const Path first = Device::DataFolder();
  for (int round = 0; round < 8; ++round) {
    Device::SetDataFolder(first / Format("both-{0}", round));
    // The children report on ready, the parent releases them through go, and their ids come back
    // on ids. In each pair, index 0 is the end to read from and index 1 the end to write to.
    int ready[2], go[2], ids[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(ids), 0);
    std::vector<pid_t> children;
    for (int copy = 0; copy < 2; ++copy) {
      // In the child fork returns 0, so it goes on below and leaves through _exit; it never
      // reaches the next turn of the loop to fork again.
      if (const pid_t child = fork(); child != 0) {
        children.push_back(child);
        continue;
      }
      char byte = 0;
      const bool started = write(ready[1], &byte, 1) == 1 && read(go[0], &byte, 1) == 1;
      const std::string id = started ? Device::Id() : std::string(32, '?');
      // _exit skips the exit handlers and static destructors that the child inherited from the
      // test program. An id of 32 bytes is small enough for a pipe to take in one piece, so the
      // two ids cannot interleave.
      _exit(write(ids[1], id.data(), id.size()) == static_cast<ssize_t>(id.size()) ? 0 : 1);
    }
    // Both wait at the start line, so that neither finds the other's id already made.
    ASSERT_EQ(ReadBytes(ready[0], 2).size(), 2);
    // One byte for each child, as each reads exactly one.
    ASSERT_EQ(write(go[1], "go", 2), 2);
    for (const pid_t child : children) {
      int status = 0;
      waitpid(child, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::string both = ReadBytes(ids[0], 64);
    ASSERT_EQ(both.size(), 64);
    for (const int end : {ready[0], ready[1], go[0], go[1], ids[0], ids[1]}) close(end);
    EXPECT_EQ(both.substr(0, 32), both.substr(32)) << "round " << round;
    // The parent, asking in the same folder, must find the id that the children settled on.
    EXPECT_EQ(Device::Id(), both.substr(0, 32));
  }
  Device::SetDataFolder(first);
}

TEST(Device, TakesTheLanguageFromTheLocale) {
  // LC_ALL goes before LC_MESSAGES, and that before LANG. With LC_MESSAGES unset, the empty LC_ALL
  // in the last case lets LANG decide, so ja_JP.UTF-8 gives ja-JP. The encoding and the @ modifier
  // are dropped, and the C locale counts as English.
  unsetenv("LC_MESSAGES");
  setenv("LANG", "ja_JP.UTF-8", 1);
  for (auto [locale, language] :
       {std::pair{"zh_CN.UTF-8", "zh-CN"}, {"de@euro", "de"}, {"C.UTF-8", "en"}, {"", "ja-JP"}}) {
    setenv("LC_ALL", locale, 1);
    EXPECT_EQ(Device::Language(), language);
  }
}

TEST(Preferences, SurviveARestart) {
  Preferences::SetInt("least", INT32_MIN);
  // The key and the value hold quotes, a line break and letters beyond ASCII, which must come
  // through the file unchanged.
  Preferences::SetString("岛 \"key\"", "[1,\n2]");
  Preferences::SetString("gone", "soon");
  Preferences::Delete("gone");
  Preferences::Close();

  EXPECT_EQ(Preferences::GetInt("least"), INT32_MIN);
  EXPECT_EQ(Preferences::GetString("岛 \"key\""), "[1,\n2]");
  // The key exists but holds a number, so asking for a string gives the fallback and no
  // conversion.
  EXPECT_EQ(Preferences::GetString("least", "fallback"), "fallback");
  EXPECT_FALSE(Preferences::Has("gone"));
}

TEST(Preferences, AChangedValueIsSaved) {
  Preferences::SetInt("volume", 3);
  Preferences::Close();
  Preferences::SetInt("volume", 4);
  Preferences::Close();
  EXPECT_EQ(Preferences::GetInt("volume"), 4);
}

// A process of its own, which has used neither its preferences nor its window yet.
TEST(Preferences, AProcessReadsThemAtItsFirstUseAndStartsWithTheFocus) {
  // The style is a flag of the whole test program, so it is kept here and put back at the end.
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // runs the program again, up to the statement
  WriteFile(PreferencesFile(), R"({"volume": 7})");
  // The child's exit code carries the value it read back to the parent.
  EXPECT_EXIT(std::exit(Preferences::GetInt("volume")), testing::ExitedWithCode(7), "");
  EXPECT_EXIT(std::exit(Application::HasFocus() ? 0 : 1), testing::ExitedWithCode(0), "");
  std::filesystem::remove(PreferencesFile());
  GTEST_FLAG_SET(death_test_style, style);
}

// What was written stays as it is until something changes: a save of the same values does not write the file again.
TEST(Preferences, ASaveWithNothingChangedLeavesTheFileAlone) {
  Preferences::SetInt("volume", 5);
  Preferences::SaveNow();
  // With the file gone, any later write would show by bringing it back. Setting 5 over 5 must not
  // count as a change, for SaveNow or for Close.
  std::filesystem::remove(PreferencesFile());
  Preferences::SetInt("volume", 5);
  Preferences::SaveNow();
  Preferences::Close();
  EXPECT_FALSE(FileExists(PreferencesFile()));
}

TEST(Preferences, SaveWritesTheLatestInTheBackground) {
  // No number below 1000 has 1000 among its digits, so the wait below ends only when the last
  // value has reached the file.
  for (int i = 1; i <= 1000; ++i) {
    Preferences::SetInt("count", i);
    Preferences::Save();
  }
  while (ReadFileIfExists(PreferencesFile()).value_or("").find("1000") == std::string::npos) std::this_thread::yield();
}

TEST(Preferences, ACorruptFileIsSetAsideAndReported) {
  Preferences::Close();  // the file is read when they open next, which another test may have left them
  LogCapture log;
  // The first text is cut off in mid-string; the second is whole JSON, but holds a list where a
  // value is expected. Each is found when SetInt opens the preferences.
  for (const char* corrupt : {"{\"cut\": \"of", "{\"list\": []}"}) {
    WriteFile(PreferencesFile(), corrupt);
    Preferences::SetInt("new", 1);
    Preferences::Close();
  }
  EXPECT_EQ(log.Errors().size(), 2);
  // The number rises with each file set aside, so the second does not replace the first.
  EXPECT_EQ(ReadFile(PreferencesFile() += ".corrupt-1"), "{\"cut\": \"of");
  EXPECT_EQ(ReadFile(PreferencesFile() += ".corrupt-2"), "{\"list\": []}");
  EXPECT_EQ(Preferences::GetInt("new"), 1);
}

// In a folder whose path leaves room for the file's name but not for the longer one it would be set aside under.
TEST(Preferences, ACorruptFileThatCannotBeSetAsideIsNeverWrittenOver) {
  LogCapture log;
  const Path first = Device::DataFolder();
  // The loop below brings the path to 4070 or 4071 bytes, in names of at most 200.
  // "/preferences.json" adds 17, at most 4088 in all, which is within the Linux limit of 4096.
  // ".corrupt-1" adds 10 more, at least 4097, which is beyond it.
  Path deep = first;
  while (deep.native().size() < 4070) deep /= std::string(std::min<size_t>(200, 4070 - deep.native().size()), 'd');
  Device::SetDataFolder(deep);
  WriteFile(PreferencesFile(), "{\"cut\": \"of");
  Preferences::SetInt("new", 1);
  Preferences::Close();
  EXPECT_EQ(ReadFile(PreferencesFile()), "{\"cut\": \"of");
  EXPECT_THAT(log.Errors(), testing::ElementsAre(testing::HasSubstr("no changes will be saved")));
  Device::SetDataFolder(first);
}

// Half a format is none: what could be read could never be written back. In a child, since the format stays set.
TEST(Preferences, WithoutBothHalvesOfAFormatTheFileIsLeftAlone) {
  Preferences::Close();  // so that the child opens them with its half a format
  EXPECT_TRUE(base::InChild([] {
    LogCapture log;
    WriteFile(PreferencesFile(), "{\"old\": 1}");
    // Only the reader is set. It would yield old as 2, so finding no such key below shows that its
    // result was not taken in.
    Preferences::SetFileFormat({.read = [](std::string_view) { return Preferences::Values{{"old", 2}}; }});
    Preferences::SetInt("new", 1);
    Preferences::Close();
    const bool reported = log.Errors().size() == 1 && log.Errors()[0].find("no file format") != std::string::npos;
    return ReadFile(PreferencesFile()) == "{\"old\": 1}" && reported && !Preferences::Has("old") ? 0 : 1;
  }));
}

TEST(Preferences, AKillInMidSaveLeavesTheOldOrTheNew) {
  // Both strings get the same letter in one save, so a file mixed from two saves would show as two
  // different strings.
  const auto store = [](char letter) {
    Preferences::SetString("first", std::string(20'000, letter));
    Preferences::SetString("second", std::string(20'000, letter));
    Preferences::Close();
  };
  // Leaves a whole file on the disk, so that a kill before the child's first save still finds one.
  store('a');
  for (int round = 0; round < 10; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int i = 0;; ++i) store('a' + i % 26);
    }
    // The delay grows from 10 to 37 milliseconds over the rounds, so the kills fall at different
    // moments of the child's saving.
    std::this_thread::sleep_for(std::chrono::milliseconds(10 + 3 * round));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    ASSERT_EQ(Preferences::GetString("first").size(), 20'000);
    ASSERT_EQ(Preferences::GetString("first"), Preferences::GetString("second"));
    // Makes the next round read the file anew; otherwise the parent would compare values still in
    // its memory, not what the killed child left.
    Preferences::Close();
  }
}

}  // namespace
}  // namespace engine
