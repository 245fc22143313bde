// Renderers of sound. Two paths: clips played on the audio manager's named groups, and the sound engine's events,
// states and parameters; and the player's sound settings.
#include "binding/base/data_consumer.h"
#include "binding/renderer/renderer.h"
#include "display/audio/audio_clip.h"
#include "display/audio/sound.h"
#include "display/audio/sound_components.h"
#include "display/ui/widgets/scroll_rect.h"
#include "engine/frame/frame.h"
#include "orvanta/asset/asset_manager.h"
#include "project/base/sound_setting.h"
#include "project/common.h"
#include "toolkit/audio/audio_manager.h"

namespace project {
namespace {

/// Loads the clip, and hands it over when it arrives, unless the renderer has gone.
void WithClip(DataRenderer& owner, const std::string& name, std::function<void(Ref<AudioClip>)> then) {
  AssetManager::LoadAssetAsync<AudioClip>(name,
                                          {&owner, [then = std::move(then)](Ref<AudioClip> clip) { then(clip); }});
}

void PlayOn(DataRenderer& owner, const std::string& clip, std::string group, bool loop) {
  WithClip(owner, clip, [group = std::move(group), loop](Ref<AudioClip> loaded) {
    if (const Ptr<AudioManager> audio = AudioManager::Instance()) audio->Play(group, loaded, loop);
  });
}

/// The component of its own object, the first time it is needed.
template <class T>
Ptr<T> OwnIfUnset(DataRenderer& owner, Weak<T>& field) {
  if (!field) field = owner.FindComponent<T>();
  return field;
}

}  // namespace

// The audio manager's groups.

class DRAudioPlay : public DataRenderer {
  REFLECTED(DRAudioPlay);

  std::string groupName;

  void Execute() override {
    if (const Ptr<AudioManager> audio = AudioManager::Instance()) audio->PlayScheduled(groupName, 0);
  }
};
DESCRIBE(DRAudioPlay, "Project.Tarnwick.DataRenderer").Field(FIELD(groupName));

class DRAudioPlayClip : public RendererOf<String> {
  REFLECTED(DRAudioPlayClip);

  std::string groupName;
  bool isLoop = false;

  void Execute() override { PlayOn(*this, dataProvider.Or(""), groupName, isLoop); }
};
DESCRIBE(DRAudioPlayClip, "Project.Tarnwick.DataRenderer").Field(FIELD(groupName)).Field(FIELD(isLoop));

/// An event on its object takes the place of the clip.
class DRAudioPlayClipByCustom : public DataRenderer {
  REFLECTED(DRAudioPlayClipByCustom);

  std::string groupName;
  std::string audioClip;
  bool isLoop = false;

  void Execute() override {
    if (const Ptr<SoundEmitter> event = FindComponent<SoundEmitter>()) return event->Post();
    PlayOn(*this, audioClip, groupName, isLoop);
  }
};
DESCRIBE(DRAudioPlayClipByCustom, "Project.Tarnwick.DataRenderer")
    .Field(FIELD(groupName))
    .Field(FIELD(audioClip))
    .Field(FIELD(isLoop));

/// Replaces the group's clip: a playing group goes on with the new one.
class DRAudioSetting : public RendererOf<String> {
  REFLECTED(DRAudioSetting);

  std::string groupName;
  bool isLoop = false;

  void Execute() override {
    WithClip(*this, dataProvider.Or(""), [group = groupName, loop = isLoop](Ref<AudioClip> clip) {
      if (const Ptr<AudioManager> audio = AudioManager::Instance()) audio->SetClip(group, clip, loop);
    });
  }
};
DESCRIBE(DRAudioSetting, "Project.Tarnwick.DataRenderer").Field(FIELD(groupName)).Field(FIELD(isLoop));

class DRAudioStop : public DataRenderer {
  REFLECTED(DRAudioStop);

  std::string groupName;

