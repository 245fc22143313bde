/*
 * Steps the frame and keeps the game clock. Each step measures the time since the one before,
 * takes the actions posted so far, then runs phase events, fixed steps, scene passes and routines
 * in one fixed order. The clock, the phases and the in-frame flag are plain statics with no lock;
 * the posted queue has a mutex and the frame count is atomic, so other threads can reach those
 * two.
 */
#include "engine/frame/frame.h"

#include "base/system/clock.h"
#include "engine/frame/routine.h"

namespace engine {
namespace {

struct FrameTime {
  std::optional<int64_t> lastClock;
  double time = 0, unscaledTime = 0, fixedTime = 0;
  float delta = 0, unscaledDelta = 0, smoothDelta = 0;
  float scale = 1;
};

constinit FrameTime s_Time;
constinit std::atomic<int64_t> s_FrameCount = 0;
// Indexed by Phase, so FrameEnd must stay the last enumerator.
constinit std::array<Event<>, static_cast<size_t>(Phase::FrameEnd) + 1> s_Phases;
bool s_InFrame = false;
constinit Frame::ScenePasses s_ScenePasses;

std::mutex s_PostedMutex;
std::vector<Action> s_Posted;

void AdvanceTime() {
  constexpr float kSmoothing = 0.2f;
  const int64_t now = Clock::Nanoseconds();
  const double elapsed = static_cast<double>(now - s_Time.lastClock.value_or(now)) / 1e9;
  // The cap comes before the scale: after a 2 s stall at scale 0.5, unscaled time moves by 2 but
  // time by about 0.167.
  const double scaled = std::min<double>(elapsed, Frame::kMaxDelta) * s_Time.scale;
  s_Time.lastClock = now;
  s_Time.unscaledTime += elapsed;
  s_Time.time += scaled;
  s_Time.unscaledDelta = static_cast<float>(elapsed);
  s_Time.delta = static_cast<float>(scaled);
  // Zero stands for no sample yet, so the first delta is taken whole. After that, 0.010 followed
  // by 0.020 gives 0.012.
  s_Time.smoothDelta = s_Time.smoothDelta == 0 ? s_Time.delta : Lerp(s_Time.smoothDelta, s_Time.delta, kSmoothing);
  ++s_FrameCount;
}

void RunPhases(std::initializer_list<Phase> phases) {
  for (Phase phase : phases) s_Phases[static_cast<size_t>(phase)].Raise();
}

void RunScenePass(void (*pass)()) {
  if (pass) pass();
}

std::vector<Action> TakePosted() {
  std::scoped_lock lock(s_PostedMutex);
  // Swapping the list out lets the actions run after the lock is released, so an action may itself
  // post.
  return std::exchange(s_Posted, {});
}

void RunFixedSteps() {
  ScopedValue delta(s_Time.delta, Frame::kFixedDelta);
  // The remainder carries over: from zero, a frame of 0.05 s runs two steps and leaves about 0.01
  // s. At scale 1 the cap on a frame's time allows at most 17 steps.
  while (s_Time.fixedTime + Frame::kFixedDelta <= s_Time.time) {
    s_Time.fixedTime += Frame::kFixedDelta;
    RunScenePass(s_ScenePasses.fixedUpdate);
  }
}

}  // namespace

void Frame::Step() {
  if (s_InFrame) throw Error("A frame cannot be stepped from inside a frame");
  ScopedValue inFrame(s_InFrame, true);
  AdvanceTime();
  // Taken before any phase runs, so what this frame posts waits for the next one.
  const std::vector<Action> posted = TakePosted();

  RunPhases({Phase::Input, Phase::PointerEvents, Phase::Loading});
  for (const Action& action : posted) Guarded(action);
  RunFixedSteps();
  RunScenePass(s_ScenePasses.update);
  RoutinePasses::RunAfterUpdate();
  RunPhases({Phase::Tweens, Phase::Timelines, Phase::Animators, Phase::Skeletons});
  RunScenePass(s_ScenePasses.lateUpdate);
  RunScenePass(s_ScenePasses.destroyDue);
  RunPhases({Phase::Cameras, Phase::Audio, Phase::Layout, Phase::Draw});
  RoutinePasses::RunAtEndOfFrame();
  RunScenePass(s_ScenePasses.destroyDue);
  RunPhases({Phase::FrameEnd});
  RunScenePass(s_ScenePasses.freeDestroyed);
}

void Frame::SetScenePasses(ScenePasses passes) { s_ScenePasses = passes; }

void Frame::ResetClock() { s_Time.lastClock = Clock::Nanoseconds(); }

void Frame::Restart() {
  if (s_InFrame) throw Error("A frame cannot restart from inside a frame");
  // Unnamed fields take their defaults, so the scale returns to 1. Phase subscribers and scene
  // passes are kept.
  s_Time = FrameTime{.lastClock = Clock::Nanoseconds()};
  s_FrameCount = 0;
  TakePosted();
}

void Frame::On(Phase phase, Action action) {
  // Guarded one by one, so an action that throws does not keep the phase's others from running.
  s_Phases[static_cast<size_t>(phase)].Add([action = std::move(action)] { Guarded(action); });
}

void Frame::Post(Action action) {
  std::scoped_lock lock(s_PostedMutex);
  s_Posted.push_back(std::move(action));
}

int64_t Frame::Count() { return s_FrameCount; }
float Frame::Delta() { return s_Time.delta; }
float Frame::UnscaledDelta() { return s_Time.unscaledDelta; }
float Frame::SmoothDelta() { return s_Time.smoothDelta; }
double Frame::Time() { return s_Time.time; }
double Frame::UnscaledTime() { return s_Time.unscaledTime; }
float Frame::TimeScale() { return s_Time.scale; }

void Frame::SetTimeScale(float scale) {
  constexpr float kMaxTimeScale = 100;
  // Negated so that NaN is refused too. Zero is allowed: it halts scaled time, and with it the
  // fixed steps.
  if (!(scale >= 0 && scale <= kMaxTimeScale)) throw Error(Format("{0} is not a usable time scale", scale));
  s_Time.scale = scale;
}

}  // namespace engine
