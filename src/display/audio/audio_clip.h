#pragma once

#include "display/audio/speaker.h"
#include "display/common.h"
#include "engine/assets/asset.h"

namespace display {

/// A `.wav`, `.ogg` or `.mp3` file, decoded.
class AudioClip : public Asset {
  REFLECTED(AudioClip);

 public:
  /// Throws when `bytes` are not a sound file.
  explicit AudioClip(std::string_view bytes) : m_Samples(m_Speaker->Decode(bytes)) {}

  /// In seconds.
  double Length() const { return m_Speaker->SecondsOf(m_Samples); }

 private:
  friend class Voice;

  std::shared_ptr<Speaker> m_Speaker = Speaker::Instance();
  Speaker::Samples m_Samples;
};

}  // namespace display
