/*
 * Moves a content rectangle behind a view. Drags and the wheel place the content at once; the late
 * pass then either measures its velocity, while a pointer holds it, or spends that velocity on
 * gliding and springing back, and finally reports what changed. Overshoot, worked out from
 * ContentBox, is the correction that all of them use to respect the ends.
 */
#include "display/ui/widgets/scroll_rect.h"

#include "engine/frame/frame.h"

namespace display {
namespace {

/// In units a second. Anything slower has stopped.
constexpr float kRestingSpeed = 1;
/// In units. Anything closer has arrived.
constexpr float kRestingDistance = 0.1f;
/// Less than this is a rounding error, not an overshoot.
constexpr float kNegligibleOvershoot = 0.001f;
/// How fast, per second, the velocity follows the pointer's.
constexpr float kVelocityResponse = 10;
// The share of a very small pull that the content follows.
constexpr float kRubberStiffness = 0.55f;

/// How far the content follows when pulled `pull` past its end: less and less, and never a whole view.
float RubberStretch(float pull, float viewSize) {
  // In a view of 100, a pull of 100 gives about 35 and a pull of 1000 about 85. A view of size
  // zero can yield 0 / 0, which becomes 0.
  return FiniteOrZero(std::copysign((1 - 1 / (std::abs(pull) * kRubberStiffness / viewSize + 1)) * viewSize, pull));
}

/// Moves a critically damped spring on, and returns what is left of `displacement`.
float RelaxSpring(float displacement, float& velocity, float period, float seconds) {
  // The exact solution for the time step, not an approximation, so a long frame cannot make it
  // swing out. At rest 10 away, with a period of 0.1, about 4.06 is left after 0.1 s. The floor on
  // the period avoids a division by zero.
  const float frequency = 2 / std::max(period, 0.001f), decay = std::exp(-frequency * seconds);
  const float drift = (velocity + frequency * displacement) * seconds;
  velocity = (velocity - frequency * drift) * decay;
  displacement = (displacement + drift) * decay;
  if (std::abs(displacement) >= kRestingDistance) return displacement;
  // Ends both the displacement and the velocity, so the spring cannot creep on.
  return velocity = 0;
}

}  // namespace

DESCRIBE_ENUM(ScrollMovement, "Engine", Unrestricted, Elastic, Clamped);
DESCRIBE(ScrollRect, "Engine")
    .With(OnePerObject())
    .Field(FIELD(content))
    .Field(FIELD(viewport))
    .Field(FIELD(horizontal))
    .Field(FIELD(vertical))
    .Field(FIELD(movement))
    .Field(FIELD(elasticity))
    .Field(FIELD(inertia))
    .Field(FIELD(decelerationRate))
    .Field(FIELD(scrollSensitivity));

Rect ScrollRect::ContentBox() const {
  // Through the local poses, not the world: it must not waver when the whole view moves.
  Vec2 a = content->LocalRect().Min(), b = content->LocalRect().Max();
  for (Ptr<Transform> level = content; level && !Same(level, ViewRect()); level = level->Parent()) {
    a = level->LocalPosition().XY() + a * level->LocalScale().XY();
    b = level->LocalPosition().XY() + b * level->LocalScale().XY();
  }
  // Sorted again, since a negative scale swaps the corners.
  const Vec2 min = FiniteOrZero(Min(a, b)), max = FiniteOrZero(Max(a, b));
  // Content of 60 in a view of 100 lacks 40. With a pivot of 0 the box grows by 40 at its upper
  // end, with 0.5 by 20 at both. Small content thus has no range to scroll, and rests against the
  // side of its pivot.
  const Vec2 lack = Max(ViewRect()->Size() - (max - min), {});
  return Rect::FromMinMax(min - lack * content->Pivot(), max + lack * (Vec2::One() - content->Pivot()));
}

Vec2 ScrollRect::Overshoot(Vec2 shift) const {
  if (movement == ScrollMovement::Unrestricted) return {};
  const Rect view = ViewRect()->LocalRect(), box = ContentBox();
  // Negative for a gap at the lower end, positive at the upper: with a view from 0 to 100, a box
  // from 10 to 310 gives -10. The box is at least as large as the view, so an axis has a gap at
  // one end at most.
  const Vec2 back = Min(view.Min() - (box.Min() + shift), {}) + Max(view.Max() - (box.Max() + shift), {});
  Vec2 overshoot;
  for (Axis axis : kAxes) {
    const float distance = Along(back, axis);
    if (Scrolls(axis) && std::abs(distance) > kNegligibleOvershoot) overshoot = With(overshoot, axis, distance);
  }
  return overshoot;
}

Vec2 ScrollRect::NormalizedPosition() const {
  if (!content) return {};
  const Rect view = ViewRect()->LocalRect(), box = ContentBox();
  // A box of 300 that starts at -50, in a view of 100 at 0, gives 50 / 200 = 0.25. Without a range
  // it is 0; past an end it leaves 0 to 1.
  auto fraction = [](float passed, float range) { return range > kNegligibleOvershoot ? passed / range : 0; };
  return {fraction(view.x - box.x, box.width - view.width), fraction(view.y - box.y, box.height - view.height)};
}

void ScrollRect::SetNormalizedPosition(Vec2 position) {
  for (Axis axis : kAxes) SetNormalizedPosition(axis, Along(position, axis));
}

void ScrollRect::SetNormalizedPosition(Axis axis, float position) {
  if (!content) return;
  const Rect view = ViewRect()->LocalRect(), box = ContentBox();
  const Vec2 shift = view.Min() - (box.Size() - view.Size()) * FiniteOrZero(position) - box.Min();
  // Or gliding would carry the content away from the position just set. The other axis keeps its
  // velocity.
  m_Velocity = With(m_Velocity, axis, 0);
  content->SetAnchoredPosition(content->AnchoredPosition() + With({}, axis, Along(shift, axis)));
}

void ScrollRect::OnBeginDrag(PointerEvent& event) {
  if (!content || !IsRunning()) return;
  m_Pointer = event.pointerId;
  // From where it went down: a quick drag may be far past the threshold by the time that it begins.
  m_PointerStart = ViewRect()->ScreenToLocal(event.pressPosition);
  m_ContentStart = m_LastPosition = content->AnchoredPosition();
}

void ScrollRect::OnDrag(PointerEvent& event) {
  if (!content || m_Pointer != event.pointerId) return;
  // Reckoned from the start of the drag, not from the last event, so the stretch does not build
  // upon itself.
  const Vec2 pulled = m_ContentStart + ViewRect()->ScreenToLocal(event.position) - m_PointerStart;
  const Vec2 back = Overshoot(pulled - content->AnchoredPosition()), view = ViewRect()->Size();
  const Vec2 stretch{RubberStretch(back.x, view.x), RubberStretch(back.y, view.y)};
  // `pulled + back` is flush with the end. Pulled 100 past it in a view of 100, `back` is -100 and
  // `stretch` about -35, which leaves the content about 35 past the end.
  MoveContent(movement == ScrollMovement::Elastic ? pulled + back - stretch : pulled + back);
}

void ScrollRect::OnEndDrag(PointerEvent& event) {
  if (m_Pointer == event.pointerId) m_Pointer.reset();
}

void ScrollRect::OnScroll(PointerEvent& event) {
  if (!content || !IsRunning() || m_Pointer) return;
  const float turn = event.scrollDelta.y * scrollSensitivity;
  const Vec2 shift = vertical ? Vec2{0, -turn} : Vec2{turn, 0};
  StopMovement();
  // A view that rests past its end, as an elastic one may, is not pushed further.
  const Vec2 position = content->AnchoredPosition() + shift;
  MoveContent(position + Overshoot(shift));
  event.used = true;
}

void ScrollRect::OnDisabled() {
  m_Pointer.reset();
  StopMovement();
}

void ScrollRect::OnLateUpdate() {
  if (!content) return;
  // Skipped when no time has passed, as the velocity is a division by it. Moves made by code are
  // still reported.
  if (const float seconds = Frame::UnscaledDelta(); seconds > 0) m_Pointer ? TrackVelocity(seconds) : Glide(seconds);
  ReportChange();
}

void ScrollRect::MoveContent(Vec2 position) {
  const Vec2 now = content->AnchoredPosition();
  const Vec2 next{horizontal ? position.x : now.x, vertical ? position.y : now.y};
  if (!Identical(next, now)) content->SetAnchoredPosition(next);
}

void ScrollRect::TrackVelocity(float seconds) {
  const Vec2 moved = content->AnchoredPosition() - m_LastPosition;
  m_LastPosition = content->AnchoredPosition();
  // Blended, so that one uneven frame does not decide the glide: a frame of 0.02 s counts for a
  // fifth. A pointer held still lets the velocity die away.
  SetVelocity(inertia ? Lerp(m_Velocity, moved / seconds, seconds * kVelocityResponse) : Vec2());
}

void ScrollRect::Glide(float seconds) {
  const Vec2 back = Overshoot();
  Vec2 shift;
  for (Axis axis : kAxes) {
    const float overshoot = Along(back, axis);
    float speed = Along(m_Velocity, axis);
    if (movement == ScrollMovement::Elastic && overshoot != 0) {
      // The spring works on the displacement from the end, which is the overshoot negated. If 10
      // shrinks to 4.06, the shift is 5.94.
      shift = With(shift, axis, overshoot + RelaxSpring(-overshoot, speed, elasticity, seconds));
    } else {
      // A power of the time, so the frame rate does not matter: at 0.135, two steps of half a
      // second slow 1000 to 367 and then to 135.
      speed *= inertia ? std::pow(Clamp01(decelerationRate), seconds) : 0;
      // Negated so that a NaN stops as well.
      if (!(std::abs(speed) >= kRestingSpeed)) speed = 0;
      shift = With(shift, axis, speed * seconds);
    }
    SetVelocity(With(m_Velocity, axis, speed));
  }
  if (movement == ScrollMovement::Clamped) {
    // Also pulls the content back when a change of size, not speed, has left a gap. Only the
    // blocked axis loses its velocity.
    const Vec2 blocked = Overshoot(shift);
    shift += blocked;
    m_Velocity = {blocked.x == 0 ? m_Velocity.x : 0, blocked.y == 0 ? m_Velocity.y : 0};
  }
  MoveContent(content->AnchoredPosition() + FiniteOrZero(shift));
}

void ScrollRect::ReportChange() {
  const Sight sight{ViewRect()->LocalRect(), ContentBox()};
  // Stored before the event is raised, so a move made by a handler is found in the next pass. The
  // first pass always reports.
  if (std::exchange(m_Reported, sight) != sight) OnValueChanged.Raise(NormalizedPosition());
}

}  // namespace display
