#pragma once

#include <csignal>

#include "base/system/files.h"
#include "server/store/descriptor.h"

namespace server {

/// The right to play one role, which one process has at a time. The system takes it back from a process that dies.
/// A process may have only one of these.
class RoleLock {
 public:
  /// Tells a holder that another process wants its role.
  static constexpr int kYieldSignal = SIGUSR1;

  RoleLock(const Path& folder, Uid roleId);

  /// Asks the holder, if there is one, to yield, and waits for that while `keepTrying` says so. Nothing if the lock was
  /// not had; else the process that held it until now, or 0 if it was free.
  std::optional<pid_t> Take(const std::function<bool()>& keepTrying);

 private:
  Descriptor m_File;
  Uid m_RoleId;
};

}  // namespace server
