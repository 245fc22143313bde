// The real server, from the far end of its sockets.
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <latch>
#include <map>
#include <ranges>
#include <thread>

#include "support/figure.h"
#include "support/server/local_server.h"
#include "support/server/wire_client.h"

namespace server {
namespace {

constexpr int kWrites = 200;

/// The nanoseconds that a thread ran, and that it waited, runnable, for a processor.
struct Schedule {
  double ran = 0, waited = 0;
  Schedule& operator+=(const Schedule& other) {
    ran += other.ran, waited += other.waited;
    return *this;
  }
  Schedule operator-(const Schedule& other) const { return {ran - other.ran, waited - other.waited}; }
};

Schedule ScheduleOf(const std::string& task) {
  Schedule schedule;
  std::ifstream(task + "/schedstat") >> schedule.ran >> schedule.waited;
  return schedule;
}

/// Every thread of the process and of the processes that it started, which it may have started since: those of the
/// server's connections.
void AddThreads(pid_t process, std::map<pid_t, Schedule>& threads) {
  const std::string tasks = Format("/proc/{0}/task", process);
  std::error_code missing;
  for (const auto& task : std::filesystem::directory_iterator(tasks, missing)) {
    threads[std::stoi(task.path().filename())] = ScheduleOf(task.path());
    std::ifstream children(task.path() / "children");
    for (pid_t child = 0; children >> child;) AddThreads(child, threads);
  }
}

std::map<pid_t, Schedule> ServerThreads(LocalServer& server) {
  std::map<pid_t, Schedule> threads;
  AddThreads(server.Process().Id(), threads);
  return threads;
}

/// The seconds for so many clients at once, each on a thread of its own, as if every thread of the clients and of the
/// server that could run had had a processor: the span less their waits for one, shared among as many of them as were
/// runnable on average, or one where fewer were (one after the other, each waiting on the last, or on the disk). Work
/// that one thread must wait for on another still counts in full, while the processors that a busy machine keeps
/// from them do not. Threads that wait at the same moment share that moment, so that their waits may add up to more
/// than it: the seconds are never fewer than any one thread ran, which no processor could have shortened.
double SecondsAtOnce(LocalServer& server, int clients, const std::function<void(int)>& client) {
  std::latch start(clients + 1);
  std::vector<Schedule> ran(clients);
  std::vector<std::jthread> threads;
  for (int i = 0; i < clients; ++i) {
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      const Schedule before = ScheduleOf("/proc/thread-self");
      client(i);
      ran[i] = ScheduleOf("/proc/thread-self") - before;
    });
  }
  const std::map<pid_t, Schedule> before = ServerThreads(server);
  const double seconds = Seconds([&] {
    start.arrive_and_wait();
    threads.clear();
  });
  Schedule all;
  double longest = 0;
  const auto add = [&](const Schedule& thread) {
    all += thread;
    longest = std::max(longest, thread.ran * 1e-9);
  };
  for (const Schedule& thread : ran) add(thread);
  for (const auto& [thread, after] : ServerThreads(server)) {
    const auto earlier = before.find(thread);
    add(earlier == before.end() ? after : after - earlier->second);
  }
  if (all.ran <= 0) throw Error("The threads' schedules cannot be read");
  const double runnable = (all.ran + all.waited) * 1e-9;
  return std::max(longest, seconds - all.waited * 1e-9 * std::min(1.0, seconds / runnable));
}

/// Alternately a rename and a data_sync, each confirmed on the disk before the next.
void Write(WireClient& client, int writes) {
  for (int write = 1; write <= writes; ++write) {
    if (write % 2 == 0) {
      pb::nick_name_change rename;
      rename.set_name(Format("n{0}", write));
      client.Ask(Cmd::NickNameChange, rename, write);
      continue;
    }
    pb::data_sync sync;
    pb::resource_currency_container& purse = (*sync.mutable_update_resource_currencies())[small_game::kPurse];
    purse.set_capacity(1'000'000);
    purse.set_value(write);
    client.Ask(Cmd::DataSync, sync, write);
  }
}

/// The seconds from the first write of any client to the last confirmation, each client writing to its own role.
double WriteAtOnce(LocalServer& server, int clients) {
  std::vector<std::optional<WireClient>> connections(clients);
  for (int i = 0; i < clients; ++i) connections[i].emplace(server.Port()).LogIn(Format("writer{0}", i));
  return SecondsAtOnce(server, clients, [&](int i) { Write(*connections[i], kWrites); });
}

FIGURE("server.writes", 4) {
  LocalServer server;
  return RatioOfTimes([&] { return WriteAtOnce(server, 16); }, [&] { return WriteAtOnce(server, 1); });
}

/// Until the server's processes have stopped coming and going for a while: those of closed connections have ended, or
/// gone back to wait for the next, rather than doing so in the time of whatever is timed next.
void AwaitSettled(LocalServer& server) {
  constexpr auto kStill = std::chrono::milliseconds(20), kLongest = std::chrono::milliseconds(1000);
  const auto end = std::chrono::steady_clock::now() + kLongest;
  auto threads = ServerThreads(server);
  auto stillSince = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() < end && std::chrono::steady_clock::now() - stillSince < kStill) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    auto now = ServerThreads(server);
    if (!std::ranges::equal(std::views::keys(now), std::views::keys(threads))) {
      threads = std::move(now), stillSince = std::chrono::steady_clock::now();
    }
  }
}

