#pragma once

#include "engine/common.h"

namespace engine {

/// The places in a frame where the engine's modules do their work, in order.
enum class Phase {
  Input,
  PointerEvents,
  Loading,
  // Here: posted actions, fixed steps, first-frame hooks, updates, routines.
  Tweens,
  Timelines,
  Animators,
  Skeletons,
  // Here: late updates, deferred destruction.
  Cameras,
  Audio,
  Layout,
  Draw,
  // Here: end-of-frame routines, deferred destruction.
  FrameEnd,
};

/// One frame of the game, and its time in seconds. Main thread only, except where noted.
class Frame {
 public:
  static constexpr float kFixedDelta = 0.02f;
  /// After a stall, scaled time moves on by no more than this.
  static constexpr float kMaxDelta = 1.f / 3;

  /// Runs one frame, as long as Clock says it has been since the last.
  static void Step();
  /// Starts that measure afresh: the time until now is in no frame.
  static void ResetClock();
  /// Time, frame count and time scale begin again from zero, and posted actions are dropped: for a run that starts
  /// again with nothing loaded, as each test does.
  static void Restart();

  /// Calls `action` in that phase of every frame, for good or until its target is gone. What it throws is logged.
  static void On(Phase phase, Action action);
  /// Calls `action` once, early in the next frame. For any thread.
  static void Post(Action action);

  /// Frames begun so far. For any thread.
  static int64_t Count();
  /// During a fixed step, kFixedDelta.
  static float Delta();
  static float UnscaledDelta();
  static float SmoothDelta();
  /// The sums of the deltas.
  static double Time();
  static double UnscaledTime();
  static float TimeScale();
  static void SetTimeScale(float scale);

  /// The scenes' passes of every frame, which they set at load, since the frame stands below them: the components'
  /// updates, and the destruction of the items that are due and then of those destroyed.
  struct ScenePasses {
    void (*fixedUpdate)() = nullptr;
    void (*update)() = nullptr;
    void (*lateUpdate)() = nullptr;
    void (*destroyDue)() = nullptr;
    void (*freeDestroyed)() = nullptr;
  };
  static void SetScenePasses(ScenePasses passes);
};

}  // namespace engine
