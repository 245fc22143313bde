// Sound events, states and switches, as they are placed in scenes.
#pragma once

#include "display/audio/sound.h"
#include "display/common.h"

namespace display {

/// When a component acts without being told to.
enum class SoundTrigger { Never, FirstFrame, Enabled };

/// A component that hands something to Sound.
class SoundPoster : public Component {
  REFLECTED(SoundPoster);

 public:
  virtual void Post() = 0;

  SoundTrigger trigger = SoundTrigger::Never;

 protected:
  void OnEnabled() override;
  void OnFirstFrame() override;
};

/// Plays an event on its object. A loop ends when the emitter is disabled.
class SoundEmitter : public SoundPoster {
  REFLECTED(SoundEmitter);

 public:
  void Post() override { Sound::Post(event, Owner(), !isStatic); }
  void Stop(float fadeSeconds = 0) { Sound::Stop(event, Owner(), fadeSeconds); }

  Ref<SoundEvent> event;
  /// Each sound stays where it began.
  bool isStatic = false;

 private:
  void OnDisabled() override;
};

/// Sets a state group to one state.
class SoundState : public SoundPoster {
  REFLECTED(SoundState);

 public:
  Sound::StateId StateId() const { return Sound::IdOfState(state); }
  void Post() override { Sound::SetState(group, StateId()); }

  std::string group;
  std::string state;
};

/// Sets a switch for the sounds of its object.
class SoundSwitch : public SoundPoster {
  REFLECTED(SoundSwitch);

 public:
  void Post() override;

  Ref<SoundSwitchValue> value;
};

/// The player's ears: the object of the listener that was enabled last.
class SoundListener : public Component {
  REFLECTED(SoundListener);

  void OnEnabled() override { Sound::SetListener(Owner()); }
};

}  // namespace display
