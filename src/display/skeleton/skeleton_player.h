#pragma once

#include "display/animation/stepped.h"
#include "display/common.h"
#include "display/skeleton/skeleton.h"

namespace display {

class Animator;

/// What WorldSkeleton and UISkeleton share: a skeleton, and the one animation that plays on it. It moves on once a
/// frame while the component runs, after the animators. A handler of any of its events may start an animation.
class SkeletonPlayer : private Stepped {
 public:
  /// Each time the animation reaches its end; for a loop, once a pass.
  Event<> OnComplete;
  /// With the name of each of the animation's events, as its time comes.
  Event<const std::string&> OnFrameEvent;
  /// With the former name and the new one.
  Event<std::string, std::string> OnAnimationChanged;
  /// There is a new Skeleton.
  Event<> OnRebuilt;
  /// The animation has set the bones, which are not yet solved: the time to overrule it.
  Event<> OnPosed;
  /// The mesh and the materials are those of the new pose.
  Event<> OnMeshUpdated;

  const Ref<SkeletonData>& Data() const { return m_Data; }
  void SetData(Ref<SkeletonData> data);
  /// Made when the component is created; none without data.
  const Ref<Skeleton>& GetSkeleton() const { return m_Skeleton; }
  /// Starts afresh with a new skeleton, in the initial skin and at the beginning of the animation.
  void Rebuild();

  /// What the next new skeleton wears; empty for the default skin alone.
  const std::string& InitialSkin() const { return m_InitialSkin; }
  void SetInitialSkin(std::string name) { m_InitialSkin = std::move(name); }

  /// Empty for none.
  const std::string& AnimationName() const { return m_Animation; }
  /// The flag that animations are started with. Setting it leaves the one that is playing as it is.
  bool Loop() const { return m_Loop; }
  void SetLoop(bool loop) { m_Loop = loop; }
  /// Starts the animation, even if it is playing, at a fraction of its duration, and shows that at once. Without a
  /// skeleton it is kept for when there is one. An empty name stops; one that the data lacks is logged and ignored.
  void Play(std::string name, bool loop, float fraction = 0);

  /// Null when none is playing. One that has ended still counts, and holds its last pose.
  const SkeletonClip* CurrentAnimation() const { return m_Clip; }
  /// Seconds since the animation's beginning. It grows on beyond the duration.
  double TrackTime() const { return m_Time; }

  /// Shows the skeleton as it is now, without waiting for the frame.
  void Refresh();

 protected:
  explicit SkeletonPlayer(Component& host) : m_Host(host) {}
  ~SkeletonPlayer() = default;

  template <class Self>
  static void DescribePlayer(Description type) {
    type.Field(FIELD_AS(m_Data, "data"))
        .Field(FIELD_AS(m_InitialSkin, "skin"))
        .Field(FIELD_AS(m_Animation, "animation"))
        .Field(FIELD_AS(m_Loop, "loop"))
        .Field(FIELD_AS(m_Animator, "follows"));
  }

  // For the component's hooks.
  void StartStepping() { JoinPhase(Phase::Skeletons, m_Host); }
  void CheckPlayerFields();

  /// The skeleton has new pieces, or is gone.
  virtual void OnSolved() = 0;

 private:
  bool StaysInPhase() override { return m_Host.IsRunning(); }
  void StepFrame() override;

  bool FollowAnimator();
  void RaiseDueEvents();
  void Start(float fraction);
  void AnnounceAnimation();

  Component& m_Host;
  Ref<SkeletonData> m_Data;
  std::string m_InitialSkin;
  std::string m_Animation;
  bool m_Loop = true;
  /// Its current clip on layer 0 picks the animation of the same name, and its state gives the time.
  Weak<Animator> m_Animator;

  Ref<Skeleton> m_Skeleton;
  const SkeletonClip* m_Clip = nullptr;
  bool m_ClipLoops = false;
  double m_Time = 0;
  /// The passes that OnComplete has been raised for, and the first event of the next one that has not been raised.
  double m_Passes = 0;
  size_t m_NextEvent = 0;
  uint32_t m_Starts = 0;
  /// The last name that OnAnimationChanged gave.
  std::string m_Announced;
  bool m_Refreshing = false;
};

}  // namespace display
