/*
 * Take tries for the role's byte without blocking, signals whoever has it, and tries again after
 * 10 milliseconds, until it succeeds or `keepTrying` says no.
 */
#include "server/store/role_lock.h"

#include <fcntl.h>

#include <thread>

namespace server {

RoleLock::RoleLock(const Path& folder, Uid roleId)
    : m_File(Checked(open((folder / "roles.lock").c_str(), O_RDWR | O_CREAT, 0600), "The roles' lock file")),
      m_RoleId(roleId) {}

std::optional<pid_t> RoleLock::Take(const std::function<bool()>& keepTrying) {
  pid_t holder = 0;
  while (keepTrying()) {
    // Each role has one byte of the file.
    struct flock byte{.l_type = F_WRLCK, .l_whence = SEEK_SET, .l_start = m_RoleId, .l_len = 1};
    if (fcntl(m_File, F_SETLK, &byte) == 0) return holder;
    Checked(fcntl(m_File, F_GETLK, &byte), "The roles' lock file");
    // The holder may have let go since the failed try: then there is nobody to signal, and the
    // next round tries again.
    if (byte.l_type != F_UNLCK && byte.l_pid > 0) kill(holder = byte.l_pid, kYieldSignal);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::nullopt;
}

}  // namespace server
