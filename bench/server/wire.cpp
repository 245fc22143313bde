// The real server, from the far end of its sockets.
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <latch>
#include <thread>

#include "support/figure.h"
#include "support/server/local_server.h"
#include "support/server/wire_client.h"

namespace server {
namespace {

constexpr int kWrites = 200;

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
double WriteAtOnce(const LocalServer& server, int clients) {
  std::vector<std::optional<WireClient>> connections(clients);
  for (int i = 0; i < clients; ++i) connections[i].emplace(server.Port()).LogIn(Format("writer{0}", i));
  std::latch start(clients + 1);
  std::vector<std::jthread> threads;
  for (auto& connection : connections) {
    threads.emplace_back([&] {
      start.arrive_and_wait();
      Write(*connection, kWrites);
    });
  }
  return Seconds([&] {
    start.arrive_and_wait();
    threads.clear();
  });
}

FIGURE("server.writes", 4) {
  const LocalServer server;
  return RatioOfTimes([&] { return WriteAtOnce(server, 16); }, [&] { return WriteAtOnce(server, 1); });
}

/// From the connect to the login's reply, of a new role: one that is played already would first have to be given up.
double LogInBeside(const LocalServer& server, size_t silentOnes) {
  static int accounts = 0;
  std::deque<WireClient> silent;
  for (size_t i = 0; i < silentOnes; ++i) silent.emplace_back(server.Port());
  const std::string account = Format("player{0}", ++accounts);
  const double seconds = Seconds([&] { WireClient(server.Port()).LogIn(account); });
  silent.clear();
  usleep(300'000);  // for their processes to end, rather than in the next one's time
  return seconds;
}

/// The same while a flood of connections that never speak comes in: most of it before the login, the rest during it.
double LogInBesideFlood(const LocalServer& server, size_t silentOnes) {
  static int accounts = 0;
  std::vector<Descriptor> flood;
  flood.reserve(silentOnes);
  std::atomic<size_t> opened = 0;
  std::jthread flooding([&] {
    for (size_t i = 0; i < silentOnes; ++i) flood.push_back(ConnectToLoopback(server.Port())), ++opened;
  });
  while (opened < silentOnes / 2) std::this_thread::yield();
  const std::string account = Format("honest{0}", ++accounts);
  const double seconds = Seconds([&] { WireClient(server.Port()).LogIn(account); });
  flooding.join();
  flood.clear();
  return seconds;
}

FIGURE("server.flood", 3) {
  const LocalServer server;
  return RatioOfTimes([&] { return LogInBesideFlood(server, 5'000); }, [&] { return LogInBesideFlood(server, 0); });
}

FIGURE("server.login", 2) {
  const LocalServer server;
  return RatioOfTimes([&] { return LogInBeside(server, 64); }, [&] { return LogInBeside(server, 0); });
}

/// What a role's own file costs a login: a new role's makes it, a returning one's only opens it. Both connect anew, so
/// that each starts the managers of a process of its own.
FIGURE("server.login.own_file", 2) {
  const LocalServer server;
  WireClient(server.Port()).LogIn("returning");
  return RatioOfTimes([&] { return LogInBeside(server, 0); },
                      [&] { return Seconds([&] { WireClient(server.Port()).LogIn("returning"); }); });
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
double LogInBesideGifts(const LocalServer& server, bool flooded) {
  static int accounts = 0;
  std::optional<GiftFlood> flood;
  if (flooded) {
    flood.emplace(server.RedemptionPort(), 200, 50);
    usleep(600'000);  // so that some have been closed and opened again
  }
  const std::string account = Format("gifted{0}", ++accounts);
  return Seconds([&] { WireClient(server.Port()).LogIn(account); });
}

FIGURE("server.gift_flood", 3) {
  const LocalServer server(SmallGame(), {"--redemption-port", "0"});
  return RatioOfTimes([&] { return LogInBesideGifts(server, true); }, [&] { return LogInBesideGifts(server, false); });
}

/// The seconds for so many clients at once, each logging in so many new roles, one after the other.
double LogInAtOnce(const LocalServer& server, int clients, int rolesEach) {
  static int accounts = 0;
  const int first = accounts;
  accounts += clients * rolesEach;
  std::latch start(clients + 1);
  std::vector<std::jthread> threads;
  for (int client = 0; client < clients; ++client) {
    threads.emplace_back([&, client] {
      start.arrive_and_wait();
      for (int role = 0; role < rolesEach; ++role) {
        WireClient(server.Port()).LogIn(Format("new{0}", first + client * rolesEach + role));
      }
    });
  }
  return Seconds([&] {
    start.arrive_and_wait();
    threads.clear();
  });
}

FIGURE("server.login.scale", 2) {
  const LocalServer server;
  return RatioOfTimes([&] { return LogInAtOnce(server, 16, 50); }, [&] { return LogInAtOnce(server, 1, 50); });
}

}  // namespace
}  // namespace server
