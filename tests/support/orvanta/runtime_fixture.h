#pragma once

#include <source_location>

#include "orvanta/base/singleton_manager.h"
#include "orvanta/thread/thread_manager.h"
#include "support/engine/engine_test.h"

namespace orvanta {

/// The running framework, stepped by hand on a frozen clock:
///
///     TEST_F(RuntimeTest, Example) {
///       Start<TransactionManager>();
///       OnWorker([&] { count->SetValue(3); });
///       Settle();
///     }
///
/// The test's thread is the main thread. An error that is logged and not taken with TakeErrors fails the test.
class RuntimeTest : public EngineTest {
 public:
  static constexpr double kFrameSeconds = kTestFrameSeconds;
  /// How long a frame waits for the worker to finish what it has: bounded, since an item may post itself again for
  /// ever, or wait for the test.
  static constexpr std::chrono::milliseconds kWorkerTurn{250};
  using Condition = std::function<bool()>;

  /// Creates ThreadManager, TimerManager and the given singletons, and initialises them.
  template <class... Singletons>
  void Start() {
    Start({&TypeOf<Singletons>()...});
  }
  void Start(const std::vector<const TypeInfo*>& singletons);
  /// As Start, but with no ThreadManager and no TimerManager, as early in start-up: OnWorker then runs on this thread.
  void StartWithoutThreads(const std::vector<const TypeInfo*>& singletons);
  /// Destroys every object, shuts every singleton down and joins its threads. The end of the test does it too.
  void Stop();

  /// Runs `function` as a worker item, behind those already posted, and waits for it. Its result or error comes back.
  /// No frame is stepped.
  template <class Function>
  auto OnWorker(Function function) {
    using Result = std::remove_cvref_t<std::invoke_result_t<Function&>>;
    if constexpr (std::is_void_v<Result>) {
      RunOnWorker(std::ref(function));
    } else {
      std::optional<Result> result;
      RunOnWorker([&] { result.emplace(function()); });
      return std::move(*result);
    }
  }

  /// Runs `change` on the worker in a transaction of its own, committed as the game commits its own changes, without
  /// asking the server to sync. No frame is stepped: Settle lets the main thread hear of it.
  void CommitOnWorker(const std::function<void()>& change);

  /// Before each frame the worker gets a moment to finish what it has.
  void Step(int frames = 1);
  void StepSeconds(double seconds);

  // These fail the test, listing what is still waiting, and throw when they give up; so the result is always true.

  /// Steps until nothing is Waiting: no worker item, completion, deferred call or load. Timers may be left.
  void Settle(std::source_location where = std::source_location::current());
  bool StepUntil(const Condition& condition, std::source_location where = std::source_location::current());
  /// StepUntil with the clock standing still, so that no time-out of the game fires while a socket or a thread is slow.
  bool WaitUntil(const Condition& condition, std::source_location where = std::source_location::current());

  /// For a test of the waits themselves: how many frames, and how many seconds of all the process's threads' processor
  /// time, a wait may take before it gives up.
  void GiveUpAfter(int frames, double processorSeconds);

  /// The errors and exceptions logged since the last call. It empties `log`.
  std::vector<std::string> TakeErrors();

  using EngineTest::log;

 protected:
  RuntimeTest();
  ~RuntimeTest() override;
  /// Stops before the fields of a derived fixture go, which the worker may be using. An override must call it.
  void TearDown() override;

 private:
  void StartWith(const std::vector<const TypeInfo*>& singletons, bool threads);
  void RunOnWorker(const std::function<void()>& function);
  void StepFrame(double seconds);
  void RunUntil(const Condition& condition, double frameSeconds, std::source_location where);

  int m_GiveUpFrames;
  double m_GiveUpProcessorSeconds;
};

}  // namespace orvanta
