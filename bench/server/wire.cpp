// The real server, from the far end of its sockets.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <latch>
#include <map>
#include <ranges>
#include <sstream>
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

/// A file of /proc, or nothing where it has gone: a process or thread that ends while it is read.
std::string ProcText(const std::string& path) {
  const Descriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  std::string text(4096, 0);
  const ssize_t length = file < 0 ? -1 : read(file, text.data(), text.size());
  text.resize(std::max<ssize_t>(length, 0));
  return text;
}

Schedule ScheduleOf(const std::string& task) {
  Schedule schedule;
  std::istringstream(ProcText(task + "/schedstat")) >> schedule.ran >> schedule.waited;
  return schedule;
}

/// A process of the server and its threads' schedules.
struct Process {
  /// In clock ticks since the machine started.
  unsigned long long started = 0;
  std::map<pid_t, Schedule> threads;
  Schedule Sum() const {
    Schedule sum;
    for (const auto& [thread, schedule] : threads) sum += schedule;
    return sum;
  }
};
using Processes = std::map<pid_t, Process>;

unsigned long long StartOf(pid_t process) {
  const std::string stat = ProcText(Format("/proc/{0}/stat", process));
  // The 22nd field, counted from the name's closing parenthesis, as a name may hold spaces.
  std::istringstream fields(stat.substr(std::min(stat.size(), stat.rfind(')') + 1)));
  std::string field;
  for (int i = 3; i < 22; ++i) fields >> field;
  unsigned long long started = 0;
  fields >> started;
  return started;
}

/// The process and the processes that it started, which it may have started since: those of the server's
/// connections, and the gift-code service's.
void AddProcess(pid_t id, Processes& processes) {
  Process& process = processes[id];
  process.started = StartOf(id);
  std::error_code missing;
  for (const auto& task : std::filesystem::directory_iterator(Format("/proc/{0}/task", id), missing)) {
    process.threads[std::stoi(task.path().filename())] = ScheduleOf(task.path());
    std::istringstream children(ProcText(task.path() / "children"));
    for (pid_t child = 0; children >> child;) AddProcess(child, processes);
  }
}

/// Every process of the server but the gift-code service's, which no login waits for: it is the first that the
/// server starts, before any connection.
Processes ServerProcesses(LocalServer& server) {
  Processes processes;
  AddProcess(server.Process().Id(), processes);
  if (server.RedemptionPort() != 0) {
    const auto first = std::ranges::min_element(processes, {}, [&](const auto& process) {
      return process.first == server.Process().Id() ? ~0ULL : process.second.started;
    });
    if (first != processes.end() && first->first != server.Process().Id()) processes.erase(first);
  }
  return processes;
}

/// Hands `take` what each thread of the server has run and waited since `before`: one that started since, from its
/// start.
void ForEachThreadSince(const Processes& before, const Processes& after,
                        const std::function<void(const Schedule&)>& take) {
  for (const auto& [id, process] : after) {
    const auto earlier = before.find(id);
    for (const auto& [thread, schedule] : process.threads) {
      const bool isNew = earlier == before.end() || !earlier->second.threads.contains(thread);
      take(isNew ? schedule : schedule - earlier->second.threads.at(thread));
    }
  }
}

Schedule Since(const Processes& before, const Processes& after) {
  Schedule sum;
  ForEachThreadSince(before, after, [&](const Schedule& thread) { sum += thread; });
  return sum;
}

/// The seconds for so many clients at once, each on a thread of its own, as if every thread of the clients and of the
/// server that could run had had a processor: the span less their waits for one, shared among the clients, as each
/// client's path (its thread and the server's processes that serve it) goes on beside the others and is taken to have
/// waited the average; or among as many threads as were runnable on average where more were, as threads that wait at
/// the same moment share it. Shared among the runnable alone, the waits would be taken off every path as if none had
/// been waiting on the disk or a lock meanwhile, and a busy machine would read faster than a quiet one. A lone client's
/// waits are taken off in full. Work that one thread must wait for on another still counts in full, and so does a lock
/// or a step that lets one client through at a time: the waits of the one path that goes on are shared among all the
/// clients. The seconds are never fewer than any one thread ran, which no processor could have shortened.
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
  const Processes before = ServerProcesses(server);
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
  ForEachThreadSince(before, ServerProcesses(server), add);
  if (all.ran <= 0) throw Error("The threads' schedules cannot be read");
  const double runnable = (all.ran + all.waited) * 1e-9;
  const double sharers = std::max({1.0, runnable / seconds, static_cast<double>(clients)});
  return std::max(longest, seconds - all.waited * 1e-9 / sharers);
}

