// The server's SQLite files: how a new one is made, what a commit that does not wait for the disk leaves, and how the
// writers of the shared one wait for each other.
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <latch>
#include <thread>

#include "base/system/clock.h"
#include "base/system/this_thread.h"
#include "server/store/database.h"
#include "support/base/temp_folder.h"

// Set, this program's renames refuse to keep what is there, as on a file system that cannot do so.
static std::atomic<bool> g_CannotRenameWithoutReplacing = false;

// Stands in for the C library's for every rename of the program.
extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) noexcept {
  if (g_CannotRenameWithoutReplacing && (flags & RENAME_NOREPLACE) != 0) {
    errno = EINVAL;
    return -1;
  }
  return static_cast<int>(syscall(SYS_renameat2, fromFolder, from, toFolder, to, flags));
}

namespace server {
namespace {

TEST(StoreFiles, ANewFileIsMadeWholeOrNotAtAll) {
  const TempFolder folder;
  const Path file = folder / "made.sqlite";
  EXPECT_THROW(StoreFile(file, StoreFile::Users::AllProcesses, {"CREATE TABLE first (x)", "CREATE TABLE second ("}),
               SqLiteError);
  EXPECT_TRUE(std::filesystem::is_empty(folder.Root()));

  // One that is there but empty, as a role's file that was never written can be, is made in place.
  folder.Write("made.sqlite", "");
  EXPECT_THROW(StoreFile(file, StoreFile::Users::AllProcesses, {"CREATE TABLE first (x)", "CREATE TABLE second ("}),
               SqLiteError);
  StoreFile again(file, StoreFile::Users::AllProcesses, {});
  EXPECT_EQ(again.Query("SELECT COUNT(*) FROM sqlite_master"), SqLiteHelper::Rows{{"0"}});
}

TEST(StoreFiles, AFileSystemThatCannotRenameWithoutReplacingHasTheNewFileLinkedIntoPlace) {
  const TempFolder folder;
  g_CannotRenameWithoutReplacing = true;
  const struct Restore {
    ~Restore() { g_CannotRenameWithoutReplacing = false; }
  } restore;
  const Path file = folder / "made.sqlite";
  // Made whole before it has its name, it holds its first rows, which a file made in its place would lack.
  constexpr const char* kFirstRows[] = {"INSERT INTO kept VALUES (1)"};
  StoreFile made(file, StoreFile::Users::AllProcesses, {"CREATE TABLE IF NOT EXISTS kept (x INTEGER)"}, kFirstRows);
  made.Transact([&] { made.Query("INSERT INTO kept VALUES (3)"); });
  EXPECT_EQ(made.Query("SELECT x FROM kept ORDER BY x"), (SqLiteHelper::Rows{{"1"}, {"3"}}));
  EXPECT_FALSE(std::filesystem::exists(folder / Format("made.sqlite.draft-{0}", getpid())));
}

TEST(StoreFiles, ANewFileIsMadeInTheLogsModeWithItsTables) {
  const TempFolder folder;
  const Path file = folder / "deep/made.sqlite";
  StoreFile(file, StoreFile::Users::AllProcesses, {"CREATE TABLE IF NOT EXISTS kept (x INTEGER)"});
  StoreFile again(file, StoreFile::Users::AllProcesses, {});
  EXPECT_EQ(again.Query("PRAGMA journal_mode"), SqLiteHelper::Rows{{"wal"}});
  again.Transact([&] { again.Query("INSERT INTO kept VALUES (1)"); });
  EXPECT_EQ(again.Query("SELECT x FROM kept"), SqLiteHelper::Rows{{"1"}});
  // Nothing of the making is left beside it.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder / "deep"))
    names.push_back(entry.path().filename().string());
  std::ranges::sort(names);
  EXPECT_EQ(names, (std::vector<std::string>{"made.sqlite", "made.sqlite-shm", "made.sqlite-wal"}));
}

TEST(StoreFiles, TheNextNewFileOfASchemaIsMadeLikeTheFirstOverAnyDraftLeftByACrash) {
  const TempFolder folder;
  const std::initializer_list<const char*> schema = {"CREATE TABLE IF NOT EXISTS kept (x INTEGER)",
                                                     "CREATE TABLE IF NOT EXISTS more (y)"};
  StoreFile(folder / "first.sqlite", StoreFile::Users::AllProcesses, schema);
  folder.Write(Format("second.sqlite.draft-{0}", getpid()), std::string(1 << 17, 'x'));
  StoreFile second(folder / "second.sqlite", StoreFile::Users::AllProcesses, schema);
  StoreFile other(folder / "other.sqlite", StoreFile::Users::AllProcesses, {"CREATE TABLE IF NOT EXISTS other (z)"});

  EXPECT_EQ(std::filesystem::file_size(folder / "second.sqlite"), std::filesystem::file_size(folder / "first.sqlite"));
  EXPECT_FALSE(std::filesystem::exists(folder / Format("second.sqlite.draft-{0}", getpid())));
  EXPECT_EQ(second.Query("PRAGMA journal_mode"), SqLiteHelper::Rows{{"wal"}});
  second.Transact([&] { second.Query("INSERT INTO kept VALUES (2)"); });
  EXPECT_EQ(second.Query("SELECT x FROM kept"), SqLiteHelper::Rows{{"2"}});
  const char* const names = "SELECT name FROM sqlite_master ORDER BY name";
  EXPECT_EQ(second.Query(names), (SqLiteHelper::Rows{{"kept"}, {"more"}}));
  EXPECT_EQ(other.Query(names), SqLiteHelper::Rows{{"other"}});
}

TEST(StoreFiles, ACommitThatDoesNotWaitForTheDiskLeavesTheNextOnesWaiting) {
  const TempFolder folder;
  const Path file = folder / "kept.sqlite";
  constexpr const char* kTable = "CREATE TABLE IF NOT EXISTS kept (x INTEGER)";
  StoreFile writer(file, StoreFile::Users::AllProcesses, {kTable});
  StoreFile reader(file, StoreFile::Users::AllProcesses, {kTable});
  // 2 is FULL: each commit waits for the disk.
  const auto synchronous = [&] { return writer.Query("PRAGMA synchronous").at(0).at(0); };

  writer.TransactUnsynced([&] { writer.Query("INSERT INTO kept VALUES (1)"); });
  EXPECT_EQ(synchronous(), "2");
  EXPECT_THROW(writer.TransactUnsynced([&] {
    writer.Query("INSERT INTO kept VALUES (2)");
    throw SqLiteError("no room");
  }),
               SqLiteError);
  EXPECT_EQ(synchronous(), "2");
  // Within a transaction it is part of it, whose commit waits.
  writer.Transact([&] {
    writer.TransactUnsynced([&] { writer.Query("INSERT INTO kept VALUES (3)"); });
    EXPECT_EQ(reader.Query("SELECT x FROM kept"), SqLiteHelper::Rows{{"1"}});
  });
  EXPECT_EQ(synchronous(), "2");
  writer.SyncLog();
  EXPECT_EQ(reader.Query("SELECT x FROM kept ORDER BY x"), (SqLiteHelper::Rows{{"1"}, {"3"}}));
}

TEST(StoreFiles, AKeptLogIsLeftEmptyAtTheCloseAndServesTheNextOpening) {
  const TempFolder folder;
  const Path file = folder / "kept.sqlite";
  constexpr const char* kTable = "CREATE TABLE IF NOT EXISTS kept (x INTEGER)";
  {
    StoreFile writer(file, StoreFile::Users::AllProcesses, {kTable});
    writer.KeepLog();
    writer.Transact([&] { writer.Query("INSERT INTO kept VALUES (1)"); });
  }
  const Path log = file.string() + "-wal";
  ASSERT_TRUE(std::filesystem::exists(log));
  EXPECT_EQ(std::filesystem::file_size(log), 0u);
  EXPECT_TRUE(std::filesystem::exists(file.string() + "-shm"));
  StoreFile reader(file, StoreFile::Users::AllProcesses, {kTable});
  EXPECT_EQ(reader.Query("SELECT x FROM kept"), SqLiteHelper::Rows{{"1"}});
}

// Statements are kept prepared from one run to the next, which must leave each run as if its statement were new.
TEST(StoreFiles, AStatementRunAgainIsAsIfNew) {
  const TempFolder folder;
  const Path file = folder / "kept.sqlite";
  constexpr const char* kTable = "CREATE TABLE IF NOT EXISTS kept (x INTEGER PRIMARY KEY, y)";
  {
    StoreFile store(file, StoreFile::Users::OneProcess, {kTable});
    constexpr const char* kInsert = "INSERT INTO kept VALUES (?, ?)";
    store.Query(kInsert, int64_t{1}, std::string("one"));
    // A value not given this time is none, not the last one's.
    store.Query(kInsert, int64_t{2});
    EXPECT_THROW(store.Query(kInsert, int64_t{1}, std::string("again")), SqLiteError);
    store.Query(kInsert, int64_t{3}, std::string("three"));

    constexpr const char* kAll = "SELECT x, y FROM kept ORDER BY x";
    const SqLiteHelper::Rows all{{"1", "one"}, {"2", ""}, {"3", "three"}};
    EXPECT_EQ(store.Query(kAll), all);
    // The same statement, run while its rows are being read, reads them all too, and so does the one outside.
    SqLiteHelper::Rows outer;
    store.ForEachRow(
        [&](SqLiteHelper::Texts& row) {
          EXPECT_EQ(store.Query(kAll), all);
          outer.push_back(row);
        },
        kAll);
    EXPECT_EQ(outer, all);
    // One left halfway begins again at the first row.
    EXPECT_THROW(store.ForEachRow([](SqLiteHelper::Texts&) { throw SqLiteError("enough"); }, kAll), SqLiteError);
    EXPECT_EQ(store.Query(kAll), all);
    // A changed table is read as it is now.
    constexpr const char* kEverything = "SELECT * FROM kept WHERE x = 1";
    EXPECT_EQ(store.Query(kEverything), (SqLiteHelper::Rows{{"1", "one"}}));
    store.Query("ALTER TABLE kept ADD COLUMN z DEFAULT 'new'");
    EXPECT_EQ(store.Query(kEverything), (SqLiteHelper::Rows{{"1", "one", "new"}}));
  }
  // It is closed, and lets go of the file, with its statements kept.
  StoreFile again(file, StoreFile::Users::OneProcess, {kTable});
  EXPECT_EQ(again.Query("SELECT COUNT(*) FROM kept"), SqLiteHelper::Rows{{"3"}});
}

/// Keeps a write of the accounts open for `seconds` on another thread, from when this returns; gives the Clock time at
/// which its commit was over.
std::jthread HoldAWrite(Database& accounts, double seconds, std::atomic<double>& committed) {
  std::latch holding(1);
  std::jthread writer([&accounts, seconds, &committed, &holding] {
    accounts.Transact([&] {
      accounts.Query("INSERT OR REPLACE INTO saved_roles VALUES (1000)");
      holding.count_down();
      std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    });
    committed = Clock::Seconds();
  });
  holding.wait();
  return writer;
}

TEST(StoreFiles, AWriterOfTheAccountsGoesOnAsSoonAsTheOneBeforeItHasCommitted) {
  const TempFolder folder;
  Database first(folder.Root()), second(folder.Root());
  pb::net_login account;
  account.set_channel_uid("ann");
  account.mutable_device()->set_label("phone");
  const Uid ann = second.FindOrCreateRole(account);

  // Retrying at growing intervals, it would wake up to 100 ms after the file was free.
  std::atomic<double> committed = 0;
  std::jthread writer = HoldAWrite(first, 0.25, committed);
  // What this thread waited for a processor, once woken, is the machine's business, not the store's.
  const double waitedBefore = ThisThread::SecondsWaitingForAProcessor().value_or(0);
  second.NoteSave(ann);
  const double noted = Clock::Seconds();
  const double waited = ThisThread::SecondsWaitingForAProcessor().value_or(0) - waitedBefore;
  // Only after the writer's thread has gone on: woken as the turn is let go, this may finish before the writer has
  // taken the time of its commit.
  writer.join();
  EXPECT_LT(noted - committed - waited, 0.04) << "of which " << waited << " s waiting for a processor";
  EXPECT_TRUE(second.HasSave(ann));

  // A claimant that has not changed writes nothing, so it waits for nobody.
  writer = HoldAWrite(first, 0.5, committed);
  const double start = Clock::Seconds(), waitedAtStart = ThisThread::SecondsWaitingForAProcessor().value_or(0);
  second.SetClaimant(ann, account.device());
  EXPECT_LT(Clock::Seconds() - start - (ThisThread::SecondsWaitingForAProcessor().value_or(0) - waitedAtStart), 0.25);
  writer.join();
  account.mutable_device()->set_label("tablet");
  second.SetClaimant(ann, account.device());
  EXPECT_EQ(first.Claimant(ann).label(), "tablet");
}

}  // namespace
}  // namespace server
