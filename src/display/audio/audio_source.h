#pragma once

#include "display/audio/sound_assets.h"
#include "display/audio/voice.h"
#include "display/common.h"
#include "engine/scene/component.h"

namespace display {

/// Plays one clip at a time, without any event. It plays only while it is running.
class AudioSource : public Component {
  REFLECTED(AudioSource);

 public:
  /// Starts `clip` from its beginning, in place of whatever is playing.
  void Play();
  /// The same, once Clock::Seconds reaches `time`.
  void PlayAt(double time);
  void Stop() { m_Voice.reset(); }
  /// Also while it waits for its time.
  bool IsPlaying() const { return m_Voice && !m_Voice->IsOver(); }
  /// How loud it is just now.
  float Volume() const { return IsPlaying() ? m_Voice->Volume() : 0; }

  // These two count from the next start on.
  Ref<AudioClip> clip;
  bool loop = false;

  SoundLevel level;
  bool playWhenEnabled = false;

 private:
  void OnEnabled() override;
  void OnLateUpdate() override;
  void OnDisabled() override { Stop(); }

  std::optional<Voice> m_Voice;
};

}  // namespace display
