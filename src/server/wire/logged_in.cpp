#include "server/wire/logged_in.h"

#include <sys/mman.h>
#include <unistd.h>

#include <csignal>
#include <thread>

#include "base/system/clock.h"
#include "base/system/log.h"
#include "server/store/descriptor.h"

namespace server {

LoggedIn::LoggedIn() {
  // Zeroed, which is every place free.
  void* memory = mmap(nullptr, sizeof(Place) * kMaxRoles, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) Checked(-1, "Sharing the logged-in roles");
  m_Places = static_cast<Place*>(memory);
}

LoggedIn::~LoggedIn() { munmap(m_Places, sizeof(Place) * kMaxRoles); }

LoggedIn::Entry LoggedIn::Enter(pid_t previous, double quietSeconds, const std::function<bool()>& keepTrying,
                                int64_t bytes, int64_t budget) {
  if (!TakePlace(previous, quietSeconds, keepTrying)) return Entry::Full;
  if (!m_Mine) return Entry::In;  // a take-over let in beyond the others
  // Its own first, so that of two that enter at once neither counts without the other.
  Place& mine = m_Places[*m_Mine];
  mine.bytes = bytes;
  if (OthersBytes() + bytes <= budget) return Entry::In;
  mine.bytes = 0;
  Leave();
  return Entry::OutOfMemory;
}

int64_t LoggedIn::OthersBytes() const {
  int64_t sum = 0;
  for (size_t i = 0; i < kMaxRoles; ++i) {
    if (i != m_Mine && m_Places[i].process != 0) sum += m_Places[i].bytes;
  }
  return sum;
}

bool LoggedIn::TakePlace(pid_t previous, double quietSeconds, const std::function<bool()>& keepTrying) {
  if (m_Mine) return true;  // one place for all the roles that the connection plays in turn
  if (previous > 0) {
    for (size_t i = 0; i < kMaxRoles; ++i) {
      pid_t expected = previous;
      if (m_Places[i].process.compare_exchange_strong(expected, getpid())) return Occupy(i), true;
    }
    // That process has ended meanwhile, and its place is free; or it had none, as it was let in beyond the others.
    return TakeFree() || true;
  }
  while (!TakeFree() && !TakeQuiet(quietSeconds)) {
    if (!keepTrying()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

bool LoggedIn::TakeFree() {
  for (size_t i = 0; i < kMaxRoles; ++i) {
    pid_t expected = 0;
    if (m_Places[i].process.compare_exchange_strong(expected, getpid())) return Occupy(i), true;
  }
  return false;
}

bool LoggedIn::TakeQuiet(double quietSeconds) {
  size_t quietest = 0;
  for (size_t i = 1; i < kMaxRoles; ++i) {
    if (m_Places[i].stirred < m_Places[quietest].stirred) quietest = i;
  }
  Place& place = m_Places[quietest];
  const int64_t silentFor = Clock::Milliseconds() - place.stirred;
  pid_t silent = place.process;
  if (silent == 0 || silent == getpid() || silentFor < quietSeconds * 1000) return false;
  if (!place.process.compare_exchange_strong(silent, getpid())) return false;
  Log::Warning("island-server closes a connection that has been silent for {0:0.#} s, to make room for a login",
               silentFor / 1000.0);
  kill(silent, SIGTERM);
  Occupy(quietest);
  return true;
}

void LoggedIn::Occupy(size_t index) {
  m_Mine = index;
  m_Places[index].stirred = Clock::Milliseconds();
}

void LoggedIn::Stir() {
  // A place that was taken from this process belongs to another.
  if (m_Mine && m_Places[*m_Mine].process == getpid()) m_Places[*m_Mine].stirred = Clock::Milliseconds();
}

void LoggedIn::Leave() {
  if (!m_Mine) return;
  pid_t self = getpid();
  // Unless it was taken from this process meanwhile.
  m_Places[*std::exchange(m_Mine, std::nullopt)].process.compare_exchange_strong(self, 0);
}

void LoggedIn::Forget(pid_t process) {
  for (size_t i = 0; i < kMaxRoles; ++i) {
    pid_t expected = process;
    m_Places[i].process.compare_exchange_strong(expected, 0);
  }
}

}  // namespace server
