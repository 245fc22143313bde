#include "orvanta/utility/routine_utility.h"

#include "engine/frame/waiting.h"
#include "engine/scene/scene_object.h"

namespace orvanta {
namespace {

/// Calls that wait for a pass. What is queued during a pass waits for the next.
class PassQueue {
 public:
  void Add(DeferredCall call, int32_t passesToSkip) {
    if (!call.function) return;
    const bool watchOwner = !call.OwnerDestroyed();
    m_Entries.push_back({std::move(call), watchOwner, passesToSkip});
  }

  void RunPass() {
    // The two buffers take turns, so that a steady frame allocates nothing.
    std::vector<Entry> due = std::exchange(m_Entries, std::move(m_Spare));
    for (Entry& entry : due) {
      if (entry.watchOwner && entry.call.OwnerDestroyed()) continue;
      if (entry.passesToSkip-- > 0) {
        m_Entries.push_back(std::move(entry));
      } else {
        Guarded(entry.call.function);
      }
    }
    due.clear();
    m_Spare = std::move(due);
  }

  void ListTags(std::vector<std::string>& tags) const {
    for (const Entry& entry : m_Entries) tags.push_back(Format("deferred call {0}", entry.call.profilerTag.Text()));
  }

 private:
  struct Entry {
    DeferredCall call;
    bool watchOwner;
    int64_t passesToSkip;
  };

  std::vector<Entry> m_Entries;
  std::vector<Entry> m_Spare;
};

struct DeferredCalls {
  Weak<Component> m_Host;
  PassQueue m_NextFrameCallbackList;
  PassQueue m_EndOfFrameCallbackList;
};

/// Never destroyed: what the calls captured may need anything as it goes.
DeferredCalls& s_Deferred = *new DeferredCalls;

ON_LOAD(DeferredCallListing) {
  Waiting::OnList.Add([](std::vector<std::string>& tags) {
    s_Deferred.m_NextFrameCallbackList.ListTags(tags);
    s_Deferred.m_EndOfFrameCallbackList.ListTags(tags);
  });
}

Routine ServeQueue(PassQueue* queue, Wait (*nextPass)()) {
  while (true) {
    queue->RunPass();
    co_await nextPass();
  }
}

Routine WaitThenCall(Wait wait, DeferredCall call) {
  co_await wait;
  if (call.function) call.function();
}

}  // namespace

void RoutineUtility::Init(Ptr<Component> host) {
  s_Deferred.m_Host = host;
  if (!host) return;
  host->StartRoutine(ServeQueue(&s_Deferred.m_NextFrameCallbackList, &Wait::NextFrame));
  host->StartRoutine(ServeQueue(&s_Deferred.m_EndOfFrameCallbackList, &EndOfFrameWait));
}

void RoutineUtility::Restart() {
  // Taken out first: what a call captured may queue another as it goes.
  [[maybe_unused]] const PassQueue nextFrame = std::exchange(s_Deferred.m_NextFrameCallbackList, {});
  [[maybe_unused]] const PassQueue endOfFrame = std::exchange(s_Deferred.m_EndOfFrameCallbackList, {});
}

void RoutineUtility::QueueForNextFrame(DeferredCall call) {
  s_Deferred.m_NextFrameCallbackList.Add(std::move(call), 0);
}

void RoutineUtility::QueueForEndOfFrame(DeferredCall call, int32_t frameCount) {
  s_Deferred.m_EndOfFrameCallbackList.Add(std::move(call), frameCount);
}

RoutineHandle RoutineUtility::StartRoutine(Ptr<Component> be, Routine routine) {
  const Ptr<Component> host = be ? be : Ptr<Component>(s_Deferred.m_Host);
  // Not IsRunning: a component may start routines from OnCreated, before it has been told that it is enabled.
  if (!host || !host->Enabled() || !host->Owner() || !host->Owner()->IsActive()) return {};
  return host->StartRoutine(std::move(routine));
}

RoutineHandle RoutineUtility::RunAfter(Wait wait, DeferredCall call) {
  const Ptr<Component> be = As<Component>(call.owner.Untyped());
  return StartRoutine(be, WaitThenCall(std::move(wait), std::move(call)));
}

}  // namespace orvanta
