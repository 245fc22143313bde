// A role's own file: what a crash of the machine right after its making leaves of it.
#include <fstream>

#include "server/store/role_store.h"
#include "support/base/temp_folder.h"

namespace server {
namespace {

std::string BytesOf(const Path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(RoleFiles, ANewRolesFileHoldsItsRecordFromTheMomentItHasItsName) {
  const TempFolder folder;
  Database accounts(folder.Root());
  const Path file = Database::RoleFolderIn(folder.Root()) / "7.sqlite";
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

}  // namespace
}  // namespace server
