/*
 * Keeps the posted events and the values that steer them. In the audio phase each posting chooses
 * its variant again if it loops, takes its position if it follows, and hands a volume to its
 * voices; postings that are over are then dropped. The setters just write to the value tables, so
 * a changed state or parameter is heard at the next update. The list and the tables are shared by
 * the whole program and emptied on a fresh start.
 */
#include "display/audio/sound.h"

#include <list>

#include "base/system/fresh_start.h"

#include "base/system/clock.h"
#include "base/system/random.h"
#include "display/audio/voice.h"
#include "engine/frame/frame.h"

namespace display {
namespace {

/// States and global parameters, or one object's switches and parameters.
struct SoundValues {
  std::unordered_map<std::string, Sound::StateId> choices;
  std::unordered_map<std::string, float> parameters;
};

SoundValues s_GlobalSoundValues;
std::unordered_map<Weak<SceneObject>, SoundValues> s_ObjectSoundValues;
Weak<SceneObject> s_SoundListener;

// Tries the object's own table, then the global one, then falls back to `otherwise`. With a
// parameter at 0.2 on the object and 0.8 globally, the result is 0.2. `kind` points to the member
// to search, so the same order holds for choices and parameters.
template <class Value>
Value LookUpSoundValue(std::unordered_map<std::string, Value> SoundValues::* kind, const std::string& name,
                       Ptr<SceneObject> object, Value otherwise) {
  const auto own = s_ObjectSoundValues.find(object);
  for (const SoundValues* values : {own == s_ObjectSoundValues.end() ? nullptr : &own->second, &s_GlobalSoundValues}) {
    if (values && (values->*kind).contains(name)) return (values->*kind).at(name);
  }
  return otherwise;
}

float VolumeFactor(const std::vector<VolumeParameter>& parameters, Ptr<SceneObject> object) {
  float factor = 1;
  for (const VolumeParameter& parameter : parameters) {
    const float value = LookUpSoundValue(&SoundValues::parameters, parameter.name, object, parameter.initial);
    // Factors multiply: two parameters without curves, at 0.5 and 0.4, give 0.2.
    factor *= parameter.curve.IsEmpty() ? value : parameter.curve.Evaluate(value);
  }
  return factor;
}

/// One posting of an event. A loop has several voices while it cross-fades, and none while its variant is silence.
class PostedEvent {
 public:
  PostedEvent(Ref<SoundEvent> event, Ptr<SceneObject> object, bool follows)
      : m_Event(std::move(event)), m_Object(object), m_Follows(follows) {
    TakePosition();
    ChooseVariant();
    // Starts the chosen voice during the post itself instead of at the next audio phase.
    Update();
  }

  bool Is(Ptr<SoundEvent> event, Ptr<SceneObject> object) const {
    return Same(m_Event, event) && Same(m_Object, object);
  }
  bool IsLooping() const { return m_Event->loop && !m_Stopped; }
  // A loop without parts is kept, since its silent variant may later give way to one with clips.
  bool IsOver() const { return m_Parts.empty() && !IsLooping(); }

  void Stop(float fadeSeconds) {
    // Set before the Update below, which would otherwise treat this as a loop and choose a variant
    // again.
    m_Stopped = true;
    for (Part& part : m_Parts) part.voice.FadeOut(fadeSeconds);
    Update();
  }

  void Update() {
    // Set but null means that it had an object which is now gone. Stop calls Update again, but by
    // then IsLooping is false, so this goes one level deep.
    if (IsLooping() && m_Object.IsSet() && !m_Object) return Stop(0);
    // A sound that does not loop keeps the variant chosen when it was posted.
    if (IsLooping()) ChooseVariant();
    if (m_Follows) TakePosition();
    m_Parts.remove_if([](const Part& part) { return part.voice.IsOver(); });
    const float volume = Sound::VolumeOf(m_Event->level, m_Object) * Nearness();
    for (Part& part : m_Parts) part.voice.Update(volume * part.volume);
  }

  void List(std::vector<Sound::Playing>& playing) const {
    for (const Part& part : m_Parts) playing.push_back({part.voice.Clip(), part.voice.Volume()});
  }

 private:
  // The variant's volume is copied, because a part that fades out still needs the old one while
  // the new variant plays.
  struct Part {
    Part(Ref<AudioClip> clip, bool loop, float fadeIn, float volume)
        : voice(std::move(clip), loop, Clock::Seconds(), fadeIn), volume(volume) {}

    Voice voice;
    float volume;
  };

  void TakePosition() {
    // Once the object is gone the last position stays, so a sound that outlasts it is still heard
    // from there.
    if (m_Object) m_Position = m_Object->GetTransform()->Position().XY();
  }

  float Nearness() const {
    if (!(m_Event->range > 0) || !m_Position || !s_SoundListener) return 1;
    // Falls in a straight line from 1 at the listener to 0 at the range: with range 20 and
    // distance 5 it is (5 - 20) / (0 - 20) = 0.75.
    return InverseLerp(m_Event->range, 0, Distance(*m_Position, s_SoundListener->GetTransform()->Position().XY()));
  }

