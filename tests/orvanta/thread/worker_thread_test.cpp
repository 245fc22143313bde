#include <sys/resource.h>
#include <unistd.h>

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

TEST(WorkerThread, AKeptThreadServesRunAfterRunBelowTheOthersAndHoldsNothingOfThem) {
  const int own = getpriority(PRIO_PROCESS, gettid());
  bool letGo = false;
  WorkerThread first;
  const Seen alone = SeenOn(first, letGo);
  EXPECT_TRUE(letGo);
  EXPECT_NE(alone.thread, gettid());
  EXPECT_EQ(alone.niceness, std::min(own + 3, 19));

  WorkerThread::KeepBetweenRuns();
  std::vector<Seen> runs;
  for (int round = 0; round < 3; ++round) {
    WorkerThread worker;
    runs.push_back(SeenOn(worker, letGo));
    EXPECT_TRUE(letGo) << round;
  }
  for (const Seen& run : runs) {
    EXPECT_EQ(run.thread, runs.front().thread);
    EXPECT_EQ(run.niceness, alone.niceness);  // made lower once, not at every run
  }
  EXPECT_NE(runs.front().thread, alone.thread);
}

TEST(WorkerThread, ARunThatFindsTheKeptOneBusyHasAThreadOfItsOwn) {
  WorkerThread::KeepBetweenRuns();
  std::promise<void> release;
  std::atomic<int32_t> firstThread = 0, secondThread = 0;
  WorkerThread first, second;
  first.Start([&, wait = release.get_future().share()] { firstThread = gettid(), wait.wait(); });
  second.Start([&] { secondThread = gettid(); });
  second.Join();
  release.set_value();
  first.Join();
  EXPECT_NE(firstThread, secondThread);
  EXPECT_NE(secondThread, 0);
}

TEST(WorkerThread, AForkedProcessRunsOnAThreadOfItsOwn) {
  WorkerThread::KeepBetweenRuns();
  bool letGo = false;
  WorkerThread parent;
  SeenOn(parent, letGo);  // the parent keeps a thread now, which the child does not have
  // A run given to the parent's thread would never start: the child would run out of its time.
  EXPECT_TRUE(base::InChild(
      [&] {
        for (int round = 0; round < 2; ++round) {
          WorkerThread worker;
          const Seen run = SeenOn(worker, letGo);
          if (run.thread == 0 || run.thread == gettid() || !letGo) return 1;
        }
        return 0;
      },
      20));
}

}  // namespace
}  // namespace orvanta
