#pragma once

#include <functional>
#include <thread>

namespace orvanta {

/// The thread that a thread manager's worker runs on. It starts below every other thread of the process, so that the
/// game's frames come first, and it is called "ThreadManager".
///
/// A process that starts and stops its managers again and again, as the server does for each of its connections, may
/// keep the thread between them (`KeepBetweenRuns`): once a run is over, the thread waits for the next one rather than
/// ending, and the next manager starts at once without making a thread of its own. It keeps nothing of a run: the run's
/// function, with all that it holds, is let go of before Join returns.
class WorkerThread {
 public:
  WorkerThread() = default;
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;
  ~WorkerThread() { Join(); }

  /// From now on in this process, and in none that it forks, whose copy of a waiting thread would never run.
  static void KeepBetweenRuns();

  /// Runs `run` on the kept thread if it is waiting, else on a thread of its own. Not while a run is going on.
  void Start(std::function<void()> run);
  /// Until the run has returned and its function is gone. Nothing when none was started.
  void Join();
  bool IsRunning() const { return m_Own.joinable() || m_Kept != nullptr; }

 private:
  struct Kept;
  /// The process's, once it keeps one.
  static Kept* s_Kept;

  std::thread m_Own;
  Kept* m_Kept = nullptr;
};

}  // namespace orvanta