/// Until the server's processes have been still for a while, the gift-code service's aside: none has come or gone,
/// nor run, nor waited to run. So those of closed connections have ended, or gone back to wait for the next, rather
/// than doing so in the time of whatever is timed next.
void AwaitSettled(LocalServer& server) {
  constexpr auto kStill = std::chrono::milliseconds(10), kLongest = std::chrono::milliseconds(1000);
  const auto end = std::chrono::steady_clock::now() + kLongest;
  Processes processes = ServerProcesses(server);
  auto stillSince = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() < end && std::chrono::steady_clock::now() - stillSince < kStill) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Processes now = ServerProcesses(server);
    const Schedule moved = Since(processes, now);
    const bool same = std::ranges::equal(std::views::keys(now), std::views::keys(processes));
    if (!same || moved.ran + moved.waited > 0) stillSince = std::chrono::steady_clock::now();
    processes = std::move(now);
  }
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

/// What the threads of one process of the server have run and waited, in all.
Schedule ProcessSchedule(pid_t process) {
  Schedule sum;
  std::error_code missing;
  for (const auto& task : std::filesystem::directory_iterator(Format("/proc/{0}/task", process), missing)) {
    sum += ScheduleOf(task.path());
  }
  return sum;
}

/// From the connect to the login's reply, as if every thread on its path that could run had had a processor. The
/// connection closes after the reading, so that its process's leaving falls in no login's time.
///
/// A login is one thing after another: the client asks, the listener shakes hands and hands the connection on, the
/// connection's process serves it and the client reads the reply, each waiting for the last on a socket. So a wait for
/// a processor on that path holds the login up by as much, and is taken off the span: the calling thread's, the
/// listener's and those of the connections' processes, but not the gift-code service's, which no login waits for.
/// Whatever else the login waits for, the disk, a timer or a lock that another process holds, counts in full. The
/// seconds are never more than the span, nor fewer than the processor time that is surely on the path: the calling
/// thread's, the connections' processes', and the listener's until the handshake is over, as it may go on with other
/// connections beside the login after that.
double LogInTimed(LocalServer& server, const std::string& account) {
  const pid_t listener = server.Process().Id();
  const Processes before = ServerProcesses(server);
  const Schedule mineBefore = ScheduleOf("/proc/thread-self");
  const auto start = std::chrono::steady_clock::now();
  std::optional<WireClient> connection(std::in_place, server.Port());
  const Schedule listenerShaking = ProcessSchedule(listener) - before.at(listener).Sum();
  connection->LogIn(account);
  const double span = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() * 1e9;
  const Schedule mine = ScheduleOf("/proc/thread-self") - mineBefore;
  Processes connectionsAfter = ServerProcesses(server);
  const Processes listenerAfter{{listener, connectionsAfter.at(listener)}};
  connectionsAfter.erase(listener);
  const Schedule connections = Since(before, connectionsAfter), listening = Since(before, listenerAfter);
  const double surelyRan = mine.ran + connections.ran + listenerShaking.ran;
  const double waited = mine.waited + connections.waited + listening.waited;
  return std::clamp(span - waited, std::min(surelyRan, span), span) * 1e-9;
}

