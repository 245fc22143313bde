#include "orvanta/thread/worker_thread.h"

#include <pthread.h>

#include <condition_variable>
#include <mutex>

#include "base/system/this_thread.h"

namespace orvanta {
namespace {

/// Below every other thread of the game, yet not starved by other programs while it holds a lock that a frame needs.
constexpr int kWorkerNiceness = 3;

void BecomeWorker() {
  ThisThread::Name("ThreadManager");
  ThisThread::Lower(kWorkerNiceness);
}

}  // namespace

/// Never destroyed: it waits to the end of the process, which ends it with the rest.
struct WorkerThread::Kept {
  std::mutex mutex;
  std::condition_variable changed;
  std::function<void()> run;
  /// From Start until the run's function is gone.
  bool isBusy = false;
  std::thread thread{[this] { Serve(); }};

  void Serve() {
    BecomeWorker();
    std::unique_lock lock(mutex);
    while (true) {
      changed.wait(lock, [this] { return run != nullptr; });
      std::function<void()> next = std::exchange(run, nullptr);
      lock.unlock();
      next();
      next = nullptr;
      lock.lock();
      isBusy = false;
      changed.notify_all();
    }
  }
};

namespace {

/// Guards these and the kept thread's place. Never destroyed, as a manager may stop during the process's exit.
std::mutex& KeptMutex() {
  static auto* const mutex = new std::mutex;
  return *mutex;
}
bool s_Keeps = false;
bool s_WatchesForks = false;

}  // namespace

WorkerThread::Kept* WorkerThread::s_Kept = nullptr;

void WorkerThread::KeepBetweenRuns() {
  std::scoped_lock lock(KeptMutex());
  s_Keeps = true;
  if (std::exchange(s_WatchesForks, true)) return;
  // A forked process has none of its parent's threads, and its copy of the kept one would wait for ever to be run: it
  // forgets it, and keeps none of its own.
  pthread_atfork([] { KeptMutex().lock(); }, [] { KeptMutex().unlock(); },
                 [] {
                   s_Kept = nullptr;
                   s_Keeps = false;
                   KeptMutex().unlock();
                 });
}

void WorkerThread::Start(std::function<void()> run) {
  Join();
  {
    std::scoped_lock lock(KeptMutex());
    if (s_Keeps && s_Kept == nullptr) s_Kept = new Kept;
    if (s_Keeps) {
      std::scoped_lock kept(s_Kept->mutex);
      if (!s_Kept->isBusy) {
        s_Kept->isBusy = true;
        s_Kept->run = std::move(run);
        s_Kept->changed.notify_all();
        m_Kept = s_Kept;
        return;
      }
    }
  }
  m_Own = std::thread([run = std::move(run)] {
    BecomeWorker();
    run();
  });
}

void WorkerThread::Join() {
  if (m_Own.joinable()) m_Own.join();
  if (m_Kept == nullptr) return;
  std::unique_lock lock(m_Kept->mutex);
  m_Kept->changed.wait(lock, [this] { return !m_Kept->isBusy; });
  lock.unlock();
  m_Kept = nullptr;
}

}  // namespace orvanta
