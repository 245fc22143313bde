/*
 * Registers three sound file endings, each of which makes an AudioClip from the bytes of the file.
 */
#include "display/audio/audio_clip.h"

#include "engine/assets/asset_kinds.h"

namespace display {

DESCRIBE(AudioClip, "Engine");

ON_LOAD(AudioClipKinds) {
  for (const char* ending : {".wav", ".ogg", ".mp3"}) {
    RegisterAssetKind<AudioClip>(ending, [](const AssetFile& file) { return Make<AudioClip>(file.bytes); });
  }
}

}  // namespace display
