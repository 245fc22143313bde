#pragma once

#include <condition_variable>

#include "engine/frame/routine.h"
#include "orvanta/base/singleton.h"
#include "orvanta/base/thread_id.h"
#include "orvanta/common.h"
#include "orvanta/thread/ring_queue.h"
#include "orvanta/thread/work.h"
#include "orvanta/thread/worker_thread.h"

namespace orvanta {

/// The worker thread, on which all game logic runs, and the way back to the main thread.
///
///     ThreadManager::Instance()->Do(this, [this] { return Count(); }, [this](int count) { Show(count); },
///     "Bag.Count");
///
/// The owner (see deferred_call.h) stays in memory until its item is over. Its task always runs; what is meant for the
/// main thread is dropped if the owner has been destroyed by then, so give nullptr for a completion that must run
/// regardless. A task of nullptr posts the completion alone, which is how main-thread work is spread over frames.
/// Any thread may post. Whatever throws is logged.
class ThreadManager : public SingletonOf<ThreadManager>, public Singleton::IUpdate {
  REFLECTED(ThreadManager);

 public:
  /// Turns a routing tag into a lane: above 0 emergency, 0 normal, below 0 idle. Runs on the thread that posts.
  using CheckIdleCallback = std::function<int32_t(int32_t checkIdleParameter)>;

  ~ThreadManager() override;

  /// Posts to the normal lane.
  void Do(const auto& owner, auto task, ProfilerTag tag) {
    Post(kNormal, Work::Of(owner, std::move(task), nullptr, tag));
  }
  template <class Complete>
    requires(!std::integral<Complete>)
  void Do(const auto& owner, auto task, Complete complete, ProfilerTag tag) {
    Post(kNormal, Work::Of(owner, std::move(task), std::move(complete), tag));
  }

  /// Posts to the lane that the routing callback chooses for `checkIdleParameter`, the handle of the owner's scene.
  void Do(const auto& owner, auto task, int32_t checkIdleParameter, ProfilerTag tag) {
    Route(Work::Of(owner, std::move(task), nullptr, tag, checkIdleParameter));
  }
  void Do(const auto& owner, auto task, int32_t checkIdleParameter, auto complete, ProfilerTag tag) {
    Route(Work::Of(owner, std::move(task), std::move(complete), tag, checkIdleParameter));
  }

  void DoEmergency(const auto& owner, auto task, ProfilerTag tag) { DoEmergency(owner, std::move(task), nullptr, tag); }
  /// The same on the thread manager when there is one; without, `task` runs at once.
  static void DoEmergencyOrAtOnce(const auto& owner, auto task, ProfilerTag tag) {
    if (const auto threads = Instance()) return threads->DoEmergency(owner, std::move(task), tag);
    task();
  }
  void DoEmergency(const auto& owner, auto task, auto complete, ProfilerTag tag) {
    Post(kEmergency, Work::Of(owner, std::move(task), std::move(complete), tag));
  }

  /// Posts to the emergency lane a task that needs no answer, such as a probe that a question on the main thread asks
  /// for. On the main thread such tasks are held and handed to the worker together, in the order asked, before anything
  /// else that thread posts and at the latest when its frame's work is done, so that a burst of them neither wakes nor
  /// contends with the worker while the burst goes on. From elsewhere it posts at once.
  void DoGathered(const auto& owner, auto task, ProfilerTag tag) {
    Work work = Work::Of(owner, std::move(task), nullptr, tag);
    if (!IsGatheringThread()) return Post(kEmergency, std::move(work));
    m_Gathered.push_back(std::move(work));
  }

  void DoIdle(const auto& owner, auto task, ProfilerTag tag) { DoIdle(owner, std::move(task), nullptr, tag); }
  void DoIdle(const auto& owner, auto task, auto complete, ProfilerTag tag) {
    Post(kIdle, Work::Of(owner, std::move(task), std::move(complete), tag));
  }

  /// On the main thread it runs the callback at once, and its error reaches the caller; from elsewhere callbacks run in
  /// posting order, ahead of the frame's completions. A closure of up to two plain words is queued without allocating.
  void DoInMainThread(const auto& owner, auto callback, ProfilerTag tag) {
    HandOff(DeferredCall::Of(owner, std::move(callback), tag));
  }

  /// How many callbacks have been queued for the main thread so far.
  uint64_t HandOffCount() const { return m_HandOffCount; }

  /// Routes the waiting normal and idle items again, then installs `callback` for later posts. Main thread.
  void CheckIdle(CheckIdleCallback callback);

  /// True on every thread until Initialize.
  bool IsMainThread() const { return m_MainThreadId == 0 || m_MainThreadId == CurrentThreadId(); }
  bool IsWorkerThread() const { return m_WorkerThreadId == CurrentThreadId(); }
  int32_t MainThreadId() const { return m_MainThreadId; }

