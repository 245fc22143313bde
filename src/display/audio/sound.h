#pragma once

#include "display/audio/sound_assets.h"
#include "display/common.h"
#include "engine/scene/scene_object.h"

namespace display {

/// Sound by events: the game says what happens and where, and data assets say what is heard. Main thread only.
class Sound {
 public:
  /// Stands for a state's name. Never 0.
  using StateId = uint32_t;

  struct Playing {
    Ref<AudioClip> clip;
    float volume;
  };

  /// Plays the event on `object`, if there is one. A loop plays at most once on an object, and ends with it; other
  /// sounds outlast theirs. Unless it `follows`, the sound stays where the object is now.
  static void Post(Ptr<SoundEvent> event, Ptr<SceneObject> object = nullptr, bool follows = true);
  static void Stop(Ptr<SoundEvent> event, Ptr<SceneObject> object = nullptr, float fadeSeconds = 0);

  static StateId IdOfState(std::string_view state);
  /// 0 until one is set.
  static StateId State(const std::string& group);
  static void SetState(const std::string& group, StateId state);
  /// For that object, a switch holds over a state of the same group.
  static void SetSwitch(const SoundSwitchValue& value, Ptr<SceneObject> object);
  /// An object's own value holds over the global one. What is not a finite number is ignored.
  static void SetParameter(const std::string& name, float value, Ptr<SceneObject> object = nullptr);

  /// Distances are measured from this object. Without one, everything is heard as if it were near.
  static void SetListener(Ptr<SceneObject> object);

  static float VolumeOf(const SoundLevel& level, Ptr<SceneObject> object);
  /// What events are playing, oldest first.
  static std::vector<Playing> NowPlaying();
};

}  // namespace display
