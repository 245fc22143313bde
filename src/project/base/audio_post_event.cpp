// Entry points by which authored data, such as an animation's events, plays sounds on an object.
#include "display/audio/sound_components.h"
#include "project/common.h"

namespace project {
namespace {

// Only the event and the isStatic flag come from the emitter; the sound is posted on the owner of
// the calling component. With no emitter set, nothing is posted.
void PostOn(const Component& target, Ptr<SoundEmitter> emitter) {
  if (emitter) Sound::Post(emitter->event, target.Owner(), !emitter->isStatic);
}

}  // namespace

class AudioPostEvent : public Component {
  REFLECTED(AudioPostEvent);

  Weak<SoundEmitter> audioEvent;

  void Post() { PostOn(*this, audioEvent); }
};

DESCRIBE(AudioPostEvent, "Project").Field(FIELD(audioEvent)).Method(METHOD(Post));

class AudioPostPlayerEvent : public Component {
  REFLECTED(AudioPostPlayerEvent);

  // Four independent slots, each with its own method without parameters, so the method chosen
  // picks the sound: Post3 plays event3, and an unset slot stays silent.
  Weak<SoundEmitter> event1, event2, event3, event4;

  void Post1() { PostOn(*this, event1); }
  void Post2() { PostOn(*this, event2); }
  void Post3() { PostOn(*this, event3); }
  void Post4() { PostOn(*this, event4); }
};

DESCRIBE(AudioPostPlayerEvent, "Project")
    .Field(FIELD(event1))
    .Field(FIELD(event2))
    .Field(FIELD(event3))
    .Field(FIELD(event4))
    .Method(METHOD(Post1))
    .Method(METHOD(Post2))
    .Method(METHOD(Post3))
    .Method(METHOD(Post4));

}  // namespace project
