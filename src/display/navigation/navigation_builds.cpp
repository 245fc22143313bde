/*
 * Builds navigation meshes on one low-priority worker thread and returns them on the main thread.
 * Post records the job in s_Buildings and queues it for the worker, which starts with the first
 * job. HandBack, run in each Loading phase, looks for jobs marked done and lets their surfaces
 * finish. The mutex guards only the queue and the stop flag; a job's results pass between threads
 * through its done flag.
 */
#include "display/navigation/navigation_builds.h"

#include <sys/resource.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "display/navigation/navigation_surface.h"
#include "engine/frame/application.h"
#include "engine/frame/frame.h"
#include "engine/frame/waiting.h"

namespace display {

namespace {

constexpr int kWorkerNiceness = 10;

class NavigationWorker {
 public:
  ~NavigationWorker() { Stop(); }

  void Post(std::shared_ptr<NavigationJob> job) {
    {
      const std::lock_guard lock(m_Lock);
      m_Queue.push_back(std::move(job));
      // Also true after Stop has joined the thread, so a later job starts a new one.
      if (!m_Thread.joinable()) m_Thread = std::thread(&NavigationWorker::Run, this);
    }
    m_Wake.notify_one();
  }

  void Stop() {
    {
      const std::lock_guard lock(m_Lock);
      m_Stopping = true;
    }
    m_Wake.notify_one();
    if (m_Thread.joinable()) m_Thread.join();
    const std::lock_guard lock(m_Lock);
    // Jobs the worker never took are marked done with an error, so HandBack does not wait for them
    // for ever.
    for (const std::shared_ptr<NavigationJob>& job : std::exchange(m_Queue, {})) {
      job->error = "the process was ending";
      job->done.store(true, std::memory_order_release);
    }
    m_Stopping = false;
  }

 private:
  void Run() {
    // Builds yield to the frame: on a busy machine the main thread goes first, whatever priority the game was given.
    const auto thread = static_cast<id_t>(gettid());
    // On Linux a thread id limits this to the one thread. A higher niceness means less claim to
    // the processor: 0 becomes 10.
    setpriority(PRIO_PROCESS, thread, getpriority(PRIO_PROCESS, thread) + kWorkerNiceness);
    for (;;) {
      std::shared_ptr<NavigationJob> job;
      {
        std::unique_lock lock(m_Lock);
        m_Wake.wait(lock, [this] { return m_Stopping || !m_Queue.empty(); });
        // Checked before the queue, so a stop skips waiting jobs; a build already running is still
        // completed before the join.
        if (m_Stopping) return;
        job = std::move(m_Queue.front());
        m_Queue.pop_front();
      }
      try {
        job->mesh = std::make_shared<const NavigationMesh>(job->input);
      } catch (const std::exception& error) {
        job->error = error.what();
      }
      job->input = {};
      // This must be the worker's last write to the job. The release pairs with the acquire in
      // HandBack, which makes the mesh or error visible there.
      job->done.store(true, std::memory_order_release);
    }
  }

  std::mutex m_Lock;
  std::condition_variable m_Wake;
  std::deque<std::shared_ptr<NavigationJob>> m_Queue;
  bool m_Stopping = false;
  std::thread m_Thread;
};

NavigationWorker& Worker() {
  static NavigationWorker worker;
  return worker;
}

struct Building {
  Weak<NavigationSurface> surface;
  std::shared_ptr<NavigationJob> job;
  WaitMark mark;
};

// Has no lock: the worker sees the jobs, but not this list.
std::vector<Building> s_Buildings;

ON_LOAD(NavigationBuilds) {
  Frame::On(Phase::Loading, &NavigationBuilds::HandBack);
  Application::OnShutdown.Add(&NavigationBuilds::Stop);
}

}  // namespace

std::shared_ptr<NavigationJob> NavigationBuilds::Post(NavigationSurface& surface, NavigationSnapshot input) {
  const auto job = std::make_shared<NavigationJob>();
  job->input = std::move(input);
  s_Buildings.push_back({&surface, job, WaitMark(Format("the navigation mesh of {0}", surface))});
  Worker().Post(job);
  return job;
}

void NavigationBuilds::HandBack() {
  // Surfaces are finished only after erase_if, so that a Finish which posts a new build cannot
  // grow s_Buildings in the middle of it.
  std::vector<Ptr<NavigationSurface>> finished;
  std::erase_if(s_Buildings, [&](const Building& building) {
    if (!building.job->done.load(std::memory_order_acquire)) return !building.surface;
    // A surface that was destroyed meanwhile has let go of its job already.
    if (building.surface && building.surface->m_Job == building.job) finished.push_back(building.surface);
    return true;
  });
  for (const Ptr<NavigationSurface> surface : finished) {
    if (surface) surface->Finish();
  }
}

void NavigationBuilds::Stop() {
  // Once the worker has stopped, every posted job is done, so HandBack can clear the whole list.
  Worker().Stop();
  HandBack();
}

}  // namespace display
