// Logins while other processes write the accounts file, which every connection's process shares.
#include <latch>
#include <thread>

#include "base/text/text.h"
#include "server/store/database.h"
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
    std::this_thread::sleep_for(kHeldFor);
    accounts.Query("COMMIT");
  });

  WireClient bob(server.Port());
  bob.LogIn("bob");
  holder.join();
  EXPECT_NE(bob.roleId, 0);
  EXPECT_TRUE(Database(folder).HasSave(bob.roleId));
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

}  // namespace
}  // namespace server