/// The same for a new role: one that is played already would first have to be given up.
double LogInBeside(LocalServer& server, size_t silentOnes) {
  static int accounts = 0;
  std::deque<WireClient> silent;
  for (size_t i = 0; i < silentOnes; ++i) silent.emplace_back(server.Port());
  // Their processes begun, rather than beginning in the login's time: waiting for a processor beside it, which a busy
  // machine makes them do, is taken off the login's span as if it held the login up.
  AwaitSettled(server);
  const std::string account = Format("player{0}", ++accounts);
  const double seconds = LogInTimed(server, account);
  silent.clear();
  return seconds;
}

/// The same while a flood of connections that never speak comes in: most of it before the login, the rest during it.
double LogInBesideFlood(LocalServer& server, size_t silentOnes) {
  static int accounts = 0;
  AwaitSettled(server);  // the last flood closed, rather than in this login's time
  std::vector<Descriptor> flood;
  flood.reserve(silentOnes);
  std::atomic<size_t> opened = 0;
  std::jthread flooding([&] {
    for (size_t i = 0; i < silentOnes; ++i) flood.push_back(ConnectToLoopback(server.Port())), ++opened;
  });
  while (opened < silentOnes / 2) std::this_thread::yield();
  const std::string account = Format("honest{0}", ++accounts);
  double seconds = 0;
  // A login that the flood has cost its connection is no time at all, but the fault that the figure is there to find.
  try {
    seconds = LogInTimed(server, account);
  } catch (const std::exception& error) {
    throw Error(
        Format("The server has closed an honest client beside {0} silent connections: {1}", silentOnes, error.what()));
  }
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
  return RatioOfTimes([&] { return LogInBeside(server, 0); },
                      [&] {
                        AwaitSettled(server);
                        return LogInTimed(server, "returning");
                      });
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
  AwaitSettled(server);
  std::optional<GiftFlood> flood;
  if (flooded) {
    flood.emplace(server.RedemptionPort(), 200, 50);
    usleep(600'000);  // so that some have been closed and opened again
  }
  return LogInTimed(server, Format("gifted{0}", ++accounts));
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
  AwaitSettled(server);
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

namespace server {
namespace {

/// Requests sent at once on one connection, and the one whose reply comes last.
struct Pipelined {
  std::string bytes;
  int64_t lastSeq = 0;
};

Pipelined Pipeline(WireClient& client, int64_t& seq, int positions, int lookups) {
  const auto add = [&](int64_t cmd, const Message& request, Pipelined& into) {
    pb::c2s envelope;
    envelope.set_cmd(cmd);
    envelope.set_seq(into.lastSeq = ++seq);
    envelope.set_data(SerializeMessage(request));
    into.bytes += client.Framed(SerializeMessage(envelope));
  };
  Pipelined pipelined;
  for (int i = 0; i < positions; ++i) {
    pb::net_scene_sprite_set_position position;
    position.set_scene_id(7);
    position.set_sprite_id(1 + i % 50);
    position.mutable_position()->set_x(i);
    add(Cmd::SceneSetPosition.id, position, pipelined);
  }
  for (int i = 0; i < lookups; ++i) add(Cmd::LookupServerCloseTime.id, pb::net_login(), pipelined);
  return pipelined;
}

/// A burst of positions and a request behind them, over as many requests that are answered and write nothing: a
/// position is never answered, so its commit need not wait for the disk on its own, and the burst waits for it once.
FIGURE("server.positions", 4) {
  constexpr int kBurst = 1'000;
  LocalServer server;
  WireClient client(server.Port());
  client.LogIn("walker");
  int64_t seq = 1;
  return RatioOfTimes(
      [&] {
        const Pipelined burst = Pipeline(client, seq, kBurst, 1);
        return Seconds([&] {
          client.SendBytes(burst.bytes);
          client.AwaitReply(Cmd::LookupServerCloseTime.id, burst.lastSeq);
        });
      },
      [&] {
        const Pipelined lookups = Pipeline(client, seq, 0, kBurst);
        return Seconds([&] {
          client.SendBytes(lookups.bytes);
          for (int64_t each = lookups.lastSeq - kBurst + 1; each <= lookups.lastSeq; ++each) {
            client.AwaitReply(Cmd::LookupServerCloseTime.id, each);
          }
        });
      });
}

}  // namespace
}  // namespace server
