#pragma once

#include "display/animation/stepped.h"
#include "display/common.h"
#include "display/timeline/timeline.h"

namespace display {

/// Plays a timeline once through, on the objects that it binds the tracks to. It works once a frame, after updates and
/// before animators, and stops when it is disabled or its object deactivated.
class TimelineDirector : public Component, private Stepped {
  REFLECTED(TimelineDirector);

 public:
  enum class State { Stopped, Playing, Paused };

  struct Binding {
    RECORD(Binding);

    /// Every track of this name.
    std::string track;
    Weak<SceneItem> target;
  };

  /// Both are read as a playing begins.
  Ref<Timeline> timeline;
  std::vector<Binding> bindings;

  /// Also on resuming.
  Event<> OnPlayed;
  Event<> OnPaused;
  /// Also at the timeline's end.
  Event<> OnStopped;

  State GetState() const { return m_State; }
  bool IsPlaying() const { return m_State == State::Playing; }
  /// In seconds.
  double Time() const { return m_Playing ? m_Playing->time : 0; }
  double Duration() const { return timeline ? timeline->Duration() : 0; }

  /// Begins if it is stopped, and resumes if it is paused. Does nothing without a timeline, or where it cannot run.
  void Play();
  void Pause();
  /// Only if it is paused.
  void Resume();
  void Stop();

 protected:
  void OnDisabled() override { Stop(); }

 private:
  /// One run through the timeline. Whoever calls mixers holds it, and checks that it is still the current one.
  struct Playing : RefCounted {
    std::vector<Ref<TimelineMixer>> mixers;
    /// How many of them have been told to start.
    size_t started = 0;
    double duration = 0;
    double time = 0;
    bool hadFirstFrame = false;
  };

  bool StaysInPhase() override { return IsPlaying(); }
  void StepFrame() override;

  bool CanRun() const { return Enabled() && Owner() && Owner()->IsActive(); }
  Ref<Playing> Prepare() const;
  Ref<TimelineMixer> CreateMixer(TimelineTrack& track) const;

  State m_State = State::Stopped;
  Ref<Playing> m_Playing;
};

}  // namespace display
