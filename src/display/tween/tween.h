#pragma once

#include "display/common.h"

namespace engine {
class Transform;
}  // namespace engine

namespace display {

/// Drives one value from a start to an end over seconds of game time. It begins at once, or after its delay, and steps
/// once a frame, after the routines and before the animators, in the order in which tweens were made. The start value
/// is read as it begins.
///
/// When it reaches its end it runs its completion actions, then ends as if killed, unless one of them restarted it.
/// An ended tween is inert for good: every call on it does nothing. A tween whose target is destroyed ends without
/// running any action; one whose target's object is only inactive goes on.
class Tween : public RefCounted {
 public:
  ~Tween() override;

  float Duration() const { return m_Duration; }
  float Delay() const { return m_Delay; }
  /// Seconds since it began, after its delay; at most the duration.
  float Elapsed() const { return m_Elapsed; }
  /// Neither killed nor ended.
  bool IsActive() const { return m_State != State::Ended; }
  /// Active and past its delay.
  bool IsPlaying() const { return IsActive() && m_DelayLeft <= 0; }
  /// Whether it ran to its end, rather than being killed before it.
  bool IsComplete() const { return m_Complete; }
  bool IsOn(const RefCounted* target) const { return m_Target.IsSet() && m_Target.Is(target); }

  /// Maps the share of the duration that has passed (0 to 1) to the share of the way from start to end, which may
  /// leave that range. Without keys, the default ease, which slows towards the end.
  Tween& SetEase(Curve curve);
  /// Seconds before it begins. Counts from the next step, and again at each restart.
  Tween& SetDelay(float seconds);
  /// What it is about: CompleteAll finds it by this, and it ends without its actions when this is destroyed.
  template <class T>
  Tween& SetTarget(const T& target) {
    return SetTargetUntyped(WeakBase(detail::Erase(detail::Address(target))));
  }
  /// After every step, once the value has been set; also at the end.
  Tween& OnStep(Action action);
  /// Adds an action for when it reaches its end. They run in the order they were added.
  Tween& OnComplete(Action action);
  /// For when it ends: killed, or after its completion actions.
  Tween& OnKill(Action action);
  /// The completion actions it still holds; none once it has ended.
  std::span<const Action> CompletionActions() const { return m_Completions; }

  /// Ends it. With `complete`, it first jumps to its end and runs its completion actions.
  void Kill(bool complete = false);
  /// Jumps to the end value at once; with `withActions`, runs the step and completion actions, then the kill action,
  /// as at a natural end. Without them it ends silently.
  void Complete(bool withActions = true);
  /// Back to its start value, and from the top, delay included. Also from inside its own completion actions.
  void Restart();

 protected:
  explicit Tween(float duration);

 private:
  friend class Tweens;
  enum class State { Running, Completing, Ended };

  /// Reads the start value.
  virtual void Begin() = 0;
  /// `progress` is the eased share of the way from start to end.
  virtual void Apply(float progress) = 0;

  Tween& SetTargetUntyped(WeakBase target);
  /// Returns whether it is still active.
  bool Advance(float seconds);
  void ApplyAt(float elapsed);
  void Finish(bool withActions);
  void End(bool withActions);

  float m_Duration;
  float m_Delay = 0;
  float m_DelayLeft = 0;
  float m_Elapsed = 0;
  Curve m_Ease;
  WeakBase m_Target;
  Action m_Step;
  std::vector<Action> m_Completions;
  Action m_Kill;
  State m_State = State::Running;
  /// Grows at each restart, so that a completion can tell that it was restarted.
  uint32_t m_Run = 0;
  bool m_Begun = false;
  bool m_Complete = false;
};

/// A tween of any value that can be mixed linearly: float, Vec2, Vec3, Rgba.
template <class T>
class TweenOf final : public Tween {
 public:
  TweenOf(Callback<T()> getter, Callback<void(T)> setter, T end, float duration)
      : Tween(duration), m_Getter(std::move(getter)), m_Setter(std::move(setter)), m_End(end) {}

 private:
  void Begin() override { m_Start = m_Getter(); }
  void Apply(float progress) override { m_Setter(Extrapolate(m_Start, m_End, progress)); }

  Callback<T()> m_Getter;
  Callback<void(T)> m_Setter;
  T m_Start{};
  T m_End;
};

/// Starts tweens, and reaches the running ones. Main thread only.
class Tweens {
 public:
  /// From what `getter` gives as it begins, to `end`, through `setter`, over `seconds`.
  template <class T>
  static Ref<Tween> To(Callback<T()> getter, Callback<void(T)> setter, T end, float seconds) {
    return Start(Make<TweenOf<T>>(std::move(getter), std::move(setter), end, seconds));
  }

  // On a transform, from where it is as the tween begins. The transform is the target.

  static Ref<Tween> MoveLocal(Ptr<Transform> transform, Vec3 end, float seconds);
  /// In world space.
  static Ref<Tween> Move(Ptr<Transform> transform, Vec3 end, float seconds);
  static Ref<Tween> ScaleLocal(Ptr<Transform> transform, Vec3 end, float seconds);
  /// Only the local scale's x.
  static Ref<Tween> ScaleLocalX(Ptr<Transform> transform, float end, float seconds);

  /// Every active tween on `target` jumps to its end, in the order they were made. Returns how many did.
  template <class T>
  static int CompleteAll(const T& target, bool withActions = true) {
    return CompleteAllUntyped(detail::Erase(detail::Address(target)), withActions);
  }
  /// Active tweens, including those that wait out a delay.
  static int ActiveCount();
  /// Ends every tween without its actions.
  static void Clear();
  /// Driven by Frame.
  static void StepAll();

 private:
  static Ref<Tween> Start(Ref<Tween> tween);
  static int CompleteAllUntyped(const RefCounted* target, bool withActions);
};

}  // namespace display
