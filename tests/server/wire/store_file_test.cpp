// The server's SQLite files: how a new one is made, and what a commit that does not wait for the disk leaves.
#include "server/store/database.h"
#include "support/base/temp_folder.h"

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

}  // namespace
}  // namespace server
