/*
 * Runs a timeline through its mixers. Play prepares one mixer per track and starts them, StepFrame
 * seeks and calls them in track order, and Stop ends those that were started. Since a hook may
 * stop or restart the director, the loops in Play and StepFrame hold their own reference to the
 * Playing, and leave once m_Playing is another.
 */
#include "display/timeline/timeline_director.h"

namespace display {

DESCRIBE(TimelineDirector::Binding, "Engine.TimelineDirector").Field(FIELD(track)).Field(FIELD(target));
DESCRIBE(TimelineDirector, "Engine").Field(FIELD(timeline)).Field(FIELD(bindings));

void TimelineDirector::Play() {
  if (m_State != State::Stopped) return Resume();
  if (!timeline || !CanRun()) return;

  const Ref<Playing> playing = m_Playing = Prepare();
  m_State = State::Playing;
  JoinPhase(Phase::Timelines, *this);
  for (const Ref<TimelineMixer>& mixer : playing->mixers) {
    // Counted before the call, so a mixer that stops the director from its OnStart still gets its
    // OnStop, while those after it get neither.
    ++playing->started;
    Guarded([&] { mixer->OnStart(); });
    if (!Same(m_Playing, playing)) return;
  }
  OnPlayed.Raise();
}

void TimelineDirector::Pause() {
  if (m_State != State::Playing) return;
  m_State = State::Paused;
  OnPaused.Raise();
}

void TimelineDirector::Resume() {
  if (m_State != State::Paused) return;
  m_State = State::Playing;
  JoinPhase(Phase::Timelines, *this);
  OnPlayed.Raise();
}

void TimelineDirector::Stop() {
  // Taken out first, so that a Stop called from an OnStop finds nothing left to do.
  const Ref<Playing> playing = std::exchange(m_Playing, nullptr);
  if (!playing) return;
  m_State = State::Stopped;
  const auto started = std::span(playing->mixers).first(playing->started);
  for (const Ref<TimelineMixer>& mixer : started) {
    mixer->m_Stopped = true;
    Guarded([&] { mixer->OnStop(); });
  }
  for (const Ref<TimelineMixer>& mixer : started) Guarded([&] { mixer->OnDestroy(); });
  OnStopped.Raise();
}

void TimelineDirector::StepFrame() {
  if (!CanRun()) return Stop();
  const Ref<Playing> playing = m_Playing;
  // The first frame shows time 0. With a duration of 1 and steps of 0.4, the frames are at 0, 0.4,
  // 0.8 and 1.
  if (std::exchange(playing->hadFirstFrame, true))
    playing->time = std::min(playing->time + Frame::Delta(), playing->duration);

  const bool atEnd = playing->time >= playing->duration;
  for (const Ref<TimelineMixer>& mixer : playing->mixers) {
    mixer->Seek(playing->time, atEnd);
    Guarded([&] { mixer->OnFrame(); });
    if (!Same(m_Playing, playing)) return;
  }
  // A mixer may have paused the director in this last frame. It then stays paused, and after
  // Resume it plays the frame once more and stops.
  if (atEnd && IsPlaying()) Stop();
}

Ref<TimelineDirector::Playing> TimelineDirector::Prepare() const {
  for (const Binding& binding : bindings) {
    if (std::ranges::any_of(timeline->tracks, [&](const auto& track) { return track->name == binding.track; }))
      continue;
    Log::Error("{0}: {1} has no track \"{2}\"", *this, *timeline, binding.track);
  }
  const auto playing = Make<Playing>();
  playing->duration = timeline->Duration();
  for (const Ref<TimelineTrack>& track : timeline->tracks) playing->mixers.push_back(CreateMixer(*track));
  return playing;
}

Ref<TimelineMixer> TimelineDirector::CreateMixer(TimelineTrack& track) const {
  const Ref<TimelineMixer> mixer = track.CreateMixer();
  for (const Ref<TimelineClip>& clip : track.Clips()) mixer->m_Inputs.push_back({clip, clip->CreatePlayable()});
  // The first binding of the name wins. Without one, m_Bound stays empty and Bound gives null.
  const auto binding = std::ranges::find(bindings, track.name, &Binding::track);
  if (binding != bindings.end()) mixer->m_Bound = binding->target;
  return mixer;
}

}  // namespace display
