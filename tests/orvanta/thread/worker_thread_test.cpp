#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <future>

#include "orvanta/thread/worker_thread.h"
#include "support/base/in_child.h"
#include "support/common.h"

namespace orvanta {
namespace {

struct Seen {
  int32_t thread = 0;
  int niceness = 0;
};

/// What the run saw of its thread, once Join has returned, and whether what its function held was let go of by then.
Seen SeenOn(WorkerThread& worker, bool& heldLetGo) {
  Seen seen;
  auto held = std::make_shared<int>();
  std::weak_ptr<int> watch = held;
  worker.Start([&seen, held = std::move(held)] {
    seen = {.thread = static_cast<int32_t>(gettid()), .niceness = getpriority(PRIO_PROCESS, gettid())};
  });
  worker.Join();
  heldLetGo = watch.expired();
  return seen;
}

// Keeping is for the rest of a process: each test keeps in a child of its own, so that the others' managers run as the
// game's do.
TEST(WorkerThread, AKeptThreadServesRunAfterRunBelowTheOthersAndHoldsNothingOfThem) {
  EXPECT_TRUE(base::InChild([] {
    const int own = getpriority(PRIO_PROCESS, gettid());
    bool letGo = false;
    WorkerThread first;
    const Seen alone = SeenOn(first, letGo);
    if (!letGo || alone.thread == gettid() || alone.niceness != std::min(own + 3, 19)) return 1;

    WorkerThread::KeepBetweenRuns();
    std::vector<Seen> runs;
    for (int round = 0; round < 3; ++round) {
      WorkerThread worker;
      runs.push_back(SeenOn(worker, letGo));
      if (!letGo) return 2;
    }
    for (const Seen& run : runs) {
      if (run.thread != runs.front().thread) return 3;
      if (run.niceness != alone.niceness) return 4;  // made lower once, not at every run
    }
    return runs.front().thread != alone.thread ? 0 : 5;
  }));
}

TEST(WorkerThread, ARunThatFindsTheKeptOneBusyHasAThreadOfItsOwn) {
  EXPECT_TRUE(base::InChild([] {
    WorkerThread::KeepBetweenRuns();
    std::promise<void> release;
    std::atomic<int32_t> firstThread = 0, secondThread = 0;
    WorkerThread first, second;
    first.Start([&, wait = release.get_future().share()] { firstThread = gettid(), wait.wait(); });
    second.Start([&] { secondThread = gettid(); });
    second.Join();
    release.set_value();
    first.Join();
    return firstThread != secondThread && secondThread != 0 ? 0 : 1;
  }));
}

TEST(WorkerThread, AForkedProcessRunsOnAThreadOfItsOwnAndKeepsNone) {
  EXPECT_TRUE(base::InChild([] {
    WorkerThread::KeepBetweenRuns();
    bool letGo = false;
    WorkerThread parent;
    SeenOn(parent, letGo);  // this process keeps a thread now, which its child does not have
    // A run given to this process's thread would never start: the child would run out of its time.
    const testing::AssertionResult child = base::InChild(
        [&] {
          for (int round = 0; round < 2; ++round) {
            WorkerThread worker;
            const Seen run = SeenOn(worker, letGo);
            if (run.thread == 0 || run.thread == gettid() || !letGo) return 1;
          }
          // Joined, a thread of its own is gone: a kept one would still be waiting here.
          const std::filesystem::directory_iterator threads("/proc/self/task");
          return std::distance(begin(threads), end(threads)) == 1 ? 0 : 2;
        },
        20);
    return child ? 0 : 1;
  }));
}

}  // namespace
}  // namespace orvanta
