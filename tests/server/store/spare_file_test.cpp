// The file of a process's next new role, made ahead of its login: what the login then does with it, and what becomes
// of one that a process left.
#include <sys/stat.h>
#include <unistd.h>

#include "base/object/scope_exit.h"
#include "server/store/disk.h"
#include "server/store/role_store.h"
#include "support/base/in_child.h"
#include "support/base/temp_folder.h"

namespace server {
namespace {

using Names = std::vector<std::string>;

Names FilesIn(const Path& folder) {
  Names names;
  std::error_code missing;
  for (const auto& entry : std::filesystem::directory_iterator(folder, missing))
    names.push_back(entry.path().filename().string());
  std::ranges::sort(names);
  return names;
}

ino_t InodeOf(const Path& file) {
  struct stat status{};
  return stat(file.c_str(), &status) == 0 ? status.st_ino : 0;
}

nlink_t LinksOf(const Path& file) {
  struct stat status{};
  return stat(file.c_str(), &status) == 0 ? status.st_nlink : 0;
}

Names SpareOf(pid_t process) {
  const std::string file = Format("{0}.sqlite", process);
  return {file, file + "-shm", file + "-wal"};
}

/// Every process's, as `PROCESS/NAME`.
Names SparesIn(const Path& spares) {
  Names names;
  for (const std::string& process : FilesIn(spares)) {
    for (const std::string& name : FilesIn(spares / process)) names.push_back(process + "/" + name);
  }
  return names;
}

/// The waits for the disk while it lasts, by the name of what was waited for.
class WaitsSeen {
 public:
  WaitsSeen() {
    WatchDiskWaits([this](const Path& path) { m_Seen.push_back(path.filename().string()); });
  }
  ~WaitsSeen() { WatchDiskWaits({}); }
  Names Take() { return std::exchange(m_Seen, {}); }

 private:
  Names m_Seen;
};

class SpareFiles : public testing::Test {
 protected:
  SpareFiles() { m_Accounts.CatchUpWithFolder(); }

  const Path& Root() const { return m_Folder.Root(); }
  Path Spares() const { return Database::SpareFolderIn(Root()); }
  Path SpareFile() const { return StoreFile::SpareFileIn(Spares()); }
  Path RoleFile(Uid roleId) const { return Database::RoleFileIn(Root(), roleId); }
  /// The role's new file and the waits for the disk that its making cost.
  Names Open(Uid roleId, const std::string& name = "") {
    WaitsSeen waits;
    RoleStore store(Root(), roleId, m_Accounts);
    const Names made = waits.Take();
    RoleRecord record = store.LoadRecord();
    EXPECT_EQ(record.summary.name(), "");
    record.summary.set_name(name);
    store.SaveRecord(record);
    return made;
  }
  std::string NameOf(Uid roleId) { return RoleStore(Root(), roleId, m_Accounts).LoadRecord().summary.name(); }

