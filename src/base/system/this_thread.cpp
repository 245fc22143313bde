#include "base/system/this_thread.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace base {

void ThisThread::Name(const char* name) {
  // The system refuses a longer name rather than cut it.
  char kept[16] = {};
  std::strncpy(kept, name, sizeof kept - 1);
  pthread_setname_np(pthread_self(), kept);
}

void ThisThread::Lower(int steps) { setpriority(PRIO_PROCESS, gettid(), Niceness() + steps); }

void ThisThread::Lowest() { setpriority(PRIO_PROCESS, gettid(), PRIO_MAX - 1); }

int ThisThread::Niceness() { return getpriority(PRIO_PROCESS, gettid()); }

std::optional<double> ThisThread::SecondsWaitingForAProcessor() {
  // The file describes the thread that opened it, and each read from its start is fresh: nanoseconds on a processor,
  // nanoseconds waiting in its queue, and the turns taken.
  struct Statistics {
    const int file = open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
    ~Statistics() {
      if (file >= 0) close(file);
    }
  };
  thread_local const Statistics statistics;
  char text[128];
  const ssize_t length = statistics.file < 0 ? -1 : pread(statistics.file, text, sizeof text - 1, 0);
  if (length <= 0) return std::nullopt;
  text[length] = 0;
  unsigned long long running = 0, waiting = 0;
  if (std::sscanf(text, "%llu %llu", &running, &waiting) != 2) return std::nullopt;
  return static_cast<double>(waiting) / 1e9;
}

}  // namespace base
