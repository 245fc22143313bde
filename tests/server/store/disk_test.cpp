// What the server's files wait for the disk for: each wait that a later one covers is left out, and none that is not.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdarg>

#include "base/object/scope_exit.h"
#include "server/store/database.h"
#include "server/store/disk.h"
#include "support/base/temp_folder.h"

// Set to a log's path, the next making of that log finds that another process made it a moment before.
static std::string g_MadeMeanwhile;
// Set to a log's path, the next making of that log finds the disk full.
static std::string g_NoRoomFor;
// Set to a path, its next opening gives a file on a full disk, which every write finds so.
static std::string g_FullDiskAt;
// Set to a path, its next opening is given descriptor 0, as in a process started with its input closed.
static std::string g_AsDescriptorZero;

// Stands in for the C library's for every opening of the program.
extern "C" int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0) {
    va_list arguments;
    va_start(arguments, flags);
    mode = va_arg(arguments, mode_t);
    va_end(arguments);
  }
  if ((flags & O_EXCL) != 0 && !g_MadeMeanwhile.empty() && g_MadeMeanwhile == path) {
    const std::string log = std::exchange(g_MadeMeanwhile, {});
    server::MakeLog(log.substr(0, log.size() - std::string_view("-wal").size()));
  }
  if ((flags & O_EXCL) != 0 && !g_NoRoomFor.empty() && g_NoRoomFor == path) {
    g_NoRoomFor.clear();
    errno = ENOSPC;
    return -1;
  }
  if (!g_FullDiskAt.empty() && g_FullDiskAt == path) {
    g_FullDiskAt.clear();
    return static_cast<int>(syscall(SYS_openat, AT_FDCWD, "/dev/full", O_WRONLY | O_CLOEXEC));
  }
  const int opened = static_cast<int>(syscall(SYS_openat, AT_FDCWD, path, flags, mode));
  if (opened > 0 && !g_AsDescriptorZero.empty() && g_AsDescriptorZero == path) {
    g_AsDescriptorZero.clear();
    dup2(opened, 0);
    close(opened);
    return 0;
  }
  return opened;
}

namespace server {
namespace {

constexpr const char* kTable = "CREATE TABLE IF NOT EXISTS kept (x INTEGER)";

bool IsMarked(const Path& log) {
  std::error_code missing;
  return (std::filesystem::status(log, missing).permissions() & std::filesystem::perms::sticky_bit) !=
         std::filesystem::perms::none;
}

/// The waits for the disk while it lasts, by the name of what was waited for; a wait for `folder` says which of
/// `made.sqlite` and its log had their names then, and whether the log was marked as one whose name may not be on the
/// disk yet.
class Waits {
 public:
  explicit Waits(const TempFolder& folder) {
    WatchDiskWaits([this, &folder](const Path& path) {
      if (path.filename() != folder.Root().filename()) return m_Seen.push_back(path.filename().string());
      std::string named = "folder:";
      for (const char* name : {"made.sqlite", "made.sqlite-wal"}) {
        if (std::filesystem::exists(folder / name)) named += Format(" {0}", name);
      }
      if (IsMarked(folder / "made.sqlite-wal")) named += " marked";
      m_Seen.push_back(named);
    });
  }
  ~Waits() { WatchDiskWaits({}); }
  /// Those since the last look.
  std::vector<std::string> Take() { return std::exchange(m_Seen, {}); }

