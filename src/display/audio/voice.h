#pragma once

#include "display/audio/audio_clip.h"
#include "display/common.h"

namespace display {

/// One playing of a clip, which is cut off when this is destroyed. Its course follows Clock::Seconds, and the device
/// follows it: so it runs the same whether or not anything can be heard.
class Voice {
 public:
  /// Nothing is heard before the first Update at or after `startTime`.
  Voice(Ref<AudioClip> clip, bool loop, double startTime, float fadeInSeconds = 0);
  Voice(const Voice&) = delete;
  ~Voice();

  /// Once a frame.
  void Update(float volume);
  /// A fade that ends sooner stands.
  void FadeOut(float seconds);

  const Ref<AudioClip>& Clip() const { return m_Clip; }
  /// As of the last Update, fades included.
  float Volume() const { return m_Volume; }
  bool IsFadingOut() const { return m_FadeOutEnd != kNever; }
  /// False while it waits for its start.
  bool IsOver() const;

 private:
  static constexpr double kNever = std::numeric_limits<double>::infinity();

  double EndTime() const;
  float FadeAt(double time) const;

  Ref<AudioClip> m_Clip;
  bool m_Loop;
  double m_StartTime;
  float m_FadeInSeconds;
  double m_FadeOutEnd = kNever;
  float m_FadeOutSeconds = 0;
  float m_Volume = 0;
  /// Set once it has started.
  std::optional<int> m_Channel;
};

}  // namespace display
