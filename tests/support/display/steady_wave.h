/*
 * Builds a mono 16-bit WAV file in memory at 48000 samples a second, with kWaveLevel as the value
 * of each sample.
 */
#pragma once

#include "display/common.h"

namespace display {

inline constexpr int16_t kWaveLevel = 16000;

/// A WAV file of 16-bit samples that all have one value.
inline std::string SteadyWave(double seconds) {
  constexpr uint32_t kRate = 48000;
  const auto bytesOf = [](auto value) { return std::string(reinterpret_cast<const char*>(&value), sizeof value); };
  std::string samples;
  // Half a second gives 24000 samples, or 48000 bytes; a fraction of a sample rounds up, and zero
  // seconds leaves just the header.
  for (int i = 0; i < seconds * kRate; ++i) samples += bytesOf(kWaveLevel);
  const auto size = static_cast<uint32_t>(samples.size());
  const uint16_t one = 1;
  // The type of each argument sets the width of its header field, so changing one shifts all that
  // follows. The 36 counts the header bytes after the RIFF size itself. Numbers are copied in the
  // machine's byte order, and WAV wants little-endian.
  return "RIFF" + bytesOf(size + 36) + "WAVEfmt " + bytesOf(16) + bytesOf(one) + bytesOf(one) + bytesOf(kRate) +
         bytesOf(kRate * 2) + bytesOf(uint16_t{2}) + bytesOf(uint16_t{16}) + "data" + bytesOf(size) + samples;
}

}  // namespace display
