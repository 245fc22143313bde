/*
 * Keeps a layer's current state and the states fading out beside it, in normalised time. Advance
 * moves them on and keeps the time before the step in m_Before; exit times and cues are judged by
 * what lies between the two. CollectCues has to run before MoveTo, which starts m_Before afresh.
 * AddTo then shares the layer's weight out among the clips.
 */
#include "display/animation/layer_player.h"

namespace display {
namespace {

/// A step that spans more passes than this sends the events of the last ones only.
constexpr int kMostPassesWithEvents = 16;
constexpr float kNegligibleShare = 0.001f;

/// The seconds of clip that one unit of normalised time stands for.
double PassSeconds(const AnimatorController::Node& state) {
  // Without a clip, or with one of length 0, a unit is one second, so Advance never divides by
  // zero.
  return state.clip && state.clip->Length() > 0 ? state.clip->Length() : 1;
}

}  // namespace

AnimatorState LayerPlayer::Position::Snapshot() const {
  const float length = state->clip ? state->clip->Length() : 0;
  // A 2 s clip at speed 2 reports 1 s. At speed 0 or below the clip's own length stands.
  return {state->nameHash, state->pathHash, static_cast<float>(time), state->speed > 0 ? length / state->speed : length,
          state->clip && state->clip->Loops()};
}

void LayerPlayer::Position::Advance(double seconds) { time += seconds * state->speed / PassSeconds(*state); }

LayerPlayer::LayerPlayer(const AnimatorController::Layer& layer)
    : weight(layer.weight), m_Current{&layer.machine->StartState()} {}

std::vector<Ptr<AnimationClip>> LayerPlayer::Clips() const {
  std::vector<Ptr<AnimationClip>> clips{m_Current.state->clip};
  for (const Fading& fading : m_Fading) clips.push_back(fading.position.state->clip);
  std::erase_if(clips, [](Ptr<AnimationClip> clip) { return !clip; });
  return clips;
}

void LayerPlayer::Advance(double seconds) {
  m_Before = m_Current.time;
  m_Current.Advance(seconds);
  if (m_Fading.empty()) return;
  for (Fading& fading : m_Fading) fading.position.Advance(seconds);
  // Only a MoveTo with a fade above 0 fills m_Fading, so the divisor is not zero here.
  m_FadedIn = static_cast<float>(std::min(m_FadedIn + seconds / m_FadeSeconds, 1.0));
  if (m_FadedIn == 1) m_Fading.clear();
}

const LayerPlayer::Transition* LayerPlayer::FindTransition(std::span<const double> parameters) const {
  return FindTransition(*m_Current.state, parameters);
}

const LayerPlayer::Transition* LayerPlayer::FindTransition(const Node& from, std::span<const double> parameters) const {
  // The outermost machine is asked first, so its transitions win over those of inner machines and
  // of the state itself.
  if (const Transition* outer = from.parent ? FindTransition(*from.parent, parameters) : nullptr) return outer;
  const auto holds = [&](const auto& condition) { return condition.HoldsFor(parameters[condition.parameter]); };
  for (const Transition& transition : from.transitions) {
    // A machine's transition whose condition lasts would restart its own target for ever.
    if (!from.IsState() && transition.to == m_Current.state && !transition.usesTrigger) continue;
    if (HasReached(transition.exitTime) && std::ranges::all_of(transition.conditions, holds)) return &transition;
  }
  return nullptr;
}

bool LayerPlayer::HasReached(float exitTime) const {
  if (m_Current.time < exitTime) return false;
  const bool oncePerPass = Loops() && exitTime > 0 && exitTime <= 1;
  // With exitTime 0.75, a step from 1.7 to 1.8 crosses it, as floor(1.05) exceeds floor(0.95). A
  // step from 1.8 to 1.9 does not, so a condition that comes true then waits for 2.75.
  return !oncePerPass || std::floor(m_Current.time - exitTime) > std::floor(m_Before - exitTime);
}

void LayerPlayer::CollectCues(std::span<const double> parameters, std::vector<Ref<ClipCue>>& cues) const {
  const AnimationClip* clip = m_Current.state->clip.Get();
  if (!clip || clip->Cues().empty()) return;

  // A loop that is left at its exit time does not begin another pass.
  double end = m_Current.time;
  const Transition* leaving = Loops() ? FindTransition(parameters) : nullptr;
  // With exitTime 0.75 and a step from 1.7 to 2.1, end becomes ceil(1.75) = 2, which shuts out a
  // cue at the start of the next pass.
  if (leaving && leaving->exitTime > 0)
    end = std::min(end, std::ceil(leaving->exitTime + std::floor(end - leaving->exitTime)));

  const double lastPass = Loops() ? std::floor(end) : 0;
  // A step from 1.9 to 3.2 gives 2, so the loop goes through passes 1, 2 and 3 in order of time.
  const int earlierPasses = ToInt32(Clamp(lastPass - std::floor(m_Before), 0, kMostPassesWithEvents));
  for (int back = earlierPasses; back >= 0; --back) {
    for (const Ref<ClipCue>& cue : clip->Cues()) {
      const double within = cue->GetEvent().time / PassSeconds(*m_Current.state);
      const double at = lastPass - back + within;
      // An event at the very end belongs to the step that arrives there, any other to the step that moves on from it.
      if (within < 1 ? m_Before <= at && at < end : m_Before < at && at <= end) cues.push_back(cue);
    }
  }
}

void LayerPlayer::MoveTo(Position position, float fade) {
  if (fade > 0) {
    // The old shares make room for the state that now starts to fade out, so that all still sum to
    // about 1. Interrupted at 0.4, a share of 1 becomes 0.6 beside the new entry's 0.4.
    for (Fading& fading : m_Fading) fading.share *= 1 - m_FadedIn;
    m_Fading.push_back({m_Current, m_FadedIn});
    std::erase_if(m_Fading, [](const Fading& fading) { return fading.share < kNegligibleShare; });
  } else {
    m_Fading.clear();
  }
  m_FadeSeconds = fade;
  m_FadedIn = m_Fading.empty() ? 1 : 0;
  m_Current = position;
  m_Before = position.time;
}

void LayerPlayer::AddTo(ClipBlender& blender, const SceneObject& root) const {
  const auto add = [&](const Position& position, float share) {
    AnimationClip* clip = position.state->clip.Get();
    if (clip) blender.Add(root, *clip, clip->PlaceAfter(position.time * clip->Length()), weight * share);
  };
  // This comes before the adds, so that the clips are laid over the layers below.
  blender.NextLayer();
  for (const Fading& fading : m_Fading) add(fading.position, fading.share * (1 - m_FadedIn));
  add(m_Current, m_FadedIn);
}

}  // namespace display
