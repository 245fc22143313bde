/*
 * Registers the fields of the sound assets, and checks on loading that the mixer group a sound
 * event names can be found.
 */
#include "display/audio/sound_assets.h"

namespace display {

DESCRIBE(VolumeParameter, "Engine").Field(FIELD(name)).Field(FIELD(initial)).Field(FIELD(curve));
DESCRIBE(AudioMixer::Group, "Engine.AudioMixer").Field(FIELD(name)).Field(FIELD(volume)).Field(FIELD(parameters));
DESCRIBE(AudioMixer, "Engine").Field(FIELD(groups));
DESCRIBE(SoundLevel, "Engine").Field(FIELD(volume)).Field(FIELD(parameters)).Field(FIELD(mixer)).Field(FIELD(group));
DESCRIBE(SoundSwitchValue, "Engine").Field(FIELD(group)).Field(FIELD(value));

DESCRIBE(SoundEvent::Variant, "Engine.SoundEvent")
    .Field(FIELD(group))
    .Field(FIELD(value))
    .Field(FIELD(clips))
    .Field(FIELD(volume));
DESCRIBE(SoundEvent, "Engine")
    .Field(FIELD(variants))
    .Field(FIELD(level))
    .Field(FIELD(loop))
    .Field(FIELD(crossFade))
    .Field(FIELD(range));

// Returns the first group of that name, or null. The pointer leads into `groups`, so it holds only
// until that vector changes.
const AudioMixer::Group* AudioMixer::FindGroup(std::string_view name) const {
  const auto group = std::ranges::find(groups, name, &Group::name);
  return group == groups.end() ? nullptr : &*group;
}

void SoundEvent::OnLoaded() {
  // An empty group name passes, with or without a mixer. A name without a mixer is an error, just
  // like an unknown name.
  if (level.group.empty() || (level.mixer && level.mixer->FindGroup(level.group))) return;
  throw Error(Format("level.group: the mixer has no group \"{0}\"", level.group));
}

}  // namespace display
