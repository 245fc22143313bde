#pragma once

#include "support/orvanta/runtime_fixture.h"
#include "support/server/local_server.h"

namespace server {

/// The client's real managers, in real time, against the real server. Only the login screen is stood in for.
class ServedClientTest : public RuntimeTest {
 protected:
  explicit ServedClientTest(std::string_view tables = SmallGame(), std::vector<std::string> serverOptions = {})
      : localServer(tables, std::move(serverOptions)) {}
  /// With the game's managers and these others.
  void StartClient(int port, const std::vector<const TypeInfo*>& more = {});
  /// False if the server cannot be reached.
  bool LogIn(const std::string& account = "ann");
  /// Sends the login and returns once its reply has come, which then waits its turn on the worker.
  void AwaitLoginReply(const std::string& account = "ann");
  /// Waits for the flow's callback.
  bool Do(Tid flowTid, std::optional<int64_t> param = {});
  /// Until the server has confirmed all changes, or the login has been abandoned.
  void AwaitSync();

  static bool IsLoggedIn();
  static int64_t Owned(Tid resourceTid);
  static int64_t FarmProperty(Tid propertyTid);

  LocalServer localServer;

 private:
  void SendLogin(bool reconnect, int attemptsLeft, Action done, Action failed);
  /// As the login screen does with a login reply.
  void InstallReLogin();

  std::string m_Account;
  int m_PendingLogins = 0;
};

}  // namespace server
