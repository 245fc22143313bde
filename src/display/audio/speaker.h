#pragma once

#include "display/common.h"

struct Mix_Chunk;

namespace display {

/// The sound device. Without a window or a sound card it is one that plays to nobody, so nothing else has to care.
/// Main thread only.
class Speaker {
 public:
  static constexpr int kChannels = 64;
  static constexpr int kNoChannel = -1;

  using Samples = std::unique_ptr<Mix_Chunk, void (*)(Mix_Chunk*)>;

  /// Opens it on first use. Whoever has samples holds on to it.
  static const std::shared_ptr<Speaker>& Instance();
  ~Speaker();

  /// Reads the bytes of a WAV, Ogg or MP3 file, or throws.
  Samples Decode(std::string_view bytes) const;
  double SecondsOf(const Samples& samples) const;

  /// Returns a channel that is the caller's until it calls Release, or kNoChannel when all are taken.
  int Play(const Samples& samples, bool loop, float volume);
  void SetVolume(int channel, float volume);
  /// Without `cutOff`, what the device still has to play is heard to its end.
  void Release(int channel, bool cutOff);

 private:
  Speaker();

  double m_BytesPerSecond = 0;
  std::array<bool, kChannels> m_Taken{};
};

}  // namespace display
