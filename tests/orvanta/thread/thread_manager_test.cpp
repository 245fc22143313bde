#include <future>
#include <thread>

#include "base/system/clock.h"
#include "support/orvanta/runtime_fixture.h"

namespace orvanta {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;

struct Poster : RefCounted {
  ~Poster() override { *endedOn = CurrentThreadId(); }
  using RefCounted::MarkDestroyed;
  int Count() { return ++calls; }
  void Add(int count) { calls += count; }

  int calls = 0;
  std::shared_ptr<std::atomic<int32_t>> endedOn = std::make_shared<std::atomic<int32_t>>();
};

/// Hands the worker a pass in every update, as a scheduler does, and the pass keeps it a moment.
class EveryFrame : public Component {
  REFLECTED(EveryFrame);

 public:
  int passes = 0;

 private:
  void OnUpdate() override {
    ++passes;
    ThreadManager::Instance()->Do(nullptr, [] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); }, "pass");
  }
};

class ThreadManagerTest : public RuntimeTest {
 protected:
  ThreadManagerTest() {
    Start();
    threads = ThreadManager::Instance().Get();
  }

  /// Keeps the worker busy until the result goes, so that posts pile up.
  auto HoldWorker() {
    auto held = std::make_shared<std::promise<void>>();
    auto released = std::make_shared<std::promise<void>>();
    threads->Do(nullptr, [held, wait = released->get_future().share()] { held->set_value(), wait.wait(); }, "hold");
    held->get_future().wait();
    return ScopeExit([released] { released->set_value(); });
  }

  auto Ran(const char* name) {
    return [this, name] { ran.push_back(name); };
  }
  auto Completed(const char* name) {
    return [this, name] { completed.push_back(name); };
  }

  Ptr<ThreadManager> threads;
  std::vector<std::string> ran;
  std::vector<std::string> completed;
};

TEST_F(ThreadManagerTest, ServesTheLanesInOrderAndCallbacksFirst) {
  threads->CheckIdle([](int32_t tag) { return tag; });
  {
    const auto hold = HoldWorker();
    threads->DoIdle(nullptr, Ran("idle"), Completed("idle"), "");
    threads->Do(nullptr, Ran("routed idle"), -1, "");
    threads->Do(nullptr, nullptr, Completed("bare"), "");
    threads->Do(nullptr, Ran("normal"), Completed("normal"), "");
    threads->Do(nullptr, [this] { threads->DoInMainThread(nullptr, Completed("callback"), ""); }, "");
    threads->Do(nullptr, Ran("routed emergency"), 1, Completed("routed emergency"), "");
    threads->DoEmergency(nullptr, Ran("emergency"), Completed("emergency"), "");
    EXPECT_THAT(completed, IsEmpty());
  }
  ASSERT_TRUE(threads->WaitForWorker(std::chrono::seconds(60)));
  Step();
  EXPECT_THAT(ran, ElementsAre("routed emergency", "emergency", "normal", "idle", "routed idle"));
  EXPECT_THAT(completed, ElementsAre("callback", "routed emergency", "emergency", "bare", "normal", "idle"));
}

TEST_F(ThreadManagerTest, TheWorkerIsWaitedForWhileItRunsATaskWithNothingQueuedBehind) {
  {
    const auto hold = HoldWorker();
    EXPECT_FALSE(threads->WaitForWorker(std::chrono::milliseconds(20)));
  }
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(threads->WaitForWorker(std::chrono::seconds(60)));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30))
      << "woken when the worker is done, not at the end of the wait";
}

TEST_F(ThreadManagerTest, ACompletionNeverOvertakesTheCallbacksOfItsTask) {
  // The worker finishes while the main thread is already past the callbacks, here held in a completion: what its task
  // handed off must still run first, as the completion may read what the callbacks set.
  threads->Do(
      nullptr, nullptr,
      [this] {
        threads->Do(
            nullptr, [this] { threads->DoInMainThread(nullptr, Completed("callback"), ""); }, Completed("task"), "");
        ASSERT_TRUE(threads->WaitForWorker(std::chrono::seconds(60)));
      },
      "");
  Settle();
  EXPECT_THAT(completed, ElementsAre("callback", "task"));
}

