#pragma once

#include "display/animation/animator_controller.h"
#include "display/animation/clip_blender.h"
#include "display/common.h"

namespace display {

/// Where one layer of an animator stands. It calls nobody: the animator does that, between its moves.
class LayerPlayer {
 public:
  using Node = AnimatorController::Node;
  using Transition = AnimatorController::Transition;

  /// A state, and a normalised time in it.
  struct Position {
    AnimatorState Snapshot() const;
    void Advance(double seconds);

    const Node* state = nullptr;
    double time = 0;
  };

  explicit LayerPlayer(const AnimatorController::Layer& layer);

  const Position& Current() const { return m_Current; }
  /// The current clip, then those that are fading out.
  std::vector<Ptr<AnimationClip>> Clips() const;

  void Advance(double seconds);
  /// The first that may be taken as things stand after the last Advance or MoveTo, or null.
  const Transition* FindTransition(std::span<const double> parameters) const;
  /// The events that the last Advance went by, in order.
  void CollectCues(std::span<const double> parameters, std::vector<Ref<ClipCue>>& cues) const;
  void MoveTo(Position position, float fade);
  void AddTo(ClipBlender& blender, const SceneObject& root) const;

  float weight;
  /// Where Play wants it at the next update.
  std::optional<Position> request;
  /// Whether its behaviours have been told of the current state.
  bool entered = false;

 private:
  struct Fading {
    Position position;
    /// Of the weight that the current state does not have yet.
    float share;
  };

  const Transition* FindTransition(const Node& from, std::span<const double> parameters) const;
  bool HasReached(float exitTime) const;
  bool Loops() const { return m_Current.state->clip && m_Current.state->clip->Loops(); }

  Position m_Current;
  /// The current state's time before the last Advance.
  double m_Before = 0;
  std::vector<Fading> m_Fading;
  float m_FadeSeconds = 0;
  /// The current state's weight.
  float m_FadedIn = 1;
};

}  // namespace display