  void ChooseVariant() {
    const auto variant = std::ranges::find_if(m_Event->variants, [&](const SoundEvent::Variant& each) {
      return each.group.empty() ||
             LookUpSoundValue(&SoundValues::choices, each.group, m_Object, 0u) == Sound::IdOfState(each.value);
    });
    // When none applies, this is the number of variants. That counts as a choice too, so the old
    // voices fade out.
    const auto index = variant - m_Event->variants.begin();
    // While the choice stands, the voices are left alone; without this a loop would pick a new
    // clip at each update.
    if (m_Variant == index) return;

    // The test is whether there was an earlier choice, not whether its index is above 0. The first
    // choice starts at full volume; later ones cross-fade.
    const float fade = std::exchange(m_Variant, index) ? m_Event->crossFade : 0;
    for (Part& part : m_Parts) part.voice.FadeOut(fade);
    if (variant == m_Event->variants.end() || variant->clips.empty()) return;
    if (const Ref<AudioClip>& clip = s_Chance.Pick(variant->clips)) {
      m_Parts.emplace_back(clip, m_Event->loop, fade, variant->volume);
    }
  }

  /// Its own, so that sounds do not disturb the game's draws.
  static inline Random s_Chance{static_cast<uint64_t>(Clock::WallMilliseconds())};

  Ref<SoundEvent> m_Event;
  Weak<SceneObject> m_Object;
  bool m_Follows;
  bool m_Stopped = false;
  std::optional<Vec2> m_Position;
  std::optional<ptrdiff_t> m_Variant;
  std::list<Part> m_Parts;
};

std::list<PostedEvent> s_PostedEvents;

/// A game that starts afresh hears none of the last one's sounds, and chooses its states again. The listener stays:
/// it goes with its object, and one that outlives the return to the login screen still hears.
ON_FRESH_START(Sound) {
  s_PostedEvents.clear();
  s_GlobalSoundValues = {};
  s_ObjectSoundValues.clear();
}

void UpdatePostedEvents() {
  for (PostedEvent& posted : s_PostedEvents) posted.Update();
  s_PostedEvents.remove_if([](const PostedEvent& posted) { return posted.IsOver(); });
  // Values of objects that are gone would otherwise pile up.
  std::erase_if(s_ObjectSoundValues, [](const auto& entry) { return !entry.first; });
}

}  // namespace

ON_LOAD(SoundPhase) { Frame::On(Phase::Audio, &UpdatePostedEvents); }

void Sound::Post(Ptr<SoundEvent> event, Ptr<SceneObject> object, bool follows) {
  // A loop that was stopped and is still fading does not count, so the event can start anew beside
  // it.
  const auto alreadyLoops = [&](const PostedEvent& posted) { return posted.Is(event, object) && posted.IsLooping(); };
  if (event && std::ranges::none_of(s_PostedEvents, alreadyLoops)) s_PostedEvents.emplace_back(event, object, follows);
}

void Sound::Stop(Ptr<SoundEvent> event, Ptr<SceneObject> object, float fadeSeconds) {
  for (PostedEvent& posted : s_PostedEvents) {
    if (posted.Is(event, object)) posted.Stop(fadeSeconds);
  }
}

Sound::StateId Sound::IdOfState(std::string_view state) {
  // A hash of 0 becomes 1, which keeps 0 free to mean that nothing is set.
  return std::max<StateId>(1, static_cast<StateId>(std::hash<std::string_view>()(state)));
}

Sound::StateId Sound::State(const std::string& group) {
  return LookUpSoundValue(&SoundValues::choices, group, nullptr, 0u);
}

void Sound::SetState(const std::string& group, StateId state) { s_GlobalSoundValues.choices[group] = state; }

void Sound::SetSwitch(const SoundSwitchValue& value, Ptr<SceneObject> object) {
  if (object) s_ObjectSoundValues[object].choices[value.group] = IdOfState(value.value);
}

void Sound::SetParameter(const std::string& name, float value, Ptr<SceneObject> object) {
  if (std::isfinite(value)) (object ? s_ObjectSoundValues[object] : s_GlobalSoundValues).parameters[name] = value;
}

void Sound::SetListener(Ptr<SceneObject> object) { s_SoundListener = object; }

float Sound::VolumeOf(const SoundLevel& level, Ptr<SceneObject> object) {
  const float volume = level.volume * VolumeFactor(level.parameters, object);
  const AudioMixer::Group* group = level.mixer ? level.mixer->FindGroup(level.group) : nullptr;
  // A level of 0.5 in a group at 0.8, without parameters, gives 0.4. The parameters of both are
  // looked up for the same object.
  return group ? volume * group->volume * VolumeFactor(group->parameters, object) : volume;
}

std::vector<Sound::Playing> Sound::NowPlaying() {
  std::vector<Playing> playing;
  for (const PostedEvent& posted : s_PostedEvents) posted.List(playing);
  return playing;
}

}  // namespace display