TEST_F(ThreadManagerTest, TheMainThreadsGatheredTasksReachTheWorkerTogetherBeforeItsNextPost) {
  threads->DoGathered(nullptr, Ran("first probe"), "first");
  threads->DoGathered(nullptr, Ran("second probe"), "second");
  EXPECT_THAT(threads->Waiting(), ElementsAre("gathered task first", "gathered task second"));
  threads->DoEmergency(nullptr, Ran("posted after"), "after");
  ASSERT_TRUE(threads->WaitForWorker(std::chrono::seconds(60)));
  EXPECT_THAT(ran, ElementsAre("first probe", "second probe", "posted after"));

  // With nothing posted behind them, the frame hands them over; another thread's go at once.
  std::thread([this] { threads->DoGathered(nullptr, Ran("from elsewhere"), "elsewhere"); }).join();
  threads->DoGathered(nullptr, Ran("last probe"), "last");
  // They are the main thread's own: another thread's frame leaves them be.
  std::thread([this] { threads->Update(0, 0); }).join();
  EXPECT_THAT(threads->Waiting(), Contains("gathered task last"));
  threads->Update(0, 0);
  for (const std::string& waiting : threads->Waiting()) EXPECT_FALSE(waiting.starts_with("gathered")) << waiting;
  ASSERT_TRUE(threads->WaitForWorker(std::chrono::seconds(60)));
  EXPECT_THAT(ran, ElementsAre("first probe", "second probe", "posted after", "from elsewhere", "last probe"));
}

TEST_F(ThreadManagerTest, ANewRoutingCallbackMovesWhatWaits) {
  {
    const auto hold = HoldWorker();
    threads->Do(nullptr, Ran("left"), 7, "");
    threads->Do(nullptr, Ran("untagged"), "");
    threads->Do(nullptr, Ran("entered"), 8, "");
    threads->Do(nullptr, nullptr, 7, Completed("left"), "");
    threads->Do(nullptr, nullptr, 8, Completed("entered"), "");
    threads->CheckIdle([](int32_t scene) { return scene == 8 ? 1 : -1; });
    EXPECT_TRUE(threads->CompleteDoOver());
    EXPECT_FALSE(threads->WorkerDoOver());
  }
  Settle();
  EXPECT_THAT(ran, ElementsAre("entered", "untagged", "left"));
  EXPECT_THAT(completed, ElementsAre("entered", "left"));
}

TEST_F(ThreadManagerTest, ErrorsAreLoggedAndTheLoopsGoOn) {
  threads->WorkDoOverEvent.Add([this](std::string_view tag) {
    ran.emplace_back(tag);
    if (tag == "vetoed") throw Error("handler");
  });
  std::optional<int> result;
  threads->Do(nullptr, []() -> int { throw Error("task"); }, [&](int value) { result = value; }, "failing");
  threads->Do(nullptr, [] {}, Completed("vetoed"), "vetoed");
  threads->Do(nullptr, [] {}, [] { throw Error("completion"); }, "third");
  threads->Do(nullptr, [] {}, Completed("last"), "last");
  Settle();

  EXPECT_EQ(result, 0);
  EXPECT_THAT(ran, ElementsAre("failing", "vetoed", "third", "last"));
  EXPECT_THAT(completed, ElementsAre("last"));
  EXPECT_EQ(TakeErrors().size(), 3);
  EXPECT_THROW(threads->DoInMainThread(nullptr, [] { throw Error("at once"); }, ""), Error);
}

TEST_F(ThreadManagerTest, TheBudgetIsWhatTheFrameHasLeftWithinItsBounds) {
  // Frames take 20 ms and drawing 4 ms of them; a call takes 0.1 ms. A phase's handler stays for good, so this one
  // stands down with the test rather than lengthen every later test's frames in the same program.
  const auto drawing = std::make_shared<bool>(true);
  const ScopeExit done([drawing] { *drawing = false; });
  Frame::On(Phase::Draw, [drawing] {
    if (*drawing) Clock::Advance(0.004);
  });
  const struct {
    double drainStartsAt;
    int32_t minTime;
    int calls;
  } cases[] = {{0.012, 3000, 16}, {0.015, 3000, 10}, {0.019, 3000, 3}, {0.015, 50000, 16}, {0.025, 0, 0}};

  for (const auto& each : cases) {
    Frame::ResetClock();
    StepFrames(1, 0.020);
    StepFrames(3, 0.016);
    threads->SetMainThreadExecuteMinTime(each.minTime);
    int calls = 0;
    for (int i = 0; i < 20; ++i) threads->Do(nullptr, nullptr, [&] { Clock::Advance(0.0001), ++calls; }, "");
    Clock::Advance(each.drainStartsAt);
    threads->Update(0, 0);
    EXPECT_EQ(calls, each.calls) << each.drainStartsAt;
    // A frame with no time left runs nothing, so the rest is drained with some.
    threads->SetMainThreadExecuteMinTime(3000);
    while (!threads->CompleteDoOver()) threads->Update(0, 0);
  }
}

