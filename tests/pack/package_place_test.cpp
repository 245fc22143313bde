#include "pack/packer.h"

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <cerrno>
#include <cstddef>

#include "support/base/temp_folder.h"
#include "support/common.h"

namespace pack {
namespace {

/// From now on, this process's calls to exchange two names fail as on a kernel without the call: it cannot be undone,
/// so only a child of the test calls this.
bool WithoutExchange() {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_renameat2, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Where two names cannot be exchanged in one step, the packer writes the first package, and puts a repack in its place
// by moving the earlier one aside, leaving nothing beside it.
TEST(PackagePlace, AFileSystemThatCannotExchangeNamesStillTakesTheRepack) {
  TempFolder folder;
  folder.Write("content/items/wood.table", "table ResourceTable\n  Wood = 7  price=Cheap icon=\"wood\"\n");
  folder.Write("content/art/wood.png", "pixels");
  folder.Write("content/prices.table", "const Cheap = 3\n");
  const Path content = folder / "content", package = folder / "package";
  EXPECT_EXIT(
      {
        if (!WithoutExchange()) std::_Exit(2);
        if (!PackAndCheck(content, package).check.errors.empty()) std::_Exit(3);
        const std::string first = ReadFile(package / "Table.bytes");
        folder.Write("content/prices.table", "const Cheap = 4\n");
        if (!PackAndCheck(content, package).check.errors.empty()) std::_Exit(3);
        size_t beside = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Root())) ++beside;
        std::_Exit(ReadFile(package / "Table.bytes") != first && beside == 2 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace pack
