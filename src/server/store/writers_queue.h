#pragma once

#include <pthread.h>

#include <chrono>

#include "server/common.h"

namespace server {

/// The turns at writing a file that the server's processes share. A writer that waits sleeps until the one before it
/// lets go, rather than looking again at intervals, which left the file idle while the waiting slept: with many
/// processes writing, the file's own lock, retried so, let one write about every millisecond. The turn lives in a small
/// file beside the shared one, which every process that writes maps.
class WritersQueue {
 public:
  /// Makes the file if it is missing, and makes its turn anew where no process of this boot of the machine has used it.
  /// Throws, naming the file, if it cannot be made or mapped.
  explicit WritersQueue(const Path& file);
  ~WritersQueue();
  WritersQueue(const WritersQueue&) = delete;
  WritersQueue& operator=(const WritersQueue&) = delete;

  /// Held until it goes.
  class Turn {
   public:
    Turn(Turn&& other) : m_Mutex(std::exchange(other.m_Mutex, nullptr)) {}
    ~Turn();
    Turn& operator=(Turn&&) = delete;
    /// False for none: see Take.
    explicit operator bool() const { return m_Mutex != nullptr; }

   private:
    friend class WritersQueue;
    explicit Turn(pthread_mutex_t* mutex) : m_Mutex(mutex) {}
    pthread_mutex_t* m_Mutex;
  };

  /// The next turn; none after `patience`, nor where this thread holds one already (through another connection to the
  /// file): a writer that does not let go, being stopped, must not hold the others for ever, and the file's own lock
  /// still keeps the writers apart. A turn whose holder has ended without letting go passes on.
  Turn Take(std::chrono::milliseconds patience);

 private:
  struct Shared;

  Shared* m_Shared = nullptr;
};

}  // namespace server