  /// These two look at the normal lane only.
  bool WorkerDoOver() const;
  bool CompleteDoOver() const;
  bool MainDoOver() const;
  /// The tags of everything that runs or waits, in any lane, and on the main thread what it has gathered: for a test
  /// that times out.
  std::vector<std::string> Waiting() const;
  /// Blocks until the worker has nothing to do, or for that long in real time; says whether it has nothing. What the
  /// calling main thread has gathered goes to the worker first.
  bool WaitForWorker(std::chrono::milliseconds timeout);

  /// The bounds of a frame's time for callbacks and completions, in ticks of 100 ns. Main thread.
  int32_t MainThreadExecuteMinTime() const { return m_MinTime; }
  int32_t MainThreadExecuteMaxTime() const { return m_MaxTime; }
  void SetMainThreadExecuteMinTime(int32_t ticks) { m_MinTime = ticks; }
  void SetMainThreadExecuteMaxTime(int32_t ticks) { m_MaxTime = ticks; }

  /// Has no effect: memory is counted, not collected.
  bool GarbageCollectIncremental() const { return m_GarbageCollectIncremental; }
  void SetGarbageCollectIncremental(bool on) { m_GarbageCollectIncremental = on; }

  int32_t Priority() const override { return kLastPriority - 1; }
  /// Runs callbacks, then completions, until the frame's budget is spent; a callback that comes meanwhile goes ahead
  /// of the completions still waiting.
  void Update(float elapseSeconds, float realElapseSeconds) override;

  /// Raised on the worker after every task, with its tag. If a handler throws, the completion is not posted.
  Event<std::string_view> WorkDoOverEvent;

 protected:
  void Initialize() override;
  /// Waits for the running task only; the queued ones stay where they are.
  void Shutdown() override;

 private:
  /// In the order in which they are served.
  enum Lane { kEmergency, kNormal, kIdle, kLaneCount };
  using Lanes = std::array<RingQueue<Work>, kLaneCount>;

  static Lane LaneFor(int32_t choice) { return choice > 0 ? kEmergency : choice < 0 ? kIdle : kNormal; }

  void Route(Work work);
  void Post(Lane lane, Work work);
  void HandOff(DeferredCall call);
  void Reroute(Lanes& lanes, Lane from, const CheckIdleCallback& callback);

  /// The main thread, once known: the only one that gathers, and so the only one that reads `m_Gathered`.
  bool IsGatheringThread() const { return m_MainThreadId != 0 && m_MainThreadId == CurrentThreadId(); }
  /// Hands what the main thread has gathered to the worker. Under the lock, on the gathering thread.
  void QueueGathered();
  /// The same, taking the lock; nothing from another thread.
  void SendGathered();

  bool HasWork() const;
  /// Under the lock, after any change to what waits for the main thread.
  void NoteMainWork();
  void RunWorker();
  void StopWorker();
  void RunTask(Work& work);

  Routine WaitForEndOfFrame();
  float Budget(int64_t start) const;
  /// A callback while any waits, else a completion in lane order.
  std::optional<DeferredCall> TakeNext();

  /// Guards the queues and the fields next to them. No task or callback runs, or is destroyed, under it.
  mutable std::mutex m_Mutex;
  Lanes m_WorkQueues;
  Lanes m_CompleteQueues;
  RingQueue<DeferredCall> m_DoInMainThreadQueue;
  /// The main thread's gathered tasks, not yet in a lane. Main thread only, so outside the lock.
  std::vector<Work> m_Gathered;
  /// The owners of finished items that have no completion: a component's last Ref must go on the main thread.
  std::vector<RefBase> m_RetiredOwners;
  std::shared_ptr<const CheckIdleCallback> m_CheckIdleCallback;
  std::optional<ProfilerTag> m_RunningTask;
  /// Whether callbacks, completions or retired owners wait: read without the lock, so that a frame with nothing to take
  /// does not contend with the worker for it.
  std::atomic<bool> m_MainWork = false;
  bool m_Stopping = false;

  std::condition_variable m_WorkPosted;
  mutable std::condition_variable m_WorkerIdle;
  WorkerThread m_WorkerThread;
  std::atomic<int32_t> m_MainThreadId = 0;
  std::atomic<int32_t> m_WorkerThreadId = 0;
  std::atomic<uint64_t> m_HandOffCount = 0;

  // Main thread; times in ticks.
  int32_t m_MinTime = 3000;
  int32_t m_MaxTime = 16000;
  bool m_GarbageCollectIncremental = false;
  int64_t m_LastFrameEndTime = 0;
  int64_t m_UpdateTime = 0;
  /// What the last frame took from the end of Update to its own end.
  int64_t m_EndDuration = 0;
  RoutineHandle m_EndOfFrameRoutine;
  Subscription m_WaitingListing;
};

}  // namespace orvanta
