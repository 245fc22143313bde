#pragma once

#include <map>

#include "server/settings.h"
#include "server/store/descriptor.h"
#include "server/wire/redemption.h"

namespace server {

/// A listening socket, which accepts without blocking. Throws when it cannot listen.
Descriptor ListenOn(const std::string& address, int port);
/// The port that a listening socket was given.
int PortOf(const Descriptor& listener);

/// The server's first process. The game's managers are singletons, so it forks one process for each connection. That
/// shares the tables, and keeps whatever goes wrong with one client from the others. No thread may have been started.
class Listener {
 public:
  /// Roles that are logged in at once. Beyond them a new connection is closed at once.
  static constexpr size_t kMaxRoles = 64;
  /// Connections that have not logged in yet. A new one beyond them closes the oldest, so that nobody can keep an
  /// honest client out by connecting and staying silent.
  static constexpr size_t kMaxWaiting = 64;

  /// Throws if the address or the database cannot be used.
  explicit Listener(Settings settings);

  int Port() const;
  /// Of the gift-code service; 0 when it runs none.
  int RedemptionPort() const { return m_Redemption ? m_Redemption->Port() : 0; }

  /// Until SIGTERM or SIGINT. It returns in every process, with that one's exit code: the first process's is 1 if one
  /// of the others has crashed.
  int Run();

 private:
  struct Child {
    /// Counts the connections, so the smallest is the oldest.
    uint64_t number = 0;
    bool hasLoggedIn = false;
    bool isLeaving = false;
  };

  /// Makes room for a new connection, or says that there is none.
  bool MakeRoom();
  void Accept();
  /// In the forked process.
  int Serve(const Descriptor& socket, pid_t parent);
  /// Takes the news of the processes whose connections have logged in.
  void ReadLogins();
  void Reap(bool wait);

  const Settings m_Settings;
  Descriptor m_Signals;
  Descriptor m_Socket;
  std::optional<RedemptionService> m_Redemption;
  /// A process writes its id here once its connection has logged in.
  Descriptor m_Logins{-1};
  Descriptor m_LoginsForChildren{-1};
  std::map<pid_t, Child> m_Children;
  uint64_t m_Accepted = 0;
  bool m_ChildCrashed = false;
};

}  // namespace server
