/*
 * Runs queued loads a little at a time. Each entry bears the frame in which it was added or last
 * ran; the loading phase takes entries from the front until one bears the current frame or the
 * budget is spent, and an unfinished one goes to the back.
 */
#include "engine/assets/load_queue.h"

#include "base/system/clock.h"
#include "engine/frame/application.h"
#include "engine/frame/frame.h"
#include "engine/frame/waiting.h"

namespace engine {
namespace {

struct QueuedLoad {
  int64_t frame;
  /// True when done. A load of one step says so at once.
  std::function<bool()> step;
  WaitMark mark;
};

std::deque<QueuedLoad> s_QueuedLoads;
double s_LoadBudget = 0.01;

void RunQueuedLoads() {
  if (s_QueuedLoads.empty()) return;
  const double start = Clock::Seconds();
  while (!s_QueuedLoads.empty() && s_QueuedLoads.front().frame < Frame::Count()) {
    QueuedLoad queued = std::move(s_QueuedLoads.front());
    s_QueuedLoads.pop_front();
    // Stays true when the step throws, so a failed load is not queued again.
    bool done = true;
    Guarded([&] { done = queued.step(); });
    if (!done) {
      queued.frame = Frame::Count();
      s_QueuedLoads.push_back(std::move(queued));
    }
    // Checked after a load has run, so even a budget of 0 lets one through.
    if (Clock::Seconds() - start > s_LoadBudget) return;
  }
}

ON_LOAD(LoadQueue) {
  Frame::On(Phase::Loading, &RunQueuedLoads);
  Application::OnShutdown.Add(&LoadQueue::Clear);
}

}  // namespace

void LoadQueue::Add(std::string tag, Action load) {
  AddSteps(std::move(tag), [load = std::move(load)] {
    load();
    return true;
  });
}

void LoadQueue::AddSteps(std::string tag, std::function<bool()> step) {
  s_QueuedLoads.push_back({Frame::Count(), std::move(step), WaitMark(std::move(tag))});
}

void LoadQueue::SetBudget(double seconds) { s_LoadBudget = seconds; }

double LoadQueue::Budget() { return s_LoadBudget; }

void LoadQueue::Clear() { s_QueuedLoads.clear(); }

}  // namespace engine
