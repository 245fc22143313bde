// A login whose role another process holds and never lets go of.
#include <csignal>

#include "base/system/clock.h"
#include "server/store/role_lock.h"
#include "support/server/local_server.h"
#include "support/server/wire_client.h"

namespace server {
namespace {

using testing::HasSubstr;
using testing::ThrowsMessage;

TEST(RoleLocks, ALoginGivesUpOnAHolderThatNeverYieldsAndSaysSo) {
  LocalServer server;
  Uid roleId = 0;
  {
    WireClient first(server.Port());
    first.LogIn("ann");
    roleId = first.roleId;
  }
  // This process holds the role, deaf to the server's asking it to yield.
  struct sigaction deaf = {};
  struct sigaction before = {};
  deaf.sa_handler = SIG_IGN;
  sigaction(RoleLock::kYieldSignal, &deaf, &before);
  const ScopeExit hearing([&] { sigaction(RoleLock::kYieldSignal, &before, nullptr); });
  RoleLock held(server.Data() / "server", roleId);
  // The first connection's process lets go as it ends.
  ASSERT_TRUE(held.Take([end = Clock::Seconds() + 10] { return Clock::Seconds() < end; }));

  // The server tries for a few seconds, within the client's patience, then refuses.
  WireClient second(server.Port());
  EXPECT_THAT([&] { second.LogIn("ann"); }, ThrowsMessage<Error>(HasSubstr("1004006")));
}

}  // namespace
}  // namespace server
