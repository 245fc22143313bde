// What a server's start makes of its data folder: the drafts that a crash left, and a folder that another server uses.
#include <unistd.h>

#include "base/text/text.h"
#include "server/store/folder_lock.h"
#include "server/store/role_store.h"
#include "support/base/in_child.h"
#include "support/base/temp_folder.h"

namespace server {
namespace {

using testing::HasSubstr;

// A draft is a whole new file under another name until it has its own, so one found at the start was left by a crash:
// of a role's file in its folder or in the roles' folder of an older server, or of the accounts' file.
TEST(DataFolder, TheDraftsThatACrashLeftGoAtTheStartAndEverythingElseStays) {
  const TempFolder folder;
  Database accounts(folder.Root());
  pb::net_login ann;
  ann.set_channel_uid("ann");
  const Uid annId = accounts.FindOrCreateRole(ann);
  const Path annFile = Database::RoleFileIn(folder.Root(), annId);
  {
    const RoleStore store(folder.Root(), annId, accounts);
  }
  const std::string drafts[] = {
      Format("roles/{0}/{1}.sqlite.draft-4242", annFile.parent_path().filename().string(), annId),
      "roles/07/7.sqlite.draft-17",
      "roles/8.sqlite.draft-18",
      "roles.sqlite.draft-19",
  };
  for (const std::string& draft : drafts) folder.Write(draft, "half made");
  const std::string kept = annFile.string() + ".unreadable-5";
  WriteFile(kept, "set aside");
  folder.Write("roles/notes", "not a role's");

  accounts.CatchUpWithFolder();
  for (const std::string& draft : drafts) EXPECT_FALSE(std::filesystem::exists(folder / draft)) << draft;
  EXPECT_FALSE(std::filesystem::exists(Database::RoleFileIn(folder.Root(), 8).string() + ".draft-18"));
  EXPECT_EQ(ReadFile(kept), "set aside");
  EXPECT_EQ(ReadFile(folder / "roles/notes"), "not a role's");
  EXPECT_TRUE(std::filesystem::exists(annFile));
  EXPECT_TRUE(std::filesystem::exists(annFile.string() + "-wal"));
}

// The lock is the process's own: a second start in another process is refused, and is let in once the first has gone.
TEST(DataFolder, AFolderThatAServerHoldsRefusesAnotherAndNamesTheHolder) {
  const TempFolder folder;
  const Path data = folder / "server";
  std::optional<FolderLock> held(std::in_place, data);
  const pid_t holder = getpid();
  EXPECT_TRUE(base::InChild([&] {
    try {
      const FolderLock second(data);
    } catch (const Error& error) {
      const std::string said = error.what();
      const bool names = said.find(data.string()) != std::string::npos &&
                         said.find(Format("process {0}", holder)) != std::string::npos &&
                         said.find("--data") != std::string::npos;
      return names ? 0 : 2;
    }
    return 1;
  }));
  held.reset();
  EXPECT_TRUE(base::InChild([&] {
    const FolderLock taken(data);
    return 0;
  }));
}

}  // namespace
}  // namespace server