 private:
  std::vector<std::string> m_Seen;
};

using Names = std::vector<std::string>;

TEST(DiskWaits, ANewFileWaitsForItsFolderOnceWithItsNameAndItsLogsAndAnEmptyLogOnlyForItsCommit) {
  const TempFolder folder;
  const Path file = folder / "made.sqlite";
  Waits waits(folder);
  {
    StoreFile made(file, StoreFile::Users::AllProcesses, {kTable});
    made.KeepLog();
    EXPECT_EQ(waits.Take(),
              (Names{Format("made.sqlite.draft-{0}", getpid()), "folder: made.sqlite made.sqlite-wal marked"}));
    made.Transact([&] { made.Query("INSERT INTO kept VALUES (1)"); });
    EXPECT_EQ(waits.Take(), Names{"made.sqlite-wal"});
    // Begun again over the frames written back, the log waits for its header before them.
    made.Query("PRAGMA wal_checkpoint(PASSIVE)");
    waits.Take();
    made.Transact([&] { made.Query("INSERT INTO kept VALUES (2)"); });
    EXPECT_EQ(waits.Take(), (Names{"made.sqlite-wal", "made.sqlite-wal"}));
  }
  // Written back and emptied at the close, the log is begun again at the next opening, which waits for no folder.
  waits.Take();
  StoreFile again(file, StoreFile::Users::AllProcesses, {kTable});
  again.Transact([&] { again.Query("INSERT INTO kept VALUES (3)"); });
  EXPECT_EQ(waits.Take(), Names{"made.sqlite-wal"});
  EXPECT_EQ(again.Query("SELECT COUNT(*) FROM kept"), SqLiteHelper::Rows{{"3"}});
}

TEST(DiskWaits, ALogMarkedAsNotYetNamedOnTheDiskIsWaitedForByWhoeverFindsIt) {
  const TempFolder folder;
  const Path file = folder / "made.sqlite";
  const Path log = folder / "made.sqlite-wal";
  const auto marked = [&] { return IsMarked(log); };
  {
    StoreFile made(file, StoreFile::Users::AllProcesses, {kTable});
    made.KeepLog();
    EXPECT_FALSE(marked());
  }
  Waits waits(folder);
  // As a process that died between making the log and waiting for its folder leaves it.
  std::filesystem::permissions(log, std::filesystem::perms::sticky_bit, std::filesystem::perm_options::add);
  {
    StoreFile found(file, StoreFile::Users::AllProcesses, {kTable});
    found.KeepLog();
    EXPECT_EQ(waits.Take(), Names{"folder: made.sqlite made.sqlite-wal marked"});
    EXPECT_FALSE(marked());
  }
  waits.Take();
  // One that is missing is made, and waited for.
  std::filesystem::remove(log);
  StoreFile remade(file, StoreFile::Users::AllProcesses, {kTable});
  EXPECT_EQ(waits.Take(), Names{"folder: made.sqlite made.sqlite-wal marked"});
  EXPECT_FALSE(marked());
  remade.Transact([&] { remade.Query("INSERT INTO kept VALUES (1)"); });
  EXPECT_EQ(waits.Take(), Names{"made.sqlite-wal"});
}

// A log left where an empty one is made loses its frames, and takes its file's mode, marked, whatever it had; also as
// the lowest number free, in a server whose standard input is closed.
TEST(DiskWaits, AnEmptyLogMadeOverAnOldOneIsEmptiedAndMarkedWithItsFilesMode) {
  using std::filesystem::perms;
  const TempFolder folder;
  const Path file = folder / "made.sqlite";
  const Path log = folder / "made.sqlite-wal";
  folder.Write("made.sqlite", "file");
  std::filesystem::permissions(file, perms::owner_read | perms::owner_write | perms::group_read);
  for (const bool inputClosed : {false, true}) {
    SCOPED_TRACE(inputClosed);
    folder.Write("made.sqlite-wal", "old frames");
    std::filesystem::permissions(log, perms::owner_read | perms::owner_write);
    const int input = inputClosed ? dup(STDIN_FILENO) : -1;
    if (inputClosed) close(STDIN_FILENO);
    const ScopeExit reopen([&] {
      if (input >= 0) dup2(input, STDIN_FILENO), close(input);
    });

    const Descriptor made = MakeEmptyLog(file);
    if (inputClosed) EXPECT_EQ(made, STDIN_FILENO);
    EXPECT_EQ(std::filesystem::file_size(log), 0u);
    EXPECT_EQ(std::filesystem::status(log).permissions(),
              perms::owner_read | perms::owner_write | perms::group_read | perms::sticky_bit);
  }
}

/// Counts the library's own waits for a folder, which it makes through a call of its own that WatchDiskWaits does not
/// see, while it lasts.
class LibraryFolderWaits {
 public:
  LibraryFolderWaits() {
    s_Open = reinterpret_cast<OpenFolder>(System()->xGetSystemCall(System(), "openDirectory"));
    s_Count = 0;
    System()->xSetSystemCall(System(), "openDirectory", reinterpret_cast<sqlite3_syscall_ptr>(&Counted));
  }
  ~LibraryFolderWaits() { System()->xSetSystemCall(System(), "openDirectory", nullptr); }
  int Count() const { return s_Count; }

