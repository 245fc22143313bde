/*
 * Turns the written form of a clip into playable fields and events, and sends those events to
 * components. Loading a clip, or reading one spelled out inside another file, ends in Compile,
 * which builds the fields, then the length, then the cues. That order matters, since AddEvent
 * checks each event against the finished length. An animator later takes the cues that are due and
 * calls Send on them with its own object.
 */
#include "display/animation/animation_clip.h"

#include "display/animation/animated_field.h"
#include "display/animation/reading.h"

namespace display {

DESCRIBE(ClipEvent, "Engine")
    .Field(FIELD(time))
    .Field(FIELD(name))
    .Field(FIELD(text))
    .Field(FIELD(integer))
    .Field(FIELD(number))
    .Field(FIELD(asset))
    .Field(FIELD(requiresReceiver));

DESCRIBE(AnimationClip, "Engine")
    .Field(FIELD_AS(m_Loop, "loop"))
    .Field(FIELD_AS(m_WrittenLength, "length"))
    .Field(FIELD_AS(m_WrittenObjects, "objects"))
    .Field(FIELD_AS(m_WrittenEvents, "events"));

ON_LOAD(AnimationClips) { RegisterJsonAssetKind<AnimationClip>(".clip"); }

ClipCue::ClipCue(ClipEvent event)
    : m_Event(std::move(event)),
      m_Text(m_Event.text),
      m_Integer(m_Event.integer),
      m_Number(m_Event.number),
      m_Asset(m_Event.asset) {}

void ClipCue::Send(Ptr<SceneObject> object) const {
  bool received = false;
  // By index, since a receiver may add components.
  for (size_t i = 0; object && i < object->ComponentsView().size(); ++i) {
    // The reference keeps the component alive while its own method runs, even if that method
    // removes it.
    const Ref<Component> receiver = object->ComponentsView()[i];
    const MethodInfo* method = receiver->GetTypeInfo().FindMethod(m_Event.name);
    if (!method) continue;
    // Set before the call, so a receiver that throws still counts as one.
    received = true;
    Guarded([&] { Call(*method, *receiver); });
  }
  if (!received && m_Event.requiresReceiver) {
    Log::Error("{0}: nothing receives the animation event \"{1}\"", *object, m_Event.name);
  }
}

void ClipCue::Call(const MethodInfo& method, Component& receiver) const {
  std::span<const Any> arguments;
  if (!method.parameters.empty()) {
    const TypeKind kind = method.parameters[0]().Kind();
    const Any& value = kind == TypeKind::String    ? m_Text
                       : kind == TypeKind::Integer ? m_Integer
                       : kind == TypeKind::Float   ? m_Number
                                                   : m_Asset;
    arguments = {&value, 1};
  }
  method.Call(&receiver, arguments);
}

AnimationClip::AnimationClip() = default;
AnimationClip::~AnimationClip() = default;

Ref<AnimationClip> AnimationClip::Read(const AssetFile& file, const Json& written, std::string name) {
  if (written.IsString()) return file.Require<AnimationClip>(written.String());
  const auto clip = Make<AnimationClip>();
  clip->SetName(std::move(name));
  file.ReadInto(written, *clip);
  clip->Compile(file);
  return clip;
}

float AnimationClip::PlaceAfter(double seconds) const {
  // After 5 seconds a looping clip of 2 seconds is at 1, while another stays at its end, 2. The
  // length test keeps fmod from a zero divisor, which would give NaN.
  return static_cast<float>(m_Loop && m_Length > 0 ? std::fmod(seconds, m_Length)
                                                   : std::min<double>(seconds, m_Length));
}

std::vector<ClipEvent> AnimationClip::Events() const {
  std::vector<ClipEvent> events;
  for (const Ref<ClipCue>& cue : m_Cues) events.push_back(cue->GetEvent());
  return events;
}

void AnimationClip::AddEvent(ClipEvent event) {
  // Written as a negation so that a NaN time is refused too.
  if (!(event.time >= 0 && event.time <= m_Length)) {
    throw ContentError(Format("the event \"{0}\" lies outside the clip", event.name));
  }
  const auto timeOf = [](const Ref<ClipCue>& cue) { return cue->GetEvent().time; };
  // Goes behind cues of the same time, so those keep the order in which they were added.
  const auto place = std::ranges::upper_bound(m_Cues, event.time, {}, timeOf);
  m_Cues.insert(place, Make<ClipCue>(std::move(event)));
}

void AnimationClip::Compile(const AssetFile& file) {
  ReadMembers(std::exchange(m_WrittenObjects, {}), [&](const std::string& path, const Json& fields) {
    ReadMembers(fields, [&](const std::string& name, const Json& keys) {
      std::ranges::move(AnimatedField::Read(file, path, name, keys), std::back_inserter(m_Fields));
    });
  });

  for (const AnimatedField& field : m_Fields) m_Length = std::max(m_Length, field.End());
  for (const ClipEvent& event : m_WrittenEvents) m_Length = std::max(m_Length, event.time);
  // A written length wins even when it is shorter: keys up to 1.5 and an event at 2 give 2, but
  // with a written 1 the event at 2 makes AddEvent throw.
  m_Length = m_WrittenLength.value_or(m_Length);
  RequireAmount("length", m_Length);
  for (ClipEvent& event : std::exchange(m_WrittenEvents, {})) AddEvent(std::move(event));
}

}  // namespace display
