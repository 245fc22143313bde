#pragma once

#include <set>

#include "server/settings.h"
#include "server/store/descriptor.h"

namespace server {

/// The server's first process. The game's managers are singletons, so it forks one process for each connection. That
/// shares the tables, and keeps whatever goes wrong with one client from the others. No thread may have been started.
class Listener {
 public:
  static constexpr size_t kMaxConnections = 64;

  /// Throws if the address or the database cannot be used.
  explicit Listener(Settings settings);

  int Port() const;

  /// Until SIGTERM or SIGINT. It returns in every process, with that one's exit code: the first process's is 1 if one
  /// of the others has crashed.
  int Run();

 private:
  /// In the forked process.
  int Serve(const Descriptor& socket, pid_t parent);
  void Reap(bool wait);

  const Settings m_Settings;
  Descriptor m_Signals;
  Descriptor m_Socket;
  std::set<pid_t> m_Children;
  bool m_ChildCrashed = false;
};

}  // namespace server
