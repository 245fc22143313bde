// A role's own file: what a crash of the machine right after its making leaves of it, and what its close does.
#include <fstream>

#include "rules/protobuf/message.h"
#include "server/store/disk.h"
#include "server/store/role_store.h"
#include "support/base/log_capture.h"
#include "support/base/temp_folder.h"

namespace server {
namespace {

std::string BytesOf(const Path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Made as the login goes, or ahead of it.
TEST(RoleFiles, ANewRolesFileHoldsItsRecordFromTheMomentItHasItsName) {
  for (const bool spare : {false, true}) {
    SCOPED_TRACE(spare ? "made ahead" : "made at the login");
    const TempFolder folder;
    Database accounts(folder.Root());
    if (spare) RoleStore::MakeSpare(folder.Root());
    const Path file = Database::RoleFileIn(folder.Root(), 7);
    std::string named;
    {
      const RoleStore store(folder.Root(), 7, accounts);
      // All that a crash before the role's first commit leaves on the disk: its log holds nothing that was waited for.
      named = BytesOf(file);
    }
    for (const char* part : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + part);
    std::ofstream(file, std::ios::binary) << named;
    // As the login notes it, before its first commit.
    accounts.NoteSave(7);

    RoleStore again(folder.Root(), 7, accounts);
    EXPECT_EQ(again.LoadRecord().lastUid, 0);
    EXPECT_EQ(again.LoadRecord().summary.name(), "");
  }
}

// The logout's record is written without waiting for the disk, which the close then waits for, once for the log and
// once for the file that it is written back into; a visitor reading meanwhile keeps it in the log, which is then waited
// for all the same.
TEST(RoleFiles, TheLogoutReachesTheDiskAsTheStoreIsLetGoAndAVisitLeavesTheLogAsItFindsIt) {
  for (const bool visited : {false, true}) {
    SCOPED_TRACE(visited ? "visited" : "alone");
    const TempFolder folder;
    Database accounts(folder.Root());
    const Path file = Database::RoleFileIn(folder.Root(), 7);
    std::optional<StoreFile> visitor;
    std::vector<std::string> waits;
    {
      RoleStore store(folder.Root(), 7, accounts);
      if (visited) {
        visitor.emplace(file, StoreFile::Users::AllProcesses, std::initializer_list<const char*>{});
        visitor->Query("BEGIN");
        visitor->Query("SELECT COUNT(*) FROM record");
      }
      RoleRecord record = store.LoadRecord();
      record.summary.set_name("ann");
      WatchDiskWaits([&](const Path& path) { waits.push_back(path.filename().string()); });
      store.SaveRecord(record);
      EXPECT_TRUE(waits.empty());
    }
    WatchDiskWaits({});
    if (visited) {
      EXPECT_GE(std::ranges::count(waits, "7.sqlite-wal"), 1);
      visitor.reset();
    } else {
      EXPECT_EQ(waits, (std::vector<std::string>{"7.sqlite-wal", "7.sqlite"}));
      // A copy of the file alone is whole.
      const Path copy = folder / "copy.sqlite";
      std::ofstream(copy, std::ios::binary) << BytesOf(file);
      StoreFile copied(copy, StoreFile::Users::AllProcesses, {});
      EXPECT_EQ(ParseMessage<pb::role_login>(copied.Query("SELECT summary FROM record").at(0).at(0)).name(), "ann");
    }
    // Nobody holds the role: the visit is the last connection to close, and leaves the log emptied.
    EXPECT_EQ(RoleStore::Peek(folder.Root(), 7).value().name(), "ann");
    ASSERT_TRUE(std::filesystem::exists(file.string() + "-wal"));
    EXPECT_EQ(std::filesystem::file_size(file.string() + "-wal"), 0u);
    EXPECT_TRUE(std::filesystem::exists(file.string() + "-shm"));
  }
}

// A login reads the rows in groups of about a MiB, each a key's rows whole: a container split in two would reach the
// client as two of one tid, the later replacing the earlier.
TEST(RoleFiles, ALoginsGroupsBreakBetweenContainersOnlyAndOncePastAMebibyte) {
  const TempFolder folder;
  Database accounts(folder.Root());
  RoleStore store(folder.Root(), 7, accounts);
  // Some 900 kB a container.
  constexpr int64_t kContainers = 3, kStacks = 12'000;
  store.Transact([&] {
    for (Tid container = 1; container <= kContainers; ++container) {
      for (Uid uid = 1; uid <= kStacks; ++uid) {
        pb::resource stack;
        stack.set_uid(uid);
        store.Put({RoleStore::Kind::Stack, container, uid}, SerializeMessage(stack));
      }
    }
  });
  std::vector<std::vector<std::pair<Tid, int>>> groups;
  store.LoadInGroups([&](RoleStore::Kind kind, RoleState& group) {
    EXPECT_EQ(kind, RoleStore::Kind::Stack);
    auto& held = groups.emplace_back();
    for (const auto& [tid, container] : group.resources.resource_container_map()) {
      held.emplace_back(tid, container.resources_size());
    }
    std::ranges::sort(held);
  });
  using Held = std::vector<std::pair<Tid, int>>;
  EXPECT_EQ(groups, (std::vector<Held>{{{1, kStacks}, {2, kStacks}}, {{3, kStacks}}}));
}

// An emptied file is no damaged one, whatever its log still holds: the look for damage leaves both as they are.
TEST(RoleFiles, AnEmptiedFileWithAFullLogIsNoDamageAndIsLeftEmpty) {
  const TempFolder folder;
  Database accounts(folder.Root());
  const Path file = Database::RoleFileIn(folder.Root(), 7);
  std::string log;
  {
    RoleStore store(folder.Root(), 7, accounts);
    RoleRecord record = store.LoadRecord();
    record.summary.set_name("ann");
    store.SaveRecord(record);
    log = BytesOf(file.string() + "-wal");
  }
  ASSERT_FALSE(log.empty());
  std::filesystem::resize_file(file, 0);
  std::ofstream(file.string() + "-wal", std::ios::binary) << log;
  EXPECT_NO_THROW(RoleStore::ThrowIfDamaged(folder.Root(), 7));
  EXPECT_EQ(std::filesystem::file_size(file), 0u);
  EXPECT_EQ(BytesOf(file.string() + "-wal"), log);
}

// An older server kept every role's record and rows in the accounts' file: a role's first open takes them into a file
// of its own, and they leave the accounts' file.
TEST(RoleFiles, ARoleKeptInTheAccountsFileMovesIntoItsOwnAtItsFirstOpen) {
  const TempFolder folder;
  Database accounts(folder.Root());
  pb::role_login summary;
  summary.set_name("ann");
  accounts.Query(
      "INSERT INTO roles (id, channel, account, summary, last_uid) VALUES (7, 'c', 'ann', CAST(? AS BLOB), 42)",
      SerializeMessage(summary));
  accounts.Query("CREATE TABLE state (role INTEGER, kind INTEGER, key INTEGER, subkey INTEGER, value BLOB)");
  accounts.Query("INSERT INTO state VALUES (7, 1, 2, 3, CAST('x' AS BLOB))");
  {
    RoleStore store(folder.Root(), 7, accounts);
    const RoleRecord record = store.LoadRecord();
    EXPECT_EQ(record.summary.name(), "ann");
    EXPECT_EQ(record.lastUid, 42);
  }
  StoreFile own(Database::RoleFileIn(folder.Root(), 7), StoreFile::Users::AllProcesses, {});
  EXPECT_EQ(own.Query("SELECT kind, key, subkey, value FROM state"), (SqLiteHelper::Rows{{"1", "2", "3", "x"}}));
  EXPECT_TRUE(accounts.Query("SELECT role FROM state").empty());
}

// A save that is refused is moved aside with its log, out of the way of anything written later, and the log of the
// refusal says under which name the file itself is kept.
TEST(RoleFiles, AnEmptiedSaveIsSetAsideWithItsLogAndTheRefusalSaysWhere) {
  const TempFolder folder;
  Database accounts(folder.Root());
  const Path file = Database::RoleFileIn(folder.Root(), 7);
  {
    RoleStore store(folder.Root(), 7, accounts);
  }
  accounts.NoteSave(7);
  ASSERT_TRUE(std::filesystem::exists(file.string() + "-wal"));
  std::filesystem::resize_file(file, 0);

  const base::LogCapture log;
  EXPECT_THROW(RoleStore(folder.Root(), 7, accounts), UnreadableSave);
  std::optional<Path> kept, keptLog;
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("7.sqlite.unreadable-")) kept = entry.path();
    if (name.starts_with("7.sqlite-wal.unreadable-")) keptLog = entry.path();
  }
  ASSERT_TRUE(kept);
  EXPECT_TRUE(keptLog);
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_FALSE(std::filesystem::exists(file.string() + "-wal"));
  EXPECT_THAT(log.Errors(), testing::Contains(testing::HasSubstr(Format("it is kept as {0}", kept->string()))));
}

}  // namespace
}  // namespace server