TEST_F(ThreadManagerTest, AFrameStopsAtItsBudgetExactlyAndAtItsCallLimit) {
  // The frame has no time left, so the budget is the minimum: 5,000 ticks, five calls of 0.1 ms, and not a sixth.
  // Calls that take no time stop at 20,000 however wide the budget.
  const struct {
    int32_t budget;
    double callSeconds;
    int queued;
    int calls;
  } cases[] = {{5000, 0.0001, 20, 5}, {1'000'000'000, 0, 20'001, 20'000}};

  for (const auto& each : cases) {
    Frame::ResetClock();
    StepFrames(3, 0.016);
    threads->SetMainThreadExecuteMinTime(each.budget);
    threads->SetMainThreadExecuteMaxTime(each.budget);
    int calls = 0;
    for (int i = 0; i < each.queued; ++i) {
      threads->Do(nullptr, nullptr, [&, seconds = each.callSeconds] { Clock::Advance(seconds), ++calls; }, "");
    }
    ASSERT_TRUE(threads->WaitForWorker(std::chrono::seconds(30)));
    Clock::Advance(0.025);
    threads->Update(0, 0);
    EXPECT_EQ(calls, each.calls) << each.queued;
    threads->SetMainThreadExecuteMinTime(3000);
    threads->SetMainThreadExecuteMaxTime(16000);
    while (!threads->CompleteDoOver()) threads->Update(0, 0);
  }
}

TEST_F(ThreadManagerTest, KnowsItsThreads) {
  EXPECT_TRUE(threads->IsMainThread() && !threads->IsWorkerThread());
  EXPECT_TRUE(OnWorker([&] { return threads->IsWorkerThread() && !threads->IsMainThread(); }));
  EXPECT_TRUE(std::async([] { return Make<ThreadManager>()->IsMainThread(); }).get());
}

TEST_F(ThreadManagerTest, ADestroyedOwnerGetsItsTaskButNoCompletion) {
  const auto live = Make<Poster>();
  const auto destroyed = Make<Poster>();
  {
    const auto hold = HoldWorker();
    threads->Do(live, &Poster::Count, &Poster::Add, "");
    threads->Do(destroyed, &Poster::Count, &Poster::Add, "");
    destroyed->MarkDestroyed();
  }
  Settle();
  EXPECT_EQ(live->calls, 2);
  EXPECT_EQ(destroyed->calls, 1);
}

TEST_F(ThreadManagerTest, AnOwnerOutlivesItsTaskAndEndsOnTheMainThread) {
  auto poster = Make<Poster>();
  const auto endedOn = poster->endedOn;
  {
    const auto hold = HoldWorker();
    threads->Do(poster, &Poster::Count, "");
    poster.Reset();
  }
  StepUntil([&] { return *endedOn != 0; });
  EXPECT_EQ(*endedOn, CurrentThreadId());
}

TEST_F(ThreadManagerTest, SettlingWaitsOutWhatEachFrameHandsTheWorker) {
  // Looked at as soon as its frame ends, the frame's pass is still running, every time.
  const Ref<EveryFrame> poster = SceneObject::Create("Poster")->AddComponent<EveryFrame>();
  Step(2);
  ASSERT_EQ(poster->passes, 2);
  Settle();
}

TEST_F(ThreadManagerTest, ShutdownLeavesQueuedWorkAlone) {
  const Ref<ThreadManager> kept = threads;
  std::function<void()> again = [&] { kept->Do(nullptr, again, "again"); };
  again();
  Stop();
  EXPECT_THAT(kept->Waiting(), ElementsAre("task again"));
}

}  // namespace
}  // namespace orvanta
