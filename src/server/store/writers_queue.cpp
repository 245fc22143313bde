#include "server/store/writers_queue.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>

#include "base/object/scope_exit.h"
#include "server/store/descriptor.h"

namespace server {

/// The file's bytes. A turn that a process of an earlier boot held is held by nobody now, yet would look held for
/// ever: so the file names the boot that made its turn, and one of another boot is made anew.
struct WritersQueue::Shared {
  static constexpr char kMark[8] = "turns 1";

  char mark[sizeof(kMark)];
  char boot[40];
  pthread_mutex_t mutex;

  /// In place, in the mapped file, while no other process looks at it.
  void Make(const std::string& thisBoot);
};

namespace {

constexpr char kBootFile[] = "/proc/sys/kernel/random/boot_id";

std::string ThisBoot() {
  std::string boot;
  std::getline(std::ifstream(kBootFile), boot);
  if (boot.empty()) throw Error(Format("{0} cannot be read", kBootFile));
  return boot;
}

}  // namespace

void WritersQueue::Shared::Make(const std::string& thisBoot) {
  pthread_mutexattr_t kind;
  pthread_mutexattr_init(&kind);
  const ScopeExit destroyed([&kind] { pthread_mutexattr_destroy(&kind); });
  pthread_mutexattr_setpshared(&kind, PTHREAD_PROCESS_SHARED);
  pthread_mutexattr_setrobust(&kind, PTHREAD_MUTEX_ROBUST);
  // So that a thread that asks again for the turn it holds is told, rather than waiting for itself.
  pthread_mutexattr_settype(&kind, PTHREAD_MUTEX_ERRORCHECK);
  if (const int error = pthread_mutex_init(&mutex, &kind); error != 0) {
    throw Error(Format("The writers' turn cannot be made: {0}", std::strerror(error)));
  }
  std::strncpy(boot, thisBoot.c_str(), sizeof(boot) - 1);
  // Last: until it is marked, the file is made anew by whoever opens it next.
  std::memcpy(mark, kMark, sizeof(mark));
}

WritersQueue::WritersQueue(const Path& file) {
  const auto failed = [&file](std::string_view what) { return Format("{0} cannot be {1}", file, what); };
  const Descriptor opened(Checked(open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600), failed("opened")));
  // While it is looked at and made, so that no two processes make it at once.
  Checked(flock(opened, LOCK_EX), failed("locked"));
  const ScopeExit unlocked([&opened] { flock(opened, LOCK_UN); });
  struct stat status{};
  Checked(fstat(opened, &status), failed("read"));
  const std::string boot = ThisBoot();
  Shared found{};
  const bool isWhole = status.st_size == sizeof(Shared) &&
                       pread(opened, &found, sizeof(found), 0) == static_cast<ssize_t>(sizeof(found)) &&
                       std::memcmp(found.mark, Shared::kMark, sizeof(found.mark)) == 0 &&
                       std::string_view(found.boot, strnlen(found.boot, sizeof(found.boot))) == boot;
  if (!isWhole) {
    // Emptied first, so that what an earlier boot left is not mapped.
    Checked(ftruncate(opened, 0), failed("emptied"));
    Checked(ftruncate(opened, sizeof(Shared)), failed("made"));
  }
  void* const mapped = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED, opened, 0);
  if (mapped == MAP_FAILED) throw Error(Format("{0}: {1}", failed("mapped"), std::strerror(errno)));
  m_Shared = static_cast<Shared*>(mapped);
  if (!isWhole) {
    try {
      m_Shared->Make(boot);
    } catch (...) {
      munmap(m_Shared, sizeof(Shared));
      throw;
    }
  }
}

WritersQueue::~WritersQueue() { munmap(m_Shared, sizeof(Shared)); }

WritersQueue::Turn WritersQueue::Take(std::chrono::milliseconds patience) {
  timespec deadline{};
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  const int64_t nanoseconds = deadline.tv_nsec + std::chrono::duration_cast<std::chrono::nanoseconds>(patience).count();
  deadline.tv_sec += nanoseconds / 1'000'000'000;
  deadline.tv_nsec = nanoseconds % 1'000'000'000;
  int result = pthread_mutex_clocklock(&m_Shared->mutex, CLOCK_MONOTONIC, &deadline);
  if (result == EOWNERDEAD) {
    // Its holder ended in its turn: whatever it was writing, the file's own lock has rolled back.
    pthread_mutex_consistent(&m_Shared->mutex);
    result = 0;
  }
  return Turn(result == 0 ? &m_Shared->mutex : nullptr);
}

WritersQueue::Turn::~Turn() {
  if (m_Mutex) pthread_mutex_unlock(m_Mutex);
}

}  // namespace server
