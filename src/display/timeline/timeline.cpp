/*
 * Loads timelines and works out what each clip contributes at a given time. Written clips stay as
 * Json until Timeline::OnLoaded, because a clip's default class comes from its track; ReadClips
 * then creates each one and AddClip checks it, before the track's own OnLoaded runs. During a
 * playing, Seek turns the director's time into a weight and a local time for each input.
 */
#include "display/timeline/timeline.h"

#include "display/animation/reading.h"
#include "engine/assets/field_reader.h"

namespace display {

DESCRIBE(TimelineClip, "Engine")
    .Field(FIELD(name))
    .Field(FIELD(start))
    .Field(FIELD(duration))
    .Field(FIELD(easeIn))
    .Field(FIELD(easeOut))
    .Field(FIELD(clipIn));
DESCRIBE(TimelineTrack, "Engine").Field(FIELD(name)).Field(FIELD_AS(m_WrittenClips, "clips"));
DESCRIBE(Timeline, "Engine").Field(FIELD(tracks)).Field(FIELD_AS(m_Duration, "duration"));

ON_LOAD(Timelines) { RegisterJsonAssetKind<Timeline>(".timeline"); }

void TimelineMixer::Seek(double time, bool atEnd) {
  // Written times are decimal, so the end of a clip may miss the end of its timeline by a rounding error.
  constexpr double kSlack = 1e-9;
  const auto ramp = [](double distance, double length) { return length > 0 ? Clamp(distance / length, 0, 1) : 1; };

  m_Time = time;
  for (MixerInput& input : m_Inputs) {
    const TimelineClip& clip = *input.clip;
    // A clip does not hold its own end, except in the last frame: that is how it gets to show its final value.
    const bool inside = time >= clip.start && time < clip.End() + (atEnd ? kSlack : 0);
    // A clip from 2 to 6 with an easeIn of 1 and an easeOut of 2 weighs 0.25 at 2.25 and 0.5 at 5.
    // Where the two ramps overlap, they multiply.
    const double eased = ramp(time - clip.start, clip.easeIn) * ramp(clip.End() - time, clip.easeOut);
    input.weight = inside ? static_cast<float>(eased) : 0;
    input.time = clip.clipIn + Clamp(time - clip.start, 0, clip.duration);
  }
}

void TimelineTrack::AddClip(Ref<TimelineClip> clip) {
  const TypeInfo& type = clip->GetTypeInfo();
  if (std::ranges::none_of(ClipTypes(), [&](const TypeInfo* taken) { return type.IsA(*taken); })) {
    throw ContentError(Format("{0} takes no {1}", GetTypeInfo().Name(), type.Name()));
  }
  // Comes before the checks, so that a duration filled in here is checked too.
  OnCreateClip(*clip);

  RequireAmount("start", clip->start);
  RequireAmount("duration", clip->duration);
  RequireAmount("easeIn", clip->easeIn);
  RequireAmount("easeOut", clip->easeOut);
  RequireAmount("clipIn", clip->clipIn);
  if (clip->duration == 0) throw ContentError("a clip needs a duration");
  if (!clip->Blends() && clip->easeIn + clip->easeOut + clip->clipIn > 0) {
    throw ContentError(Format("{0} is on or off: it takes no easeIn, easeOut or clipIn", type.Name()));
  }
  m_Clips.push_back(std::move(clip));
}

double TimelineTrack::End() const {
  double end = 0;
  for (const Ref<TimelineClip>& clip : m_Clips) end = std::max(end, clip->End());
  return end;
}

void TimelineTrack::ReadClips(const AssetFile& file) {
  const std::vector<const TypeInfo*> types = ClipTypes();
  ReadItems(std::exchange(m_WrittenClips, {}), [&](const Json& written) {
    // An empty list has no front() to fall back on, so the base class is passed instead.
    const bool saysType = written.Find("$type") || types.empty();
    const auto clip = Cast<TimelineClip>(CreateAsWritten(written, saysType ? TypeOf<TimelineClip>() : *types.front()));
    file.ReadInto(written, *clip);
    AddClip(clip);
  });
}

double Timeline::Duration() const {
  double end = 0;
  for (const Ref<TimelineTrack>& track : tracks) end = std::max(end, track->End());
  // A written duration wins even if it is shorter: with tracks that run to 8 and a written 5, the
  // last 3 seconds do not play.
  return m_Duration.value_or(end);
}

void Timeline::OnLoaded() {
  for (size_t index = 0; const Ref<TimelineTrack>& track : tracks) {
    ReadWithin(track && !track->name.empty() ? track->name : Format("tracks[{0}]", index), [&] {
      track->ReadClips({AssetPath()});
      track->OnLoaded();
    });
    ++index;
  }
  RequireAmount("duration", Duration());
}

}  // namespace display
