/*
 * Derives the course of a voice from the clock. The first Update that is due takes a channel from
 * the clip's speaker, later ones set its volume, and destruction gives it back.
 */
#include "display/audio/voice.h"

#include "base/system/clock.h"

namespace display {

Voice::Voice(Ref<AudioClip> clip, bool loop, double startTime, float fadeInSeconds)
    : m_Clip(std::move(clip)), m_Loop(loop), m_StartTime(startTime), m_FadeInSeconds(fadeInSeconds) {}

Voice::~Voice() {
  // Cuts off a clip that has time left, and a loop always, as its end is infinite. At its natural
  // end the device may finish.
  if (m_Channel) m_Clip->m_Speaker->Release(*m_Channel, Clock::Seconds() < EndTime());
}

void Voice::Update(float volume) {
  const double now = Clock::Seconds();
  if (m_StartTime > now) return;
  // Length and fade-in count from the real start, not from the requested one.
  if (!m_Channel) m_StartTime = now;
  m_Volume = Clamp01(volume) * FadeAt(now);

  Speaker& speaker = *m_Clip->m_Speaker;
  if (m_Channel) {
    speaker.SetVolume(*m_Channel, m_Volume);
  } else {
    // kNoChannel is stored too, so a voice that gets no channel runs its time in silence and does
    // not try again.
    m_Channel = speaker.Play(m_Clip->m_Samples, m_Loop, m_Volume);
  }
}

void Voice::FadeOut(float seconds) {
  const double now = Clock::Seconds();
  seconds = seconds > 0 ? seconds : 0;
  if (now + seconds >= m_FadeOutEnd) return;
  // Starts from where an earlier fade has got to.
  const double level = IsFadingOut() ? (m_FadeOutEnd - now) / m_FadeOutSeconds : 1;
  // One second into a two-second fade, the level is 0.5. FadeOut(0.25) then stores 0.25 / 0.5 =
  // 0.5 seconds, so FadeAt still begins at 0.5.
  m_FadeOutSeconds = static_cast<float>(seconds / level);
  m_FadeOutEnd = now + seconds;
}

bool Voice::IsOver() const { return Clock::Seconds() >= std::min(EndTime(), m_FadeOutEnd); }

double Voice::EndTime() const { return m_Channel && !m_Loop ? m_StartTime + m_Clip->Length() : kNever; }

float Voice::FadeAt(double time) const {
  if (time >= m_FadeOutEnd) return 0;
  const double in = m_FadeInSeconds > 0 ? (time - m_StartTime) / m_FadeInSeconds : 1;
  const double out = IsFadingOut() ? (m_FadeOutEnd - time) / m_FadeOutSeconds : 1;
  return static_cast<float>(std::min(in, 1.0) * std::min(out, 1.0));
}

}  // namespace display