 private:
  using OpenFolder = int (*)(const char*, int*);
  static sqlite3_vfs* System() { return sqlite3_vfs_find(nullptr); }
  static int Counted(const char* name, int* descriptor) {
    ++s_Count;
    return s_Open(name, descriptor);
  }
  static inline OpenFolder s_Open = nullptr;
  static inline int s_Count = 0;
};

// The folder's wait for a log that is made is the server's own, at the making: the library, which would wait for it
// again at the log's first commit, is left none of its own, also for a log that was missing and is made again.
TEST(DiskWaits, TheLibraryIsLeftNoFolderToWaitForAsALogIsMade) {
  const TempFolder folder;
  const Path file = folder / "made.sqlite";
  const LibraryFolderWaits libraryWaits;
  {
    StoreFile made(file, StoreFile::Users::AllProcesses, {kTable});
    made.KeepLog();
    made.Transact([&] { made.Query("INSERT INTO kept VALUES (1)"); });
  }
  std::filesystem::remove(folder / "made.sqlite-wal");
  StoreFile remade(file, StoreFile::Users::AllProcesses, {kTable});
  remade.Transact([&] { remade.Query("INSERT INTO kept VALUES (2)"); });
  EXPECT_EQ(libraryWaits.Count(), 0);
  EXPECT_EQ(remade.Query("SELECT COUNT(*) FROM kept"), SqLiteHelper::Rows{{"2"}});
}

// A log that another process makes, marked, between this one's look for it and its making is opened as found: its
// folder is waited for here and its mark goes, and the library is left no folder of its own to wait for.
TEST(DiskWaits, ALogThatAnotherProcessMakesMeanwhileIsOpenedAsFound) {
  const TempFolder folder;
  const Path file = folder / "made.sqlite";
  const Path log = folder / "made.sqlite-wal";
  {
    StoreFile made(file, StoreFile::Users::AllProcesses, {kTable});
  }
  ASSERT_FALSE(std::filesystem::exists(log));
  const LibraryFolderWaits libraryWaits;
  Waits waits(folder);
  g_MadeMeanwhile = log.string();
  StoreFile again(file, StoreFile::Users::AllProcesses, {kTable});
  again.Transact([&] { again.Query("INSERT INTO kept VALUES (1)"); });
  EXPECT_EQ(g_MadeMeanwhile, "") << "the other process made no log";
  EXPECT_EQ(waits.Take(), (Names{"folder: made.sqlite made.sqlite-wal marked", "made.sqlite-wal"}));
  EXPECT_FALSE(IsMarked(log));
  EXPECT_EQ(libraryWaits.Count(), 0);
  EXPECT_EQ(again.Query("SELECT COUNT(*) FROM kept"), SqLiteHelper::Rows{{"1"}});
}

// A new file whose log cannot be made says why, rather than that the log is missing, and leaves no draft behind.
TEST(DiskWaits, ANewFileWhoseLogFindsTheDiskFullSaysSoAndLeavesNothing) {
  const TempFolder folder;
  g_NoRoomFor = (folder / "made.sqlite-wal").string();
  EXPECT_THAT([&] { StoreFile made(folder / "made.sqlite", StoreFile::Users::AllProcesses, {kTable}); },
              testing::ThrowsMessage<SqLiteError>(testing::HasSubstr(std::strerror(ENOSPC))));
  EXPECT_EQ(g_NoRoomFor, "") << "the log was not made";
  EXPECT_TRUE(std::filesystem::is_empty(folder.Root()));
}

// Descriptor 0 is a file like any other: a server started with its input closed is given it for a draft too.
TEST(DiskWaits, ADraftWrittenThroughDescriptorZeroIsWrittenWhole) {
  const int input = dup(0);
  const ScopeExit restored([input] {
    dup2(input, 0);
    close(input);
  });
  const TempFolder folder;
  // The first file of the schema keeps its bytes, which the next one's draft is written from.
  {
    StoreFile first(folder / "first.sqlite", StoreFile::Users::AllProcesses, {kTable});
  }
  g_AsDescriptorZero = (folder / Format("made.sqlite.draft-{0}", getpid())).string();
  StoreFile made(folder / "made.sqlite", StoreFile::Users::AllProcesses, {kTable});
  EXPECT_EQ(g_AsDescriptorZero, "") << "no draft was written";
  made.Transact([&] { made.Query("INSERT INTO kept VALUES (1)"); });
  EXPECT_EQ(made.Query("SELECT COUNT(*) FROM kept"), SqLiteHelper::Rows{{"1"}});
}

// A draft that finds the disk full says so, rather than writing again and again, and leaves no file of that name.
TEST(DiskWaits, ADraftThatFindsTheDiskFullSaysSo) {
  const TempFolder folder;
  {
    StoreFile first(folder / "first.sqlite", StoreFile::Users::AllProcesses, {kTable});
  }
  g_FullDiskAt = (folder / Format("made.sqlite.draft-{0}", getpid())).string();
  EXPECT_THAT([&] { StoreFile made(folder / "made.sqlite", StoreFile::Users::AllProcesses, {kTable}); },
              testing::ThrowsMessage<SqLiteError>(testing::HasSubstr(std::strerror(ENOSPC))));
  EXPECT_EQ(g_FullDiskAt, "") << "no draft was written";
  EXPECT_FALSE(std::filesystem::exists(folder / "made.sqlite"));
}

// The roles' folders are made at a start with one wait for the folder that holds them; a start that finds them all
// waits for none.
TEST(DiskWaits, AStartThatFindsTheRolesFoldersWaitsForNone) {
  const TempFolder folder;
  Database accounts(folder.Root());
  std::vector<std::string> waits;
  WatchDiskWaits([&](const Path& path) { waits.push_back(path.filename().string()); });
  const ScopeExit unwatch([] { WatchDiskWaits({}); });
  accounts.CatchUpWithFolder();
  EXPECT_EQ(std::ranges::count(waits, "roles"), 1);
  waits.clear();
  accounts.CatchUpWithFolder();
  EXPECT_EQ(waits, Names{});
}

// Commits left unwaited for are waited for by whoever takes them to the disk, also where that is a connection that has
// written nothing: a log's wait before its frames are written back, and the file's once they all are.
TEST(DiskWaits, AnotherConnectionsSyncAndWriteBackWaitForTheLogAndThenForTheFile) {
  const TempFolder folder;
  const Path file = folder / "made.sqlite";
  StoreFile writer(file, StoreFile::Users::AllProcesses, {kTable});
  writer.KeepLog();
  Waits waits(folder);
  writer.TransactUnsynced([&] { writer.Query("INSERT INTO kept VALUES (1)"); });
  EXPECT_EQ(waits.Take(), Names{});
  StoreFile other(file, StoreFile::Users::AllProcesses, {kTable});
  waits.Take();
  other.SyncLog();
  EXPECT_EQ(waits.Take(), Names{"made.sqlite-wal"});
  writer.TransactUnsynced([&] { writer.Query("INSERT INTO kept VALUES (2)"); });
  other.WriteBack();
  EXPECT_EQ(waits.Take(), (Names{"made.sqlite-wal", "made.sqlite"}));
  EXPECT_EQ(other.Query("SELECT COUNT(*) FROM kept"), SqLiteHelper::Rows{{"2"}});
}

// A run of commits left unwaited for costs one wait at the next SyncUnsynced, and one that waited leaves none.
TEST(DiskWaits, UnwaitedCommitsAreWaitedForOnceAndAWaitedCommitLeavesNothingBehind) {
  const TempFolder folder;
  StoreFile writer(folder / "made.sqlite", StoreFile::Users::AllProcesses, {kTable});
  writer.KeepLog();
  Waits waits(folder);
  writer.TransactUnsynced([&] { writer.Query("INSERT INTO kept VALUES (1)"); });
  writer.TransactUnsynced([&] { writer.Query("INSERT INTO kept VALUES (2)"); });
  EXPECT_EQ(waits.Take(), Names{});
  writer.SyncUnsynced();
  EXPECT_EQ(waits.Take(), Names{"made.sqlite-wal"});
  writer.SyncUnsynced();
  EXPECT_EQ(waits.Take(), Names{});
  writer.TransactUnsynced([&] { writer.Query("INSERT INTO kept VALUES (3)"); });
  writer.Transact([&] { writer.Query("INSERT INTO kept VALUES (4)"); });
  EXPECT_EQ(waits.Take(), Names{"made.sqlite-wal"});
  writer.SyncUnsynced();
  EXPECT_EQ(waits.Take(), Names{});
}

// A role's row may have been committed by another process that has not yet waited for the disk, until a login of it
// has noted its save: that login waited for the row first.
TEST(DiskWaits, AnAccountsRoleIsWaitedForAtItsLoginsUntilItsSaveIsNoted) {
  const TempFolder folder;
  Database accounts(folder.Root());
  pb::net_login account;
  account.set_channel_uid("ann");
  std::vector<std::string> waits;
  WatchDiskWaits([&](const Path& path) { waits.push_back(path.filename().string()); });
  const ScopeExit unwatch([] { WatchDiskWaits({}); });
  const Uid ann = accounts.FindOrCreateRole(account);
  EXPECT_EQ(std::exchange(waits, {}), Names{"roles.sqlite-wal"});
  EXPECT_EQ(accounts.FindOrCreateRole(account), ann);
  EXPECT_EQ(std::exchange(waits, {}), Names{"roles.sqlite-wal"});
  accounts.NoteSave(ann);
  EXPECT_EQ(accounts.FindOrCreateRole(account), ann);
  EXPECT_EQ(waits, Names{});
}

}  // namespace
}  // namespace server
