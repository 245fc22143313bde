#include "base/system/this_thread.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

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

}  // namespace base
