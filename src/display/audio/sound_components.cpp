/*
 * Turns the enabling or the first frame of a component into a Post, as its trigger says; the
 * subclasses pass that on to Sound.
 */
#include "display/audio/sound_components.h"

namespace display {

DESCRIBE_ENUM(SoundTrigger, "Engine", Never, FirstFrame, Enabled);
DESCRIBE(SoundPoster, "Engine").Field(FIELD(trigger)).Method(METHOD(Post));
DESCRIBE(SoundEmitter, "Engine").Field(FIELD(event)).Field(FIELD(isStatic)).Method(METHOD(Stop));
DESCRIBE(SoundState, "Engine").Field(FIELD(group)).Field(FIELD(state));
DESCRIBE(SoundSwitch, "Engine").Field(FIELD(value));
DESCRIBE(SoundListener, "Engine");

void SoundPoster::OnEnabled() {
  if (trigger == SoundTrigger::Enabled) Post();
}

void SoundPoster::OnFirstFrame() {
  if (trigger == SoundTrigger::FirstFrame) Post();
}

void SoundEmitter::OnDisabled() {
  // Stops by event and object, so it also ends the same loop posted on this object by another
  // emitter. Other sounds play out.
  if (event && event->loop) Stop();
}

void SoundSwitch::Post() {
  if (value) Sound::SetSwitch(*value, Owner());
}

}  // namespace display