  void Execute() override {
    if (const Ptr<SoundEmitter> event = FindComponent<SoundEmitter>()) return event->Stop();
    if (const Ptr<AudioManager> audio = AudioManager::Instance()) audio->Stop(groupName);
  }
};
DESCRIBE(DRAudioStop, "Project.Tarnwick.DataRenderer").Field(FIELD(groupName));

// The sound engine.

namespace {

void PostSound(SoundEmitter& event) { event.Post(); }
void StopSound(SoundEmitter& event) { event.Stop(); }

/// Does `act` to the event of its object, found the first time, each time it is fired.
template <void (*act)(SoundEmitter&)>
class SoundEventWriter : public DataRenderer {
  REFLECTED(SoundEventWriter);

 public:
  static void Name(std::string_view name) {
    DescribeAs<Self>("Project.Tarnwick.DataRenderer." + std::string(name)).Field(FIELD(m_Event));
  }

 private:
  Weak<SoundEmitter> m_Event;

  void Execute() override {
    if (const Ptr<SoundEmitter> event = OwnIfUnset(*this, m_Event)) act(*event);
  }
};

}  // namespace

ON_LOAD(SoundEventWriters) {
  SoundEventWriter<&PostSound>::Name("DRAudioPlayForAudioEvent");
  SoundEventWriter<&StopSound>::Name("DRAudioStopForAudioEvent");
}

/// Plays while the flag is true.
class DRAudioPlayForAudioEventByState : public RendererOf<Boolean> {
  REFLECTED(DRAudioPlayForAudioEventByState);

  Weak<SoundEmitter> m_Event;

  void Initialize() override {
    OwnIfUnset(*this, m_Event);
    RendererOf::Initialize();
  }
  void Execute() override {
    const Ptr<SoundEmitter> event = m_Event;
    if (!event) return;
    if (dataProvider.Or(false)) return event->Post();
    event->Stop();
  }
  void Dispose() override {
    if (m_Event) m_Event->Stop();
  }
};
DESCRIBE(DRAudioPlayForAudioEventByState, "Project.Tarnwick.DataRenderer").Field(FIELD(m_Event));

/// Sets its state while the flag is true, and gives the group back the state that it had before, unless another has
/// come meanwhile. With an event, posts it with each setting.
class DRAudioPlayForAudioState : public RendererOf<Boolean> {
  REFLECTED(DRAudioPlayForAudioState);

 public:
  Weak<SoundState> m_State;

 protected:
  /// 0 for none.
  Sound::StateId m_LastStateId = 0;

  virtual void PostEvent() {}

  void Initialize() override {
    OwnIfUnset(*this, m_State);
    RendererOf::Initialize();
  }
  void Execute() override {
    const Ptr<SoundState> state = m_State;
    if (!state) return;
    const bool on = dataProvider.Or(false);
    const Sound::StateId current = Sound::State(state->group);
    if (current != 0 && current == state->StateId()) {
      if (on) return PostEvent();
      if (m_LastStateId != 0) {
        Sound::SetState(state->group, std::exchange(m_LastStateId, 0));
        PostEvent();
      }
      return;
    }
    m_LastStateId = current;
    if (!on) {
      m_LastStateId = 0;
      return;
    }
    state->Post();
    PostEvent();
  }
};
DESCRIBE(DRAudioPlayForAudioState, "Project.Tarnwick.DataRenderer").Field(FIELD(m_State));

class DRAudioPlayForAudioEventAndAudioState : public DRAudioPlayForAudioState {
  REFLECTED(DRAudioPlayForAudioEventAndAudioState);

  Weak<SoundEmitter> m_Event;

  void Initialize() override {
    OwnIfUnset(*this, m_Event);
    DRAudioPlayForAudioState::Initialize();
  }
  void PostEvent() override {
    if (m_Event) m_Event->Post();
  }
};
DESCRIBE(DRAudioPlayForAudioEventAndAudioState, "Project.Tarnwick.DataRenderer").Field(FIELD(m_Event));

/// On `target` when set, else for everything.
class DRAudioParameterForAudioEvent : public RendererOf<Double> {
  REFLECTED(DRAudioParameterForAudioEvent);

  /// The parameter's name.
  std::string parameter;
  Weak<SceneObject> target;

  void Execute() override {
    if (!parameter.empty()) Sound::SetParameter(parameter, static_cast<float>(dataProvider.Or(0.0)), target);
  }
};
DESCRIBE(DRAudioParameterForAudioEvent, "Project.Tarnwick.DataRenderer").Field(FIELD(parameter)).Field(FIELD(target));

class DRAudioParameterForAudioEventByName : public DataRenderer {
  REFLECTED(DRAudioParameterForAudioEventByName);

