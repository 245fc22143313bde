// Tracks that pick one thing at a time: the sound event, or the animator state, of the clip that weighs most.
#include "display/animation/animator.h"
#include "display/audio/sound_components.h"
#include "project/timeline/timeline_common.h"

namespace project {

// Sound

class AudioEventPlayable : public RefCounted {
 public:
  Ref<SoundEvent> eEvent;
};

class AudioEventClip : public TimelineClipOf<AudioEventPlayable> {
  REFLECTED(AudioEventClip);

 public:
  Ref<SoundEvent> eEvent;

 protected:
  void CopyInto(AudioEventPlayable& playable) const override { playable.eEvent = eEvent; }
};
DESCRIBE(AudioEventClip, "Project.Timeline.Audio").Field(FIELD(eEvent), "事件名");

/// Starts an event once each time it becomes the dominant one; a gap with no clip leaves the sound playing.
class AudioMixerPlayable : public TimelineMixer {
 protected:
  void OnStart() override { m_LastEvent = nullptr; }
  void OnFrame() override {
    if (!m_Event) m_Event = Bound<SoundEmitter>();
    const Ptr<SoundEmitter> emitter = m_Event;
    if (!emitter) return;
    const std::optional<SoundEvent*> dominant = DominantPick<SoundEvent*>(
        Inputs(), [](const MixerInput& input) { return input.Playable<AudioEventPlayable>().eEvent.Get(); });
    if (!dominant || m_LastEvent.Get() == *dominant) return;
    m_LastEvent = *dominant;
    emitter->event = m_LastEvent;
    emitter->Post();
  }
  void OnStop() override {
    m_LastEvent = nullptr;
    if (const Ptr<SoundEmitter> emitter = m_Event) emitter->Stop(0);
  }

 private:
  Weak<SoundEmitter> m_Event;
  Ref<SoundEvent> m_LastEvent;
};

class AudioTrack : public TimelineTrackOf<"Audio", AudioMixerPlayable, AudioEventClip> {
  REFLECTED(AudioTrack);
};
DESCRIBE(AudioTrack, "Project.Timeline.Audio");

// Animator states

class AnimatorStatePlayable : public RefCounted {
 public:
  /// The hash of the state's short name.
  int32_t state = 0;
};

class AnimatorStateClip : public TimelineClipOf<AnimatorStatePlayable> {
  REFLECTED(AnimatorStateClip);

 public:
  /// Only the editor reads it, to offer the states.
  std::string controller;
  std::string state;

 protected:
  void CopyInto(AnimatorStatePlayable& playable) const override { playable.state = AnimatorName::Hash(state); }
};
DESCRIBE(AnimatorStateClip, "Project.Timeline.Animator")
    .Field(FIELD(controller), "动画控制器")
    .Field(FIELD(state), "状态名");

/// Keeps the animator in the dominant clip's state, forcing it back from the start when it leaves.
class AnimatorMixePlayable : public TimelineMixer {
 protected:
  void OnFrame() override {
    if (!m_Animator) m_Animator = Bound<Animator>();
    const Ptr<Animator> animator = m_Animator;
    if (!animator) return;
    const std::optional<int32_t> dominant = DominantPick<int32_t>(
        Inputs(), [](const MixerInput& input) { return input.Playable<AnimatorStatePlayable>().state; });
    if (!dominant || !animator->Owner()->IsActive() || !animator->Enabled()) return;
    if (animator->CurrentState(0).nameHash != *dominant) animator->Play(*dominant, 0, 0);
  }

 private:
  Weak<Animator> m_Animator;
};

class AnimatorTrack : public TimelineTrackOf<"Animator", AnimatorMixePlayable, AnimatorStateClip> {
  REFLECTED(AnimatorTrack);
};
DESCRIBE(AnimatorTrack, "Project.Timeline.Animator");

}  // namespace project
