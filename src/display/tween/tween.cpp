#include "display/tween/tween.h"

#include "engine/frame/frame.h"
#include "engine/scene/transform.h"

namespace display {
namespace {

/// In the order they were made. Ended ones leave after the pass that saw them end.
std::vector<Ref<Tween>> s_Tweens;

/// Frame times are rounded; without the slack, a tween of exactly n frames would often take n + 1.
constexpr float kEndSlack = 1e-5f;

/// Slows to a stop: the first half of the time covers three quarters of the way.
float DefaultEase(float t) { return 1 - (1 - t) * (1 - t); }

/// A tween of one of the transform's values, with the transform as its target.
template <class T>
Ref<Tween> TransformTween(Ptr<Transform> transform, Callback<T()> getter, Callback<void(T)> setter, T end,
                          float seconds) {
  Ref<Tween> tween = Tweens::To<T>(std::move(getter), std::move(setter), end, seconds);
  tween->SetTarget(transform);
  return tween;
}

}  // namespace

Tween::Tween(float duration) : m_Duration(duration) {
  if (!(duration >= 0 && duration < 1e7f)) throw Error(Format("{0} is not a usable tween duration", duration));
}

Tween::~Tween() = default;

Tween& Tween::SetEase(Curve curve) {
  m_Ease = std::move(curve);
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  if (!(seconds >= 0 && seconds < 1e7f)) throw Error(Format("{0} is not a usable tween delay", seconds));
  // Only a tween that has not begun waits for a delay that is set now.
  if (!m_Begun && m_Elapsed == 0) m_DelayLeft = seconds;
  m_Delay = seconds;
  return *this;
}

Tween& Tween::SetTargetUntyped(WeakBase target) {
  m_Target = std::move(target);
  return *this;
}

Tween& Tween::OnStep(Action action) {
  if (IsActive()) m_Step = std::move(action);
  return *this;
}

Tween& Tween::OnComplete(Action action) {
  if (IsActive()) m_Completions.push_back(std::move(action));
  return *this;
}

Tween& Tween::OnKill(Action action) {
  if (IsActive()) m_Kill = std::move(action);
  return *this;
}

void Tween::Kill(bool complete) {
  if (!IsActive()) return;
  if (complete && m_State == State::Running) return Complete(true);
  End(true);
}

void Tween::Complete(bool withActions) {
  if (m_State != State::Running) return;
  Ref<Tween> self(this);  // an action may drop the last other reference
  if (!m_Begun) {
    m_Begun = true;
    Begin();
  }
  m_DelayLeft = 0;
  m_Elapsed = m_Duration;
  ApplyAt(m_Elapsed);
  if (withActions && m_Step) {
    const uint32_t run = m_Run;
    Guarded(Action(m_Step));
    if (m_State != State::Running || m_Run != run) return;
  }
  Finish(withActions);
}

void Tween::Restart() {
  if (!IsActive()) return;
  ++m_Run;
  m_State = State::Running;
  m_Complete = false;
  m_Elapsed = 0;
  m_DelayLeft = m_Delay;
  if (m_Begun) ApplyAt(0);
}

bool Tween::Advance(float seconds) {
  if (m_State != State::Running) return IsActive();
  if (m_Target.IsSet() && !m_Target) {
    End(false);
    return false;
  }
  if (m_DelayLeft > 0) {
    m_DelayLeft -= seconds;
    if (m_DelayLeft > kEndSlack) return true;
    seconds = std::max(-m_DelayLeft, 0.f);
    m_DelayLeft = 0;
  }
  const uint32_t run = m_Run;
  if (!m_Begun) {
    m_Begun = true;
    Begin();
  }
  m_Elapsed = m_Elapsed + seconds >= m_Duration - kEndSlack ? m_Duration : m_Elapsed + seconds;
  ApplyAt(m_Elapsed);
  if (m_Step) {
    Guarded(Action(m_Step));
    if (m_State != State::Running || m_Run != run) return IsActive();
  }
  if (m_Elapsed >= m_Duration) Finish(true);
  return IsActive();
}

void Tween::ApplyAt(float elapsed) {
  const float t = m_Duration > 0 ? Clamp01(elapsed / m_Duration) : 1;
  Apply(m_Ease.IsEmpty() ? DefaultEase(t) : m_Ease.Evaluate(t));
}

void Tween::Finish(bool withActions) {
  m_State = State::Completing;
  m_Complete = true;
  const uint32_t run = m_Run;
  if (withActions) {
    // By index and by copy: an action may add others, or kill or restart this tween.
    for (size_t i = 0; i < m_Completions.size(); ++i) {
      Guarded(Action(m_Completions[i]));
      if (m_State != State::Completing || m_Run != run) return;
    }
  }
  End(withActions);
}

void Tween::End(bool withActions) {
  m_State = State::Ended;
  m_Step = nullptr;
  m_Completions.clear();
  // Dropping the actions ends any cycle through a closure that holds this tween.
  const Action kill = std::exchange(m_Kill, nullptr);
  if (withActions) Guarded(kill);
}

Ref<Tween> Tweens::Start(Ref<Tween> tween) {
  s_Tweens.push_back(tween);
  return tween;
}

Ref<Tween> Tweens::MoveLocal(Ptr<Transform> transform, Vec3 end, float seconds) {
  return TransformTween<Vec3>(transform, {transform, &Transform::LocalPosition},
                              {transform, &Transform::SetLocalPosition}, end, seconds);
}

Ref<Tween> Tweens::Move(Ptr<Transform> transform, Vec3 end, float seconds) {
  return TransformTween<Vec3>(transform, {transform, &Transform::Position}, {transform, &Transform::SetPosition}, end,
                              seconds);
}

Ref<Tween> Tweens::ScaleLocal(Ptr<Transform> transform, Vec3 end, float seconds) {
  return TransformTween<Vec3>(transform, {transform, &Transform::LocalScale}, {transform, &Transform::SetLocalScale},
                              end, seconds);
}

Ref<Tween> Tweens::ScaleLocalX(Ptr<Transform> transform, float end, float seconds) {
  Transform* raw = transform.Get();
  return TransformTween<float>(
      transform, {transform, [raw] { return raw->LocalScale().x; }},
      {transform, [raw](float x) { raw->SetLocalScale({x, raw->LocalScale().y, raw->LocalScale().z}); }}, end, seconds);
}

int Tweens::CompleteAllUntyped(const RefCounted* target, bool withActions) {
  if (!target) return 0;
  // Over a copy: completions may start tweens, which are not completed here.
  const std::vector<Ref<Tween>> tweens = s_Tweens;
  int count = 0;
  for (const Ref<Tween>& tween : tweens) {
    if (tween->m_State != Tween::State::Running || !tween->IsOn(target)) continue;
    tween->Complete(withActions);
    ++count;
  }
  return count;
}

int Tweens::ActiveCount() {
  return static_cast<int>(std::ranges::count_if(s_Tweens, [](const Ref<Tween>& tween) { return tween->IsActive(); }));
}

void Tweens::Clear() {
  for (const std::vector<Ref<Tween>> tweens = std::exchange(s_Tweens, {}); const Ref<Tween>& tween : tweens) {
    if (tween->IsActive()) tween->End(false);
  }
}

void Tweens::StepAll() {
  const float seconds = Frame::Delta();
  // By index, since actions may start tweens. Those take their first step in the next frame.
  for (size_t i = 0, count = s_Tweens.size(); i < count && i < s_Tweens.size(); ++i) {
    const Ref<Tween> tween = s_Tweens[i];  // an action may clear the list
    Guarded([&] { tween->Advance(seconds); });
  }
  std::erase_if(s_Tweens, [](const Ref<Tween>& tween) { return !tween->IsActive(); });
}

ON_LOAD(TweenPhase) { Frame::On(Phase::Tweens, &Tweens::StepAll); }

}  // namespace display
