/*
 * Drives one skeleton through an animation. StepFrame moves the time on, raises the events that
 * have come due, and lets Refresh pose and solve the skeleton. The time of a looping clip is not
 * wrapped: m_Passes counts the passes completed, and m_NextEvent is the next event within the
 * present one. Handlers may call back into the player at nearly every step, so the state is moved
 * on before they run.
 */
#include "display/skeleton/skeleton_player.h"

#include "display/animation/animator.h"

namespace display {

void SkeletonPlayer::SetData(Ref<SkeletonData> data) {
  m_Data = std::move(data);
  CheckPlayerFields();
}

void SkeletonPlayer::Rebuild() {
  m_Skeleton = m_Data ? Make<Skeleton>(m_Data) : nullptr;
  if (m_Skeleton && !m_InitialSkin.empty()) {
    m_Skeleton->SetSkin(m_Data->FindSkin(m_InitialSkin));
    if (!m_Skeleton->Skin()) Log::Error("{0}: {1} has no skin \"{2}\"", m_Host, *m_Data, m_InitialSkin);
  }
  Start(0);
  if (m_Skeleton) OnRebuilt.Raise();
}

void SkeletonPlayer::CheckPlayerFields() {
  // Before the host is awake, changed fields just wait.
  if (!m_Skeleton && !m_Host.IsAwake()) return;
  if (!Same(m_Data, m_Skeleton ? m_Skeleton->Data() : nullptr)) return Rebuild();
  if (m_Animation != m_Announced) Start(0);
}

// An unknown name leaves the present animation running, while an empty one stops it. The fraction
// counts whole durations, so 2.5 in a loop starts halfway through the third pass.
void SkeletonPlayer::Play(std::string name, bool loop, float fraction) {
  if (m_Data && !name.empty() && !m_Data->FindAnimation(name)) {
    return Log::Error("{0}: {1} has no animation \"{2}\"", m_Host, *m_Data, name);
  }
  m_Animation = std::move(name);
  m_Loop = loop;
  Start(std::isfinite(fraction) && fraction > 0 ? fraction : 0);
}

void SkeletonPlayer::Start(float fraction) {
  m_Clip = m_Skeleton ? m_Skeleton->Data()->FindAnimation(m_Animation) : nullptr;
  if (m_Skeleton && !m_Clip && !m_Animation.empty()) {
    Log::Error("{0}: {1} has no animation \"{2}\"", m_Host, *m_Skeleton->Data(), m_Animation);
  }
  m_ClipLoops = m_Loop;
  m_Time = m_Clip ? m_Clip->duration * fraction : 0;
  m_Passes = m_ClipLoops ? std::floor(fraction) : 0;
  const auto isPast = [&](const auto& event) { return m_Passes * m_Clip->duration + event.time < m_Time; };
  // Events before the starting time are skipped, but one exactly on it is still raised. With a
  // duration of 2 and a looping fraction of 1.5 the time is 3 and one pass is done, so events
  // before 1 are past.
  m_NextEvent = m_Clip ? std::ranges::count_if(m_Clip->events, isPast) : 0;
  ++m_Starts;
  // Refresh resets just the bones, so changes to slots last until the next start.
  if (m_Skeleton) m_Skeleton->ResetSlots();
  Refresh();
  AnnounceAnimation();
}

void SkeletonPlayer::AnnounceAnimation() {
  if (m_Animation == m_Announced) return;
  std::string former = std::exchange(m_Announced, m_Animation);
  OnAnimationChanged.Raise(std::move(former), m_Animation);
}

void SkeletonPlayer::Refresh() {
  // What a handler of the events below asks for is shown by the next refresh.
  if (m_Refreshing || !m_Host.Owner()) return;
  const ScopedValue refreshing(m_Refreshing, true);
  if (m_Skeleton) {
    m_Skeleton->ResetBones();
    if (m_Clip) {
      const double place = m_ClipLoops && m_Clip->duration > 0 ? std::fmod(m_Time, m_Clip->duration) : m_Time;
      // At time 5.5 with a duration of 2, a loop shows 1.5 and a single run stays at 2.
      m_Skeleton->Apply(*m_Clip, std::min(static_cast<float>(place), m_Clip->duration));
    }
    OnPosed.Raise();
  }
  // Tested again, because a handler of OnPosed may have replaced or removed the skeleton.
  if (m_Skeleton) m_Skeleton->Solve();
  OnSolved();
  if (m_Skeleton) OnMeshUpdated.Raise();
}

void SkeletonPlayer::StepFrame() {
  if (!m_Skeleton) return;
  if (!FollowAnimator()) m_Time += Frame::Delta();
  Guarded([this] { RaiseDueEvents(); });
  Refresh();
}

bool SkeletonPlayer::FollowAnimator() {
  const Ptr<AnimationClip> lead = m_Animator ? m_Animator->CurrentClip() : nullptr;
  const SkeletonClip* clip = lead ? m_Skeleton->Data()->FindAnimation(lead->Name()) : nullptr;
  if (!clip) return false;
  const AnimatorState state = m_Animator->CurrentState();
  const double time = double{state.normalizedTime} * clip->duration;
  if (clip != m_Clip || state.loops != m_ClipLoops || time < m_Time) {
    // Starts at the beginning of the animator's present pass, so that events between there and its
    // current time still come due.
    Play(clip->name, state.loops, std::floor(state.normalizedTime));
  }
  // A handler called during Play may have started another clip.
  if (m_Clip == clip) m_Time = time;
  return true;
}

void SkeletonPlayer::RaiseDueEvents() {
  constexpr int kMostPassesInOneFrame = 16;
  if (!m_Clip) return;
  const Ref<SkeletonData> data = m_Skeleton->Data();  // a handler may replace it
  const SkeletonClip& clip = *m_Clip;
  const uint32_t starts = m_Starts;
  const auto isDue = [&](float place) {
    // A clip that does not loop, or has no length, completes once.
    const bool hasEnded = m_Passes > 0 && (!m_ClipLoops || clip.duration == 0);
    return starts == m_Starts && m_Host.Owner() && !hasEnded && m_Passes * clip.duration + place <= m_Time;
  };
  // After a very long frame, the passes beyond this limit are left for the next frames.
  for (int pass = 0; pass < kMostPassesInOneFrame; ++pass) {
    while (m_NextEvent < clip.events.size() && isDue(clip.events[m_NextEvent].time)) {
      OnFrameEvent.Raise(clip.events[m_NextEvent++].name);
    }
    if (!isDue(clip.duration)) return;
    // Moved on before the event, so that a Play in its handler is not overwritten; isDue then sees
    // the new start and ends the loop.
    ++m_Passes;
    m_NextEvent = 0;
    OnComplete.Raise();
  }
}

}  // namespace display
