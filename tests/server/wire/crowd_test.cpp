// Logins while other processes write the accounts file, which every connection's process shares, and one after
// another in the same process.
#include <poll.h>
#include <sys/syscall.h>

#include <fstream>
#include <latch>
#include <thread>

#include "base/object/scope_exit.h"
#include "base/system/clock.h"
#include "base/text/text.h"
#include "rules/protobuf/net_logic.pb.h"
#include "server/store/database.h"
#include "server/store/role_lock.h"
#include "server/wire/connection.h"
#include "server/wire/listener.h"
#include "support/server/local_server.h"
#include "support/server/wire_client.h"

namespace server {
namespace {

// Longer than one statement waits for the file, shorter than the client waits for a reply.
constexpr auto kHeldFor = std::chrono::milliseconds(3500);

TEST(Crowds, ANewRoleLogsInWhileAnotherProcessHoldsTheAccountsAWhile) {
  LocalServer server;
  WireClient(server.Port()).LogIn("ann");
  const Path folder = server.Data() / "server";
  Database accounts(folder);
  accounts.Query("BEGIN IMMEDIATE");
  std::jthread holder([&] {
    // Within what a request waits for the file, 1.5 s: one held longer refuses the login as busy.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    accounts.Query("COMMIT");
  });

  WireClient bob(server.Port());
  bob.LogIn("bob");
  holder.join();
  EXPECT_NE(bob.roleId, 0);
  EXPECT_TRUE(Database(folder).HasSave(bob.roleId));
}

TEST(Crowds, AReturningRoleThatChangesNothingWaitsForNoWriterOfTheAccounts) {
  LocalServer server;
  WireClient(server.Port()).LogIn("ann");
  // Her save noted and her row on the boards since her first login, there is nothing to write of her.
  Database accounts(server.Data() / "server");
  accounts.Query("BEGIN IMMEDIATE");
  std::jthread holder([&] {
    std::this_thread::sleep_for(kHeldFor);
    accounts.Query("COMMIT");
  });
  const double start = Clock::Seconds();
  WireClient(server.Port()).LogIn("ann");
  EXPECT_LT(Clock::Seconds() - start, 1.5);
}

TEST(Crowds, EveryNewRoleOfACrowdLogsIn) {
  constexpr int kClients = 16;
  constexpr int kRolesEach = 50;
  LocalServer server;
  std::latch start(kClients);
  std::vector<std::jthread> clients;
  for (int client = 0; client < kClients; ++client) {
    clients.emplace_back([&, client] {
      start.arrive_and_wait();
      for (int role = 0; role < kRolesEach; ++role) {
        const std::string account = Format("new{0}", client * kRolesEach + role);
        try {
          WireClient(server.Port()).LogIn(account);
        } catch (const std::exception& error) {
          ADD_FAILURE() << account << ": " << error.what();
        }
      }
    });
  }
  clients.clear();
}

/// The sockets that a process has open: a process that waits for a connection has only the one to the listener.
int SocketsOf(pid_t process) {
  int sockets = 0;
  for (const auto& entry : std::filesystem::directory_iterator(Format("/proc/{0}/fd", process))) {
    std::error_code gone;
    sockets += std::filesystem::read_symlink(entry, gone).string().starts_with("socket:");
  }
  return sockets;
}

/// Whether the process has been sent the signal and has not yet taken it, as a stopped process keeps it.
bool IsPending(pid_t process, int signal) {
  std::ifstream status(Format("/proc/{0}/status", process));
  for (std::string line; std::getline(status, line);) {
    if (!line.starts_with("ShdPnd:") && !line.starts_with("SigPnd:")) continue;
    if ((std::stoull(line.substr(line.find_first_not_of(" \t", 7)), nullptr, 16) >> (signal - 1) & 1) != 0) {
      return true;
    }
  }
  return false;
}

/// The letter of the process's state, such as 'S' for one that sleeps and 'Z' for one that has ended and has not been
/// reaped; 0 for one that has gone.
char StateOf(pid_t process) {
  std::ifstream status(Format("/proc/{0}/stat", process));
  std::string line;
  std::getline(status, line);
  // The state follows the name, which is in brackets and may hold spaces.
  const size_t nameEnd = line.rfind(')');
  return nameEnd == std::string::npos || nameEnd + 2 >= line.size() ? 0 : line[nameEnd + 2];
}

/// Until the process is in that state, as a signal that stops or kills it takes effect after the call that sends it.
void AwaitState(pid_t process, char state) {
  for (const double end = Clock::Seconds() + 10; StateOf(process) != state;) {
    ASSERT_LT(Clock::Seconds(), end) << "process " << process << " is in state " << StateOf(process);
    usleep(1'000);
  }
}

/// The process sleeps in a poll: once it has let go of its connection, that is its wait for the next one, and it has
/// told the listener so. Where the system hides what a process waits in, that it sleeps is all that can be told.
bool SleepsInPoll(pid_t process) {
  if (StateOf(process) != 'S') return false;
  std::string waitsIn;
  std::getline(std::ifstream(Format("/proc/{0}/wchan", process)), waitsIn);
  return waitsIn.empty() || waitsIn == "0" || waitsIn.find("poll") != std::string::npos;
}

/// Until the process, whose connection has closed, has let go of it, made its next role's file and gone to wait for the
/// next connection, which the listener then hands it; and until it has let go of the role, if one is given.
void AwaitIdle(LocalServer& server, pid_t process, Uid roleId = 0) {
  const Path spare =
      StoreFile::SpareFileIn(Database::SpareFolderIn(server.Data() / "server"), process).string() + "-shm";
  for (const double end = Clock::Seconds() + 10; (roleId != 0 && server.Holder(roleId) != 0) ||
                                                 SocketsOf(process) > 1 || !std::filesystem::exists(spare) ||
                                                 !SleepsInPoll(process);) {
    ASSERT_LT(Clock::Seconds(), end) << "the process keeps the role or the connection, or makes no next file";
    usleep(10'000);
  }
}

// A process whose client has left serves the next connection, and nothing of the last role stays with it.
TEST(Crowds, TheNextRoleOfAProcessFindsNothingOfTheLast) {
  using namespace small_game;
  LocalServer server;
  pid_t process = 0;
  Uid annId = 0;
  {
    WireClient ann(server.Port());
    ann.LogIn("ann");
    pb::net_tarnwick sow;
    sow.add_requests()->set_entity_uid(kFarm);
    sow.mutable_requests(0)->set_flow_id(kSow);
    ASSERT_TRUE(ann.Ask(Cmd::TarnwickDo, sow).status());
    process = server.Holder(annId = ann.roleId);
  }
  AwaitIdle(server, process, annId);

  WireClient bob(server.Port());
  const RoleState state = bob.LogIn("bob");
  EXPECT_EQ(server.Holder(bob.roleId), process);
  EXPECT_EQ(Held(state, kWood), 0);
  EXPECT_EQ(Held(state, kSapling), 2);
  EXPECT_EQ(PropertyOf(state, kFarm, kSown), 0);
  // And ann's own are kept.
  const RoleState again = WireClient(server.Port()).LogIn("ann");
  EXPECT_EQ(Held(again, kWood), 1);
  EXPECT_EQ(PropertyOf(again, kFarm, kSown), 1);
}

// A connection that ends in an error may leave its process in any state: the process ends, and serves no other.
TEST(Crowds, AProcessWhoseConnectionEndsInAnErrorServesNoOther) {
  LocalServer server;
  WireClient ann(server.Port());
  ann.LogIn("ann");
  const pid_t process = server.Holder(ann.roleId);
  ann.SendPayload("\x08");  // no envelope's bytes
  ann.AwaitClose();
  for (const double end = Clock::Seconds() + 10; std::ranges::count(server.Process().Children(), process) > 0;) {
    ASSERT_LT(Clock::Seconds(), end) << "the process waits for the next connection";
    usleep(10'000);
  }
  WireClient bob(server.Port());
  EXPECT_NO_THROW(bob.LogIn("bob"));
}

// A yield or a request to give way that reaches a process after its client has left is for a role that it no longer
// holds: the process keeps waiting, and serves the next connection.
TEST(Crowds, ALateYieldOrRequestToGiveWayLeavesAWaitingProcessToTheNextConnection) {
  LocalServer server;
  for (const int late : {RoleLock::kYieldSignal, kGiveWaySignal}) {
    SCOPED_TRACE(late);
    pid_t process = 0;
    Uid annId = 0;
    {
      WireClient ann(server.Port());
      ann.LogIn("ann");
      process = server.Holder(annId = ann.roleId);
    }
    AwaitIdle(server, process, annId);
    ASSERT_EQ(kill(process, late), 0);
    for (const double end = Clock::Seconds() + 10; IsPending(process, late) || !SleepsInPoll(process);) {
      ASSERT_LT(Clock::Seconds(), end) << "the process does not go back to its wait";
      usleep(10'000);
    }
    Uid bobId = 0;
    {
      WireClient bob(server.Port());
      bob.LogIn("bob");
      EXPECT_EQ(server.Holder(bobId = bob.roleId), process);
    }
    // The only process that waits, for the next round's login.
    AwaitIdle(server, process, bobId);
  }
}

// A process that waits for a connection is killed, as the machine's out-of-memory killer would, after the listener has
// handed it a connection and before it could take it: the connection goes to another process, and the login is served.
TEST(Crowds, AConnectionHandedToAProcessThatIsKilledBeforeItTakesItIsServedByAnother) {
  LocalServer server;
  pid_t process = 0;
  Uid annId = 0;
  {
    WireClient ann(server.Port());
    ann.LogIn("ann");
    process = server.Holder(annId = ann.roleId);
  }
  AwaitIdle(server, process, annId);
  // Stopped, it cannot take what it is handed; the rest of the time that it takes to die is the kernel's.
  ASSERT_EQ(kill(process, SIGSTOP), 0);
  WireClient bob(server.Port());
  // The listener hands the connection on as soon as the handshake is over; a listener that the machine runs late hands
  // it to another process, and the login is served all the same.
  usleep(300'000);
  ASSERT_EQ(kill(process, SIGKILL), 0);
  bob.LogIn("bob");
  EXPECT_NE(server.Holder(bob.roleId), process);
  server.Process().AwaitOutput("has ended with signal 9");
  EXPECT_EQ(server.Process().Stop(), 1);
}

/// A copy of the socket on which the process, which waits for a connection, is handed its next one; or -1 where this
/// system lets no process take a copy of another's.
Descriptor ChannelOf(pid_t process) {
  const Descriptor handle(static_cast<int>(syscall(SYS_pidfd_open, process, 0)));
  for (const auto& entry : std::filesystem::directory_iterator(Format("/proc/{0}/fd", process))) {
    std::error_code gone;
    if (!std::filesystem::read_symlink(entry, gone).string().starts_with("socket:")) continue;
    const int number = std::stoi(entry.path().filename().string());
    return Descriptor(static_cast<int>(syscall(SYS_pidfd_getfd, static_cast<int>(handle), number, 0)));
  }
  return Descriptor(-1);
}

// Where every process that a connection is handed to ends before it takes it, the connection is closed after so many,
// rather than handed on for good.
TEST(Crowds, AConnectionThatSoManyProcessesEndBeforeTheyTakeItIsClosed) {
  constexpr int kLosses = Listener::kMostLosses;
  LocalServer server(SmallGame(), {"--idle", std::to_string(kLosses)});
  std::vector<std::pair<pid_t, Uid>> waiting;
  {
    // Each in a process of its own, as none waits while they are all there.
    std::deque<WireClient> players;
    for (int i = 0; i < kLosses; ++i) {
      players.emplace_back(server.Port()).LogIn(Format("player{0}", i));
      waiting.emplace_back(server.Holder(players.back().roleId), players.back().roleId);
    }
  }
  std::vector<Descriptor> channels;
  for (const auto& [process, roleId] : waiting) {
    AwaitIdle(server, process, roleId);
    channels.push_back(ChannelOf(process));
    if (channels.back() < 0) GTEST_SKIP() << "No copy of another process's socket can be taken here";
  }
  std::vector<pollfd> sources;
  for (const Descriptor& channel : channels) sources.push_back({channel, POLLIN});
  // Stopped, none can take what it is handed; and none is left stopped, whatever happens below.
  for (const auto& [process, roleId] : waiting) ASSERT_EQ(kill(process, SIGSTOP), 0);
  const ScopeExit ended([&] {
    for (size_t i = 0; i < sources.size(); ++i) {
      if (sources[i].fd >= 0) kill(waiting[i].first, SIGKILL);
    }
  });
  WireClient bob(server.Port());
  // Each is killed once it has been handed the connection, and the listener hands it to the next.
  for (int lost = 0; lost < kLosses; ++lost) {
    ASSERT_EQ(poll(sources.data(), sources.size(), 30'000), 1) << "no process is handed the connection";
    const auto handed = std::ranges::find_if(sources, [](const pollfd& source) { return source.revents != 0; });
    const auto index = handed - sources.begin();
    ASSERT_EQ(kill(waiting[index].first, SIGKILL), 0);
    // The copy would keep the connection that is on its way to the process open.
    channels[index].Close();
    handed->fd = -1;
  }
  ASSERT_THROW(bob.LogIn("bob"), Error);
  server.Process().AwaitOutput(Format("{0} processes have ended before they could take it", kLosses));
  EXPECT_EQ(server.Process().Stop(), 1);
}

// A process takes its connection and is killed before the listener has heard that it took it, as when the machine runs
// the listener late: the connection was that process's and closes with it, rather than being served again by another.
TEST(Crowds, AConnectionWhoseProcessEndsAfterTakingItClosesThoughTheListenerHearsLate) {
  LocalServer server;
  pid_t process = 0;
  Uid annId = 0;
  {
    WireClient ann(server.Port());
    ann.LogIn("ann");
    process = server.Holder(annId = ann.roleId);
  }
  AwaitIdle(server, process, annId);
  Descriptor channel = ChannelOf(process);
  if (channel < 0) GTEST_SKIP() << "No copy of another process's socket can be taken here";
  const pid_t listener = server.Process().Id();
  bool killed = false;
  const ScopeExit resume([&] {
    if (!killed) kill(process, SIGCONT);
    kill(listener, SIGCONT);
  });
  // Stopped, the process holds what it is handed until the listener, stopped in turn, can hear no more of it.
  ASSERT_EQ(kill(process, SIGSTOP), 0);
  ASSERT_NO_FATAL_FAILURE(AwaitState(process, 'T'));
  WireClient bob(server.Port());
  pollfd handed{channel, POLLIN};
  ASSERT_EQ(poll(&handed, 1, 30'000), 1) << "no process is handed the connection";
  // The copy would keep the connection that is on its way to the process open.
  channel.Close();
  // Stopped in its wait, with nothing left to read, the listener hears what follows only once it goes on again: the end
  // and the taking at once.
  for (const double end = Clock::Seconds() + 10; !SleepsInPoll(listener);) {
    ASSERT_LT(Clock::Seconds(), end) << "the listener does not wait";
    usleep(1'000);
  }
  ASSERT_EQ(kill(listener, SIGSTOP), 0);
  ASSERT_NO_FATAL_FAILURE(AwaitState(listener, 'T'));
  ASSERT_EQ(kill(process, SIGCONT), 0);
  // Served, so the process has told that it took the connection before it read a byte of it.
  bob.LogIn("bob");
  ASSERT_EQ(kill(process, SIGKILL), 0);
  killed = true;
  ASSERT_NO_FATAL_FAILURE(AwaitState(process, 'Z'));
  ASSERT_EQ(kill(listener, SIGCONT), 0);
  bob.AwaitClose();
  // Once the listener has let go of the ended process, no other may hold the connection.
  server.Process().AwaitOutput("has ended with signal 9");
  EXPECT_THAT(server.Process().Children(), testing::IsEmpty()) << "a process was started to serve it again";
  EXPECT_EQ(server.Process().Stop(), 1);
}

/// Waits until the server has so many processes of its own, and gives them.
std::vector<pid_t> AwaitProcesses(LocalServer& server, size_t count) {
  std::vector<pid_t> processes = server.Process().Children();
  for (const double end = Clock::Seconds() + 30; processes.size() != count && Clock::Seconds() < end;) {
    usleep(10'000);
    processes = server.Process().Children();
  }
  return processes;
}

// Of the processes whose clients have left, so many wait for the next connection and the others end; one that has
// served a login takes the place of one that has not in a full pool, as it serves the next login faster.
TEST(Crowds, SoManyProcessesWaitForAConnectionThoseThatHaveServedALoginFirst) {
  constexpr size_t kPool = 4;
  LocalServer server(SmallGame(), {"--idle", std::to_string(kPool)});
  std::optional<WireClient> player(std::in_place, server.Port());
  player->LogIn("ann");
  const pid_t served = server.Holder(player->roleId);
  {
    // Each in a process of its own, as none waits while they are all there; none logs in.
    std::deque<WireClient> others;
    for (size_t i = 0; i < kPool + 1; ++i) others.emplace_back(server.Port());
    ASSERT_EQ(AwaitProcesses(server, kPool + 2).size(), kPool + 2);
  }
  // The last of them to leave finds the pool full, and ends.
  ASSERT_EQ(AwaitProcesses(server, kPool + 1).size(), kPool + 1) << "the pool holds more than " << kPool;
  player.reset();
  const std::vector<pid_t> waiting = AwaitProcesses(server, kPool);
  ASSERT_EQ(waiting.size(), kPool);
  EXPECT_THAT(waiting, testing::Contains(served)) << "the process that has served a login has ended";
}

// A process that a full pool ends, to make room for one that has served a login, leaves from then on, also while it
// has not ended yet: it is not counted among the connections that wait for their logins, nor asked to give way to
// one, and no connection waits for it.
TEST(Crowds, AProcessThatAFullPoolEndsTakesNoPlaceOfAWaitingConnection) {
  LocalServer server(SmallGame(), {"--idle", "1"});
  std::optional<WireClient> player(std::in_place, server.Port());
  player->LogIn("ann");
  const pid_t served = server.Holder(player->roleId);
  pid_t unserved = 0;
  {
    WireClient other(server.Port());
    const std::vector<pid_t> both = AwaitProcesses(server, 2);
    ASSERT_EQ(both.size(), 2u);
    unserved = both[0] == served ? both[1] : both[0];
  }
  ASSERT_NO_FATAL_FAILURE(AwaitIdle(server, unserved)) << "the process that served no login";
  // Stopped, it cannot end when it is told to.
  ASSERT_EQ(kill(unserved, SIGSTOP), 0);
  const ScopeExit resume([&] { kill(unserved, SIGCONT); });
  player.reset();
  for (const double end = Clock::Seconds() + 10; !IsPending(unserved, SIGTERM);) {
    ASSERT_LT(Clock::Seconds(), end) << "the full pool kept the process that served no login";
    usleep(10'000);
  }

  std::deque<WireClient> waiting;
  for (size_t i = 0; i < Listener::kMaxWaiting; ++i) waiting.emplace_back(server.Port());
  EXPECT_EQ(AwaitProcesses(server, Listener::kMaxWaiting + 1).size(), Listener::kMaxWaiting + 1);
  usleep(300'000);
  EXPECT_FALSE(IsPending(unserved, kGiveWaySignal)) << "the process that leaves was asked to give way";
  EXPECT_NO_THROW(waiting.front().LogIn("bob")) << "the oldest was made to give way";
}

// A connection beyond those that may wait for their logins closes the oldest, whose process then serves it: making
// room forks no process, nor ends one.
TEST(Crowds, AConnectionThatMakesRoomIsServedByTheProcessOfTheOneThatGivesWay) {
  LocalServer server;
  std::deque<WireClient> waiting;
  for (size_t i = 0; i < Listener::kMaxWaiting; ++i) waiting.emplace_back(server.Port());
  const std::vector<pid_t> processes = AwaitProcesses(server, Listener::kMaxWaiting);
  ASSERT_EQ(processes.size(), Listener::kMaxWaiting);
  WireClient late(server.Port());
  late.LogIn("ann");
  waiting.front().AwaitClose();
  EXPECT_THAT(processes, testing::Contains(server.Holder(late.roleId)));
  EXPECT_EQ(server.Process().Children().size(), Listener::kMaxWaiting);
}

// Processes that wait for a connection are not connections that wait for their logins: however many of them there are,
// a new connection asks none of them to give way, and each stays to serve one.
TEST(Crowds, ProcessesThatWaitForAConnectionAreNotAskedToGiveWay) {
  LocalServer server;
  std::vector<pid_t> processes;
  {
    std::deque<WireClient> silent;
    for (size_t i = 0; i < Listener::kMaxWaiting; ++i) silent.emplace_back(server.Port());
    processes = AwaitProcesses(server, Listener::kMaxWaiting);
    ASSERT_EQ(processes.size(), Listener::kMaxWaiting);
  }
  for (const pid_t process : processes) ASSERT_NO_FATAL_FAILURE(AwaitIdle(server, process));
  // Stopped, a process keeps a signal that it is sent.
  for (const pid_t process : processes) ASSERT_EQ(kill(process, SIGSTOP), 0);
  const ScopeExit resume([&] {
    for (const pid_t process : processes) kill(process, SIGCONT);
  });

  WireClient late(server.Port());
  usleep(300'000);  // for the listener to hand it on
  EXPECT_THAT(processes,
              testing::Each(testing::Truly([](pid_t process) { return !IsPending(process, kGiveWaySignal); })))
      << "a process that waits for a connection was asked to give way";
  for (const pid_t process : processes) kill(process, SIGCONT);
  late.LogIn("ann");
  EXPECT_THAT(processes, testing::Contains(server.Holder(late.roleId)));
}

}  // namespace
}  // namespace server