/// From the connect to the login's reply, of a new role: one that is played already would first have to be given up.
double LogInBeside(LocalServer& server, size_t silentOnes) {
  static int accounts = 0;
  std::deque<WireClient> silent;
  for (size_t i = 0; i < silentOnes; ++i) silent.emplace_back(server.Port());
  // Their processes begun, rather than beginning in the login's time: waiting for a processor beside it, which a busy
  // machine makes them do, is taken off the login's span as if it held the login up.
  AwaitSettled(server);
  const std::string account = Format("player{0}", ++accounts);
  const double seconds = SecondsAtOnce(server, 1, [&](int) { WireClient(server.Port()).LogIn(account); });
  silent.clear();
  AwaitSettled(server);  // for their processes to end, rather than in the next one's time
  return seconds;
}

/// The same while a flood of connections that never speak comes in: most of it before the login, the rest during it.
double LogInBesideFlood(LocalServer& server, size_t silentOnes) {
  static int accounts = 0;
  std::vector<Descriptor> flood;
  flood.reserve(silentOnes);
  std::atomic<size_t> opened = 0;
  std::jthread flooding([&] {
    for (size_t i = 0; i < silentOnes; ++i) flood.push_back(ConnectToLoopback(server.Port())), ++opened;
  });
  while (opened < silentOnes / 2) std::this_thread::yield();
  const std::string account = Format("honest{0}", ++accounts);
  const double seconds = SecondsAtOnce(server, 1, [&](int) {
    // A login that the flood has cost its connection is no time at all, but the fault that the figure is there to find.
    try {
      WireClient(server.Port()).LogIn(account);
    } catch (const std::exception& error) {
      throw Error(Format("The server has closed an honest client beside {0} silent connections: {1}", silentOnes,
                         error.what()));
    }
  });
  flooding.join();
  flood.clear();
  return seconds;
}

FIGURE("server.flood", 3) {
  LocalServer server;
  return RatioOfTimes([&] { return LogInBesideFlood(server, 5'000); }, [&] { return LogInBesideFlood(server, 0); });
}

FIGURE("server.login", 2) {
  LocalServer server;
  return RatioOfTimes([&] { return LogInBeside(server, 64); }, [&] { return LogInBeside(server, 0); });
}

/// What a role's own file costs a login: a new role's makes it, a returning one's only opens it. Both connect anew, so
/// that each starts the managers of a process of its own.
FIGURE("server.login.own_file", 2) {
  LocalServer server;
  WireClient(server.Port()).LogIn("returning");
  return RatioOfTimes(
      [&] { return LogInBeside(server, 0); },
      [&] { return SecondsAtOnce(server, 1, [&](int) { WireClient(server.Port()).LogIn("returning"); }); });
}

/// Connections to the gift-code service that keep it as busy as they can: some send nothing, and some a byte every half
/// second. Each that the service closes is opened again at once.
class GiftFlood {
 public:
  GiftFlood(int port, size_t idle, size_t dripping) : m_Port(port) {
    for (size_t i = 0; i < idle + dripping; ++i) m_Connections.push_back({ConnectToLoopback(port), i >= idle});
    m_Thread = std::jthread([this] { Keep(); });
  }
  ~GiftFlood() { m_Stop = true; }

 private:
  struct Connection {
    Descriptor socket;
    bool drips = false;
  };

  void Keep() {
    for (int round = 0; !m_Stop; ++round) {
      for (Connection& connection : m_Connections) {
        char byte = 0;
        const ssize_t got = recv(connection.socket, &byte, 1, MSG_DONTWAIT);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
          connection.socket = ConnectToLoopback(m_Port);
        } else if (connection.drips && round % 5 == 0) {
          send(connection.socket, "P", 1, MSG_NOSIGNAL);
        }
      }
      usleep(100'000);
    }
  }

  const int m_Port;
  std::vector<Connection> m_Connections;
  std::atomic<bool> m_Stop = false;
  std::jthread m_Thread;
};

/// From the connect to the login's reply, of a new role, while the gift-code service has a flood or not.
double LogInBesideGifts(LocalServer& server, bool flooded) {
  static int accounts = 0;
  std::optional<GiftFlood> flood;
  if (flooded) {
    flood.emplace(server.RedemptionPort(), 200, 50);
    usleep(600'000);  // so that some have been closed and opened again
  }
  const std::string account = Format("gifted{0}", ++accounts);
  return SecondsAtOnce(server, 1, [&](int) { WireClient(server.Port()).LogIn(account); });
}

FIGURE("server.gift_flood", 3) {
  LocalServer server(SmallGame(), {"--redemption-port", "0"});
  return RatioOfTimes([&] { return LogInBesideGifts(server, true); }, [&] { return LogInBesideGifts(server, false); });
}

/// The seconds for so many clients at once, each logging in so many new roles, one after the other.
double LogInAtOnce(LocalServer& server, int clients, int rolesEach) {
  static int accounts = 0;
  const int first = accounts;
  accounts += clients * rolesEach;
  return SecondsAtOnce(server, clients, [&](int client) {
    for (int role = 0; role < rolesEach; ++role) {
      WireClient(server.Port()).LogIn(Format("new{0}", first + client * rolesEach + role));
    }
  });
}

/// Whether the server serves logins side by side: a lock that lets one at a time through keeps the others from
/// running at all, and shows in full.
FIGURE("server.login.scale", 2) {
  LocalServer server;
  return RatioOfTimes([&] { return LogInAtOnce(server, 16, 50); }, [&] { return LogInAtOnce(server, 1, 50); });
}

}  // namespace
}  // namespace server
