#pragma once

#include <deque>
#include <map>

#include "server/settings.h"
#include "server/store/descriptor.h"
#include "server/wire/logged_in.h"
#include "server/wire/redemption.h"

namespace server {

/// A listening socket, which accepts without blocking. Throws when it cannot listen.
Descriptor ListenOn(const std::string& address, int port);
/// The port that a listening socket was given.
int PortOf(const Descriptor& listener);

/// The server's first process. The game's managers are singletons, so it forks one process for each connection that
/// speaks. That shares the tables, and keeps whatever goes wrong with one client from the others. A connection that
/// has sent nothing yet costs no process: the listener holds it, and goes on accepting. The gift-code service has a
/// process of its own. No thread may have been started.
class Listener {
 public:
  /// Roles that are logged in at once: see LoggedIn.
  static constexpr size_t kMaxRoles = LoggedIn::kMaxRoles;
  /// Connections that have spoken but not logged in yet. A new one beyond them closes the oldest, so that nobody can
  /// keep an honest client out by connecting and staying silent.
  static constexpr size_t kMaxWaiting = 64;
  /// Connections that have sent nothing yet. A new one beyond them closes the oldest, unless that one has spoken
  /// meanwhile: a silent one is always dropped before one that speaks.
  static constexpr size_t kMaxSilent = 1024;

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

  struct Silent {
    Descriptor socket;
    /// In Clock's seconds.
    double connected = 0;
  };

  /// Only ever returns in the gift-code service's process, with its exit code.
  std::optional<int> StartRedemption();
  /// Among those that have not logged in yet, for a new connection. The logged-in roles make room at the login.
  void MakeRoom();
  /// Nothing while it has neither spoken nor left.
  static std::optional<bool> HasSpoken(int socket);
  /// Takes in the connections that wait to be accepted, dropping the oldest silent ones beyond their number.
  void AcceptAll();
  /// Its own process for one that has spoken. Only ever returns in that process, with its exit code.
  std::optional<int> Fork(Silent connection);
  /// In the forked process.
  int Serve(const Silent& connection, pid_t parent);
  /// Takes the news of the processes whose connections have logged in.
  void ReadLogins();
  void Reap(bool wait);
  /// Of a process that has ended.
  void Forget(pid_t process);

  const Settings m_Settings;
  Descriptor m_Signals;
  Descriptor m_Socket;
  std::optional<RedemptionService> m_Redemption;
  pid_t m_RedemptionProcess = 0;
  LoggedIn m_LoggedIn;
  /// A process writes its id here once its connection has logged in.
  Descriptor m_Logins{-1};
  Descriptor m_LoginsForChildren{-1};
  std::map<pid_t, Child> m_Children;
  /// The oldest first.
  std::deque<Silent> m_Silent;
  /// Spoken while they were to be dropped: they are forked next.
  std::vector<Silent> m_Spoken;
  uint64_t m_Accepted = 0;
  bool m_ChildCrashed = false;
};

}  // namespace server