  const TempFolder m_Folder;
  Database m_Accounts{m_Folder.Root()};
};

TEST_F(SpareFiles, ANewRolesFileIsTheSpareLinkedIntoPlaceWithOneWaitForItsFolder) {
  WaitsSeen waits;
  RoleStore::MakeSpare(Root());
  EXPECT_EQ(FilesIn(SpareFile().parent_path()), SpareOf(getpid()));
  EXPECT_EQ(waits.Take(), Names{SpareFile().filename().string()});
  const ino_t spare = InodeOf(SpareFile());
  const ino_t log = InodeOf(SpareFile().string() + "-wal");

  EXPECT_EQ(Open(7, "ann"), Names{"07"});
  EXPECT_EQ(InodeOf(RoleFile(7)), spare);
  EXPECT_EQ(InodeOf(RoleFile(7).string() + "-wal"), log);
  EXPECT_EQ(FilesIn(RoleFile(7).parent_path()), (Names{"7.sqlite", "7.sqlite-shm", "7.sqlite-wal"}));
  EXPECT_EQ(NameOf(7), "ann");
  // The spare's names go as the next is made, and leave the role's files as they are.
  RoleStore::MakeSpare(Root());
  EXPECT_NE(InodeOf(SpareFile()), spare);
  EXPECT_EQ(LinksOf(RoleFile(7)), 1u);
  EXPECT_EQ(LinksOf(RoleFile(7).string() + "-wal"), 1u);
  EXPECT_EQ(NameOf(7), "ann");
  // Its log is taken for one whose name is on the disk: the next opening waits for no folder.
  WaitsSeen again;
  const RoleStore store(Root(), 7, m_Accounts);
  EXPECT_EQ(again.Take(), Names{});
}

TEST_F(SpareFiles, AProcesssSpareIsUsedOnceAndMadeAgainWhereItIsMissing) {
  RoleStore::MakeSpare(Root());
  const ino_t first = InodeOf(SpareFile());
  EXPECT_EQ(Open(7), Names{"07"});
  // None is left for the next: it is made as if there had never been one.
  EXPECT_EQ(Open(8, "bob"), (Names{Format("8.sqlite.draft-{0}", getpid()), "08"}));
  EXPECT_NE(InodeOf(RoleFile(8)), first);
  EXPECT_EQ(NameOf(8), "bob");

  RoleStore::MakeSpare(Root());
  const ino_t second = InodeOf(SpareFile());
  EXPECT_EQ(FilesIn(SpareFile().parent_path()), SpareOf(getpid()));
  // Made already, it is not made again.
  WaitsSeen waits;
  RoleStore::MakeSpare(Root());
  EXPECT_EQ(waits.Take(), Names{});
  EXPECT_EQ(InodeOf(SpareFile()), second);
  EXPECT_EQ(Open(9, "cy"), Names{"09"});
  EXPECT_EQ(InodeOf(RoleFile(9)), second);
  EXPECT_EQ(NameOf(9), "cy");
}

// A crash before a new role's file had its name leaves its log: the spare is not used over it, and serves the next.
TEST_F(SpareFiles, ANewRoleWhoseLogIsThereAlreadyIsMadeWithoutTheSpareWhichIsKeptWhole) {
  RoleStore::MakeSpare(Root());
  const ino_t spare = InodeOf(SpareFile());
  m_Folder.Write("roles/07/7.sqlite-wal", "");
  EXPECT_EQ(Open(7, "ann"), (Names{Format("7.sqlite.draft-{0}", getpid()), "07"}));
  EXPECT_EQ(FilesIn(SpareFile().parent_path()), SpareOf(getpid()));
  EXPECT_EQ(NameOf(7), "ann");
  EXPECT_EQ(Open(8), Names{"08"});
  EXPECT_EQ(InodeOf(RoleFile(8)), spare);
}

// Where the spare's file cannot be linked, as on a full disk, its log and index are the new file's already: the file is
// made from a draft, and finds them there.
TEST_F(SpareFiles, ASpareWhoseFileCannotBeLinkedLeavesTheRolesFileToBeMadeWhole) {
  RoleStore::MakeSpare(Root());
  std::filesystem::remove(SpareFile());
  EXPECT_EQ(Open(7, "ann"), (Names{Format("7.sqlite.draft-{0}", getpid()), "07"}));
  EXPECT_EQ(NameOf(7), "ann");
  EXPECT_EQ(LinksOf(RoleFile(7)), 1u);
  // Taken once, it is not taken again.
  EXPECT_EQ(Open(8, "bob"), (Names{Format("8.sqlite.draft-{0}", getpid()), "08"}));
  EXPECT_EQ(NameOf(8), "bob");
}

// The processes make their spares at the same moments, as their clients leave: each new name locks its folder.
TEST_F(SpareFiles, EachProcessMakesItsSpareInAFolderOfItsOwnWhichGoesWithIt) {
  RoleStore::MakeSpare(Root());
  EXPECT_TRUE(base::InChild([&]() -> int {
    RoleStore::MakeSpare(Root());
    const bool apart = SpareFile().parent_path() != StoreFile::SpareFileIn(Spares(), getppid()).parent_path();
    std::exit(apart && FilesIn(SpareFile().parent_path()) == SpareOf(getpid()) ? 0 : 1);
  }));
  EXPECT_EQ(FilesIn(Spares()), Names{std::to_string(getpid())});
  EXPECT_EQ(FilesIn(SpareFile().parent_path()), SpareOf(getpid()));
}

TEST_F(SpareFiles, ASpareLeftByAnEndedProcessIsNeverTakenAndGoesAtTheStart) {
  // As a process of this number left them at a crash, and another process; its own goes as a process ends.
  for (const pid_t process : {getpid(), 99'999}) {
    for (const std::string& name : SpareOf(process))
      m_Folder.Write(Format("roles/spare/{0}/{1}", process, name), "left");
  }
  EXPECT_TRUE(base::InChild([&]() -> int {
    RoleStore::MakeSpare(Root());
    std::exit(SparesIn(Spares()).size() == 9 ? 0 : 1);
  }));
  // Its folder with them.
  EXPECT_THAT(FilesIn(Spares()), testing::UnorderedElementsAre(std::to_string(getpid()), "99999"));
  EXPECT_EQ(SparesIn(Spares()).size(), 6u);

  EXPECT_EQ(Open(7, "ann"), (Names{Format("7.sqlite.draft-{0}", getpid()), "07"}));
  EXPECT_EQ(NameOf(7), "ann");
  // What a crash after its taking leaves are further names of a role's files, which this process's own replaces
  // without writing through them.
  for (const std::string_view part : {"", "-wal", "-shm"}) {
    const std::string spare = SpareFile().string() + std::string(part);
    std::filesystem::remove(spare);
    std::filesystem::create_hard_link(RoleFile(7).string() + std::string(part), spare);
  }
  RoleStore::MakeSpare(Root());
  EXPECT_EQ(LinksOf(RoleFile(7)), 1u);
  EXPECT_EQ(NameOf(7), "ann");
  EXPECT_EQ(std::filesystem::file_size(SpareFile().string() + "-wal"), 0u);
  EXPECT_EQ(Open(8, "bob"), Names{"08"});
  EXPECT_EQ(NameOf(8), "bob");

  // The roles' own accounts, which a start finds for every role's file.
  m_Accounts.Query("INSERT INTO roles (id, channel, account) VALUES (7, '', 'ann'), (8, '', 'bob')");
  m_Accounts.CatchUpWithFolder();
  EXPECT_TRUE(FilesIn(Spares()).empty());
  // Nor are they taken for roles' files.
  pb::net_login account;
  account.set_channel_uid("cy");
  EXPECT_EQ(m_Accounts.FindOrCreateRole(account), 9);
}

}  // namespace
}  // namespace server