  Input<String> dpParamName;
  Input<Double> dpParamValue;
  Weak<SceneObject> target;

  void Initialize() override { Watch(dpParamName, dpParamValue); }
  void OnValueChange() override { Execute(); }
  void Execute() override {
    const std::string name = dpParamName.Or("");
    if (!name.empty()) Sound::SetParameter(name, static_cast<float>(dpParamValue.Or(0.0)), target);
  }
};
DESCRIBE(DRAudioParameterForAudioEventByName, "Project.Tarnwick.DataRenderer")
    .Field(FIELD(dpParamName))
    .Field(FIELD(dpParamValue))
    .Field(FIELD(target));

/// Plays while its object's list is being scrolled fast: from the first fast movement to two frames after the last.
class DRAudioPlayByScrollingForAudioEvent : public DataRenderer {
  REFLECTED(DRAudioPlayByScrollingForAudioEvent);

  static constexpr float kLeastSpeed = 10;

  Weak<SoundEmitter> audioEvent;

  Weak<ScrollRect> m_Scroll;
  Subscription m_Scrolled;
  bool m_State = false;
  int32_t m_LastScrollingFrame = 0;

  void Initialize() override {
    if (!OwnIfUnset(*this, audioEvent)) return;
    m_Scroll = FindComponent<ScrollRect>();
    if (m_Scroll) m_Scrolled = m_Scroll->OnValueChanged.Subscribe(this, &Self::OnScrolled);
  }
  void Execute() override {}
  // Going away silences the event whoever posted it, unlike a slow scroll.
  void Dispose() override {
    if (!audioEvent) return;
    m_State = false;
    audioEvent->Stop();
    m_Scrolled = {};
    m_Scroll = nullptr;
  }

  void OnScrolled() {
    if (!m_Scroll || !audioEvent) return;
    if (m_Scroll->Velocity().Length() < kLeastSpeed) return Silence();
    m_LastScrollingFrame = static_cast<int32_t>(Frame::Count());
    if (std::exchange(m_State, true)) return;
    audioEvent->Post();
  }
  void OnUpdate() override {
    if (m_State && m_LastScrollingFrame < static_cast<int32_t>(Frame::Count()) - 1) Silence();
  }
  void Silence() {
    if (std::exchange(m_State, false) && audioEvent) audioEvent->Stop();
  }
};
DESCRIBE(DRAudioPlayByScrollingForAudioEvent, "Project.Tarnwick.DataRenderer").Field(FIELD(audioEvent));

// The player's sound settings.

class DRSaveSoundSetting : public DataRenderer {
  REFLECTED(DRSaveSoundSetting);

  void Execute() override { SoundSetting::Save(); }
};
DESCRIBE(DRSaveSoundSetting, "Project.Tarnwick.DataRenderer");

class DRSetSoundEnableState : public WatchingRenderer {
  REFLECTED(DRSetSoundEnableState);

  Input<Int64> dpSoundSettingTid;
  Input<Boolean> dpState;

  void Execute() override { SoundSetting::SetEnableStateTemp(dpSoundSettingTid.Or(0), dpState.Or(false)); }
};
DESCRIBE(DRSetSoundEnableState, "Project.Tarnwick.DataRenderer")
    .Relied(FIELD(dpSoundSettingTid))
    .Relied(FIELD(dpState));

/// Only a different volume is set, so that an unchanged one raises nothing.
class DRSetSoundVolume : public WatchingRenderer {
  REFLECTED(DRSetSoundVolume);

  Input<Int64> dpSoundSettingTid;
  Input<Double> dpVolume;

  void Execute() override {
    const int64_t tid = dpSoundSettingTid.Or(0);
    const double volume = dpVolume.Or(0.0);
    if (SoundSetting::GetVolume(tid) != volume) SoundSetting::SetVolumeTemp(tid, volume);
  }
};
DESCRIBE(DRSetSoundVolume, "Project.Tarnwick.DataRenderer").Relied(FIELD(dpSoundSettingTid)).Relied(FIELD(dpVolume));

}  // namespace project
