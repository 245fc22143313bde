#pragma once

#include <sys/types.h>

#include <atomic>

#include "server/common.h"

namespace server {

/// The places of the roles that are logged in at once, in memory that the listener shares with every process that it
/// forks. A connection's process takes a place at its first login and keeps it until the connection ends; the listener
/// gives back the place of a process that has ended, however it ended.
class LoggedIn {
 public:
  static constexpr size_t kMaxRoles = 64;

  /// Before any process is forked.
  LoggedIn();
  ~LoggedIn();
  LoggedIn(const LoggedIn&) = delete;

  enum class Entry { In, Full, OutOfMemory };
  /// In a connection's process, which holds a role's lock. A take-over, from the process `previous`, is always let in:
  /// it gets the place of the process that yielded the role. Another takes a free place or, when there is none, that
  /// of the connection that has been silent longest, if that has been so for `quietSeconds`, and closes that one.
  /// Else it waits for a place while `keepTrying` says so, and is Full. A role whose `bytes`, with those of the roles
  /// in the other places, would come to more than `budget`, is OutOfMemory and has no place.
  Entry Enter(pid_t previous, double quietSeconds, const std::function<bool()>& keepTrying, int64_t bytes,
              int64_t budget);
  /// What the roles in the other places are expected to hold.
  int64_t OthersBytes() const;
  /// The connection of this process has been heard from, or written to.
  void Stir();
  /// In a connection's process whose connection has ended: its place, if it still has one, is free.
  void Leave();

  /// In the listener, for a process that has ended.
  void Forget(pid_t process);

 private:
  struct Place {
    /// 0 while it is free.
    std::atomic<pid_t> process;
    /// In Clock's milliseconds.
    std::atomic<int64_t> stirred;
    /// What its role is expected to hold at most.
    std::atomic<int64_t> bytes;
  };
  static_assert(std::atomic<pid_t>::is_always_lock_free && std::atomic<int64_t>::is_always_lock_free,
                "the places are shared between processes");

  bool TakePlace(pid_t previous, double quietSeconds, const std::function<bool()>& keepTrying);
  bool TakeFree();
  /// The place of the connection that has been silent longest, if it has been so for `quietSeconds`.
  bool TakeQuiet(double quietSeconds);
  void Occupy(size_t index);

  Place* m_Places;
  /// In a connection's process that has a place.
  std::optional<size_t> m_Mine;
};

}  // namespace server
