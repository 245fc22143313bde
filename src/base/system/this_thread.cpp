#include "base/system/this_thread.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>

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

double ThisThread::SecondsWaitingForAProcessor() {
  // Nanoseconds on a processor, nanoseconds waiting in its queue, and the turns taken.
  std::ifstream stat("/proc/thread-self/schedstat");
  int64_t running = 0, waiting = 0;
  if (!(stat >> running >> waiting)) return 0;
  return static_cast<double>(waiting) / 1e9;
}

}  // namespace base
