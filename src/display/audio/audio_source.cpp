/*
 * A start replaces the held Voice with a new one, and the late update feeds that voice the current
 * level until it is over.
 */
#include "display/audio/audio_source.h"

#include "base/system/clock.h"
#include "display/audio/sound.h"

namespace display {

DESCRIBE(AudioSource, "Engine").Field(FIELD(clip)).Field(FIELD(loop)).Field(FIELD(level)).Field(FIELD(playWhenEnabled));

void AudioSource::Play() { PlayAt(Clock::Seconds()); }

void AudioSource::PlayAt(double time) {
  Stop();
  if (!clip || !IsRunning()) return;
  // Updated at once, so that a start already due does not wait for the late update.
  m_Voice.emplace(clip, loop, time).Update(Sound::VolumeOf(level, Owner()));
}

void AudioSource::OnEnabled() {
  if (playWhenEnabled) Play();
}

void AudioSource::OnLateUpdate() {
  if (!IsPlaying()) return Stop();
  m_Voice->Update(Sound::VolumeOf(level, Owner()));
}

}  // namespace display
