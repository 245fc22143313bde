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

/// Deaf to the server's asking this process to yield, for as long as it lives; the asking waits to be noticed.
class Deaf {
 public:
  Deaf() {
    sigemptyset(&m_Yield);
    sigaddset(&m_Yield, RoleLock::kYieldSignal);
    struct sigaction ignored = {};
    ignored.sa_handler = SIG_IGN;
    sigaction(RoleLock::kYieldSignal, &ignored, &m_Handler);
    // Blocked, an ignored signal is still kept until it is taken.
    pthread_sigmask(SIG_BLOCK, &m_Yield, &m_Mask);
  }
  Deaf(const Deaf&) = delete;
  ~Deaf() {
    pthread_sigmask(SIG_SETMASK, &m_Mask, nullptr);
    sigaction(RoleLock::kYieldSignal, &m_Handler, nullptr);
  }

  /// Whether it has been asked since it last looked.
  bool WasAsked() {
    const timespec now{};
    bool asked = false;
    while (sigtimedwait(&m_Yield, nullptr, &now) > 0) asked = true;
    return asked;
  }

  /// Whether it is asked within so many seconds from now, whatever it was asked before.
  bool IsAskedWithin(double seconds) {
    const timespec now{};
    while (sigtimedwait(&m_Yield, nullptr, &now) > 0) continue;
    const auto whole = static_cast<time_t>(seconds);
    const timespec wait{whole, static_cast<long>((seconds - whole) * 1e9)};
    return sigtimedwait(&m_Yield, nullptr, &wait) > 0;
  }

 private:
  sigset_t m_Yield;
  sigset_t m_Mask;
  struct sigaction m_Handler = {};
};

/// A role of its own that this process holds and never lets go of.
class HeldRole : public testing::Test {
 protected:
  void SetUp() override {
    {
      WireClient first(server.Port());
      first.LogIn("ann");
      roleId = first.roleId;
    }
    held.emplace(server.Data() / "server", roleId);
    // The first connection's process lets go as it ends.
    ASSERT_TRUE(held->Take([end = Clock::Seconds() + 10] { return Clock::Seconds() < end; }));
  }

  // Before the server, so that it outlasts whatever the server's processes still send.
  Deaf deaf;
  LocalServer server;
  Uid roleId = 0;
  std::optional<RoleLock> held;
};

TEST_F(HeldRole, ALoginGivesUpOnAHolderThatNeverYieldsAndSaysSo) {
  deaf.WasAsked();
  // The server asks the holder to yield for a few seconds, within the client's patience, then refuses.
  WireClient second(server.Port());
  EXPECT_THAT([&] { second.LogIn("ann"); }, ThrowsMessage<Error>(HasSubstr("1004006")));
  EXPECT_TRUE(deaf.WasAsked());
}

// Else, once the role were free, it would take it for a client that is not there, from whoever logs in next.
TEST_F(HeldRole, ALoginWhoseClientHasLeftStopsAskingForTheRole) {
  {
    WireClient gone(server.Port());
    pb::net_login login;
    login.set_channel_id("1");
    login.set_channel_uid("ann");
    gone.Send(Cmd::Login.id, login);
  }
  usleep(1'500'000);  // well within the seconds that it would go on asking for
  EXPECT_FALSE(deaf.IsAskedWithin(1));
}

}  // namespace
}  // namespace server
