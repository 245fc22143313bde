#pragma once

#include "engine/scene/component.h"
#include "orvanta/base/deferred_call.h"
#include "orvanta/common.h"

namespace orvanta {

/// Runs something later on the main thread, which is the only one that may call it. For owners and actions, see
/// deferred_call.h. What an action throws is logged.
class RoutineUtility {
 public:
  /// Starts the two routines that serve the queues. `host` also carries routines that have no owner.
  static void Init(Ptr<Component> host);
  /// Drops every queued call, with the owners that it keeps: for a run that starts again with nothing loaded, as each
  /// test does.
  static void Restart();

  static Wait EndOfFrameWait() { return Wait::EndOfFrame(); }
  static Wait WaitForEndOfFrameInstruction() { return EndOfFrameWait(); }

  // The queues. An action is dropped if its owner is destroyed while it waits; one that is asked for by an owner that
  // is destroyed already does run.

  /// After the components' updates: of this frame when called from one of those, else of the next.
  static void DelayOneFrame(const auto& be, auto action, ProfilerTag profileTag) {
    QueueForNextFrame(DeferredCall::Of(be, std::move(action), profileTag));
  }
  /// After this frame is drawn, or `frameCount` frames later.
  static void EndOfFrameRun(const auto& be, auto action, ProfilerTag profileTag, int32_t frameCount = 0) {
    QueueForEndOfFrame(DeferredCall::Of(be, std::move(action), profileTag), frameCount);
  }
  static void EndOfFrameNextRun(const auto& be, auto action, ProfilerTag profileTag) {
    EndOfFrameRun(be, std::move(action), profileTag, 1);
  }

  // Routines. They run on the owner if that is a component that exists, and end with it; else on the host. When that
  // one is inactive or disabled, nothing starts and the handle is empty.

  static RoutineHandle StartRoutine(Ptr<Component> be, Routine routine);
  static RoutineHandle StartRoutine(const auto& be, Wait wait, auto action) {
    return RunAfter(std::move(wait), DeferredCall::Of(be, std::move(action), {}));
  }
  /// In scaled time.
  static RoutineHandle DelaySecondRun(const auto& be, float second, auto action, ProfilerTag profileTag) {
    return RunAfter(Wait::Seconds(second), DeferredCall::Of(be, std::move(action), profileTag));
  }
  /// Empties the handle.
  static void StopRoutine(RoutineHandle& routine) { routine.Stop(); }

 private:
  static void QueueForNextFrame(DeferredCall call);
  static void QueueForEndOfFrame(DeferredCall call, int32_t frameCount);
  static RoutineHandle RunAfter(Wait wait, DeferredCall call);
};

}  // namespace orvanta
