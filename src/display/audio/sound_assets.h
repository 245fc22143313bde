// The data assets that say what events, states, switches and parameters sound like; see docs/engine/audio.md.
#pragma once

#include "display/audio/audio_clip.h"
#include "display/common.h"
#include "engine/assets/asset.h"

namespace display {

/// Makes a volume follow a real-time parameter.
struct VolumeParameter {
  RECORD(VolumeParameter);

  std::string name;
  /// Its value until the game sets one.
  float initial = 1;
  /// From its value to a factor of the volume. Without keys, the value is the factor.
  Curve curve;
};

/// Volumes that many sounds share, such as those of the player's settings.
class AudioMixer : public Asset {
  REFLECTED(AudioMixer);

 public:
  struct Group {
    RECORD(Group);

    std::string name;
    float volume = 1;
    std::vector<VolumeParameter> parameters;
  };

  const Group* FindGroup(std::string_view name) const;

  std::vector<Group> groups;
};

/// How loud a sound is, before distance and fades.
struct SoundLevel {
  RECORD(SoundLevel);

  float volume = 1;
  std::vector<VolumeParameter> parameters;
  Ref<AudioMixer> mixer;
  std::string group;
};

/// One value of a switch group. Unlike a state, a switch is set for one scene object.
class SoundSwitchValue : public Asset {
  REFLECTED(SoundSwitchValue);

 public:
  std::string group;
  std::string value;
};

/// Something that happens in the game, and what is heard for it.
class SoundEvent : public Asset {
  REFLECTED(SoundEvent);

 public:
  struct Variant {
    RECORD(Variant);

    /// It applies while this switch or state group has this value; always, when there is no group.
    std::string group;
    std::string value;
    /// One is picked at random. Without any, the variant is silence.
    std::vector<Ref<AudioClip>> clips;
    float volume = 1;
  };

  /// The first that applies is played.
  std::vector<Variant> variants;
  SoundLevel level;
  bool loop = false;
  /// Seconds over which a loop changes from one variant to another.
  float crossFade = 0;
  /// The distance from the listener at which it has faded to nothing; 0 for a sound that is heard everywhere.
  float range = 0;

 private:
  void OnLoaded() override;
};

}  // namespace display
