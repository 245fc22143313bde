/*
 * Runs posted tasks on one worker thread and brings their completions back to the main thread
 * within a time budget for each frame. Post puts an item in a lane; RunWorker runs it unlocked and
 * queues its completion in the same lane; Update takes that through TakeNext once no callback from
 * HandOff waits. One mutex covers the queues, and m_MainWork repeats their state for the main
 * thread to read without it. Initialize comes first, as it records the main thread and starts the
 * worker.
 */
#include "orvanta/thread/thread_manager.h"

#include "base/math/numbers.h"
#include "base/system/clock.h"
#include "engine/frame/frame.h"
#include "engine/frame/waiting.h"
#include "orvanta/utility/routine_utility.h"

namespace orvanta {
namespace {

/// No budget is that generous; but a frozen clock spends none, and a completion may post itself again for ever.
constexpr int kMaxCallsPerFrame = 20'000;

constexpr float kTicksPerSecond = 10'000'000;

int64_t NowTicks() { return Clock::Nanoseconds() / 100; }

}  // namespace

DESCRIBE(ThreadManager, "Orvanta.Thread");

ThreadManager::~ThreadManager() { ThreadManager::Shutdown(); }

void ThreadManager::Initialize() {
  m_MainThreadId = CurrentThreadId();
  // Cleared before the worker starts, which would otherwise return from its first wait. Tasks left
  // queued by an earlier Shutdown then run.
  m_Stopping = false;
  if (!m_WorkerThread.IsRunning()) m_WorkerThread.Start([this] { RunWorker(); });
  m_EndOfFrameRoutine = RoutineUtility::StartRoutine(nullptr, WaitForEndOfFrame());
  m_WaitingListing = Waiting::OnList.Subscribe(
      this, [this](std::vector<std::string>& tags) { std::ranges::move(Waiting(), std::back_inserter(tags)); });
}

void ThreadManager::Shutdown() {
  StopWorker();
  RoutineUtility::StopRoutine(m_EndOfFrameRoutine);
  m_WaitingListing.End();
}

// Posting.

void ThreadManager::Route(Work work) {
  if (!work.task && !work.complete.function) return;
  std::shared_ptr<const CheckIdleCallback> callback;
  if (work.checkIdleParameter != 0) {
    // The callback is only fetched under the lock and called after it; the shared pointer keeps it
    // alive if CheckIdle swaps in another meanwhile.
    std::scoped_lock lock(m_Mutex);
    callback = m_CheckIdleCallback;
  }
  const Lane lane = callback ? LaneFor((*callback)(work.checkIdleParameter)) : kNormal;
  Post(lane, std::move(work));
}

void ThreadManager::Post(Lane lane, Work work) {
  const bool gathering = IsGatheringThread();
  std::scoped_lock lock(m_Mutex);
  // What the main thread gathered was asked for before this.
  if (gathering) QueueGathered();
  if (work.task) {
    m_WorkQueues[lane].Push(std::move(work));
    m_WorkPosted.notify_one();
  } else if (work.complete.function) {
    m_CompleteQueues[lane].Push(std::move(work));
    NoteMainWork();
  }
}

void ThreadManager::QueueGathered() {
  if (m_Gathered.empty()) return;
  for (Work& work : m_Gathered) m_WorkQueues[kEmergency].Push(std::move(work));
  m_Gathered.clear();
  // One wake serves the whole batch, because the worker checks HasWork before it sleeps again.
  m_WorkPosted.notify_one();
}

void ThreadManager::SendGathered() {
  if (!IsGatheringThread() || m_Gathered.empty()) return;
  std::scoped_lock lock(m_Mutex);
  QueueGathered();
}

void ThreadManager::HandOff(DeferredCall call) {
  if (!call.function) return;
  // Run in place, without Guarded and ahead of callbacks still queued. Before Initialize this
  // holds on any thread.
  if (IsMainThread()) return call.function();
  std::scoped_lock lock(m_Mutex);
  m_DoInMainThreadQueue.Push(std::move(call));
  NoteMainWork();
  ++m_HandOffCount;
}

void ThreadManager::CheckIdle(CheckIdleCallback callback) {
  if (!callback) ThrowAbsent("the routing callback");
  for (Lanes* lanes : {&m_WorkQueues, &m_CompleteQueues}) {
    Reroute(*lanes, kNormal, callback);
    Reroute(*lanes, kIdle, callback);
  }
  auto installed = std::make_shared<const CheckIdleCallback>(std::move(callback));
  std::scoped_lock lock(m_Mutex);
  // After the swap `installed` holds the former callback and, being declared before the lock, lets
  // go of it once the mutex is free.
  m_CheckIdleCallback.swap(installed);
}

void ThreadManager::Reroute(Lanes& lanes, Lane from, const CheckIdleCallback& callback) {
  // The lanes are chosen outside the lock, and the items then moved in one step: were they taken out one by one, the
  // worker could run an item ahead of one that was posted before it.
  RingQueue<Work>& queue = lanes[from];
  std::vector<int32_t> tags;
  std::unique_lock lock(m_Mutex);
  for (size_t i = 0; i < queue.size(); ++i) tags.push_back(queue[i].checkIdleParameter);
  lock.unlock();

  std::unordered_map<int32_t, Lane> chosen;
  for (int32_t tag : tags) {
    // Tag 0 gets no entry, so such items stay in their lane, as do items posted since the tags
    // were read if their tag is new.
    if (tag != 0) chosen[tag] = LaneFor(callback(tag));
  }

  lock.lock();
  // The count is fixed beforehand, so items pushed back into `from` are not taken twice. With A, B
  // and C queued and only B leaving, A and C go round once and keep their order. The total stays
  // the same, so m_MainWork needs no update.
  for (size_t count = queue.size(); count > 0; --count) {
    Work work = *queue.Pop();
    const auto lane = chosen.find(work.checkIdleParameter);
    lanes[lane == chosen.end() ? from : lane->second].Push(std::move(work));
  }
}

// The worker.

bool ThreadManager::HasWork() const { return !std::ranges::all_of(m_WorkQueues, &RingQueue<Work>::empty); }

void ThreadManager::NoteMainWork() {
  const bool waiting = !m_DoInMainThreadQueue.empty() || !m_RetiredOwners.empty() ||
                       !std::ranges::all_of(m_CompleteQueues, &RingQueue<Work>::empty);
  m_MainWork.store(waiting, std::memory_order_release);
}

void ThreadManager::RunWorker() {
  m_WorkerThreadId = CurrentThreadId();

  std::unique_lock lock(m_Mutex);
  while (true) {
    m_WorkPosted.wait(lock, [this] { return m_Stopping || HasWork(); });
    if (m_Stopping) return;
    const auto lane = std::ranges::find_if_not(m_WorkQueues, &RingQueue<Work>::empty) - m_WorkQueues.begin();
    Work work = *m_WorkQueues[lane].Pop();
    // Set under the same lock as the Pop, so that WaitForWorker never finds the task neither
    // queued nor running.
    m_RunningTask = work.complete.profilerTag;

    lock.unlock();
    RunTask(work);
    lock.lock();

    m_RunningTask.reset();
    if (work.complete.function) {
      m_CompleteQueues[lane].Push({.complete = std::move(work.complete)});
    } else if (work.complete.owner.Untyped()) {
      m_RetiredOwners.push_back(std::move(work.complete.owner));
    }
    NoteMainWork();
    if (!HasWork()) m_WorkerIdle.notify_all();
  }
}

void ThreadManager::RunTask(Work& work) {
  Guarded(work.task);
  if (!Guarded([&] { WorkDoOverEvent.Raise(work.complete.profilerTag.Text()); })) work.complete.function = nullptr;
  // Lets go of the closure while the worker holds no lock; otherwise it would end with `work` at
  // the bottom of RunWorker's loop, under the mutex.
  work.task = nullptr;
}

void ThreadManager::StopWorker() {
  if (!m_WorkerThread.IsRunning()) return;
  {
    std::scoped_lock lock(m_Mutex);
    if (IsGatheringThread()) QueueGathered();
    // Set under the lock, or the worker could miss it between checking its condition and falling
    // asleep, and Join would wait for ever.
    m_Stopping = true;
  }
  m_WorkPosted.notify_one();
  m_WorkerThread.Join();
  m_WorkerThreadId = 0;
}

// The main thread's side.

void ThreadManager::Update(float, float) {
  SendGathered();
  const int64_t start = NowTicks();
  // A maximum time of 0 or less leaves no budget at all, and then not even the first call runs.
  const float budget = Budget(start);
  int calls = 0;
  // The first call is not timed: losing the processor for a moment must not cost the frame its progress.
  while (calls == 0 ? budget > 0 : calls < kMaxCallsPerFrame && static_cast<float>(NowTicks() - start) < budget) {
    const std::optional<DeferredCall> call = TakeNext();
    if (!call) break;
    ++calls;
    if (!call->OwnerDestroyed()) Guarded(call->function);
  }

  // Declared outside the lock's scope, so that the owners are let go of at the end of Update, on
  // the main thread and with the mutex free.
  std::vector<RefBase> retired;
  if (m_MainWork.load(std::memory_order_acquire)) {
    std::scoped_lock lock(m_Mutex);
    retired.assign(std::make_move_iterator(m_RetiredOwners.begin()), std::make_move_iterator(m_RetiredOwners.end()));
    m_RetiredOwners.clear();
    NoteMainWork();
  }
  m_UpdateTime = NowTicks();
}

Routine ThreadManager::WaitForEndOfFrame() {
  while (true) {
    co_await RoutineUtility::EndOfFrameWait();
    // What was asked after this frame's Update need not wait for the next one.
    SendGathered();
    m_LastFrameEndTime = NowTicks();
    m_EndDuration = m_LastFrameEndTime - m_UpdateTime;
  }
}

float ThreadManager::Budget(int64_t start) const {
  const int32_t frame = ToInt32(Frame::SmoothDelta() * kTicksPerSecond);
  // With a smoothed frame of 200,000 ticks, 100,000 gone since the last frame ended and 95,000 set
  // aside for what follows Update, 5,000 are left, which lies within the default bounds. A late
  // frame gives a negative number, which the next line lifts to m_MinTime.
  const auto left = static_cast<float>(m_LastFrameEndTime + frame - start - m_EndDuration);
  return std::min<float>(std::max<float>(left, m_MinTime), m_MaxTime);
}

std::optional<DeferredCall> ThreadManager::TakeNext() {
  // Callbacks are looked at again before every completion, under the lock that the worker posts them under: a task
  // hands its callbacks off before its completion is queued, so a completion never runs ahead of them, even when the
  // worker finishes while this frame is already running completions.
  if (!m_MainWork.load(std::memory_order_acquire)) return std::nullopt;
  std::scoped_lock lock(m_Mutex);
  std::optional<DeferredCall> call = m_DoInMainThreadQueue.Pop();
  for (auto queue = m_CompleteQueues.begin(); !call && queue != m_CompleteQueues.end(); ++queue) {
    if (std::optional<Work> work = queue->Pop()) call = std::move(work->complete);
  }
  NoteMainWork();
  return call;
}

// Queries.

bool ThreadManager::WorkerDoOver() const {
  std::scoped_lock lock(m_Mutex);
  // A task that the worker has already taken is no longer in the lane, so this can be true while
  // it still runs.
  return m_WorkQueues[kNormal].empty();
}

bool ThreadManager::CompleteDoOver() const {
  std::scoped_lock lock(m_Mutex);
  return m_CompleteQueues[kNormal].empty();
}

bool ThreadManager::MainDoOver() const {
  std::scoped_lock lock(m_Mutex);
  return m_DoInMainThreadQueue.empty();
}

std::vector<std::string> ThreadManager::Waiting() const {
  std::vector<std::string> waiting;
  const auto add = [&](std::string_view kind, ProfilerTag tag) {
    waiting.push_back(Format("{0} {1}", kind, tag.Text()));
  };
  if (IsGatheringThread()) {
    for (const Work& work : m_Gathered) add("gathered task", work.complete.profilerTag);
  }
  std::scoped_lock lock(m_Mutex);
  if (m_RunningTask) add("running task", *m_RunningTask);
  for (const RingQueue<Work>& queue : m_WorkQueues) {
    for (size_t i = 0; i < queue.size(); ++i) add("task", queue[i].complete.profilerTag);
  }
  for (size_t i = 0; i < m_DoInMainThreadQueue.size(); ++i) add("callback", m_DoInMainThreadQueue[i].profilerTag);
  for (const RingQueue<Work>& queue : m_CompleteQueues) {
    for (size_t i = 0; i < queue.size(); ++i) add("completion", queue[i].complete.profilerTag);
  }
  return waiting;
}

bool ThreadManager::WaitForWorker(std::chrono::milliseconds timeout) {
  std::unique_lock lock(m_Mutex);
  if (IsGatheringThread()) QueueGathered();
  // Both are needed: a running task has left its lane, and a queued one is not yet running. Called
  // from within a task, this can only time out, as that task counts as running.
  return m_WorkerIdle.wait_for(lock, timeout, [this] { return !m_RunningTask && !HasWork(); });
}

}  // namespace orvanta
