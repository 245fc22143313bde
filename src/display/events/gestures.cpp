/*
 * Each recognizer reads the frame's touches in OnUpdate, keeps a Gesture record through Begin and
 * Follow, and passes it to its listeners through Report. One-finger gestures share a loop that
 * asks IsRecognized until it says yes. The pinch is a small state machine, Idle, Watching,
 * Pinching, which the mouse wheel runs through in a single frame.
 */
#include "display/events/gestures.h"

#include "display/events/raycaster.h"
#include "display/render/screen.h"
#include "engine/frame/frame.h"

namespace display {
namespace {

Ptr<SceneObject> ObjectUnder(Vec2 position) {
  const std::vector<RaycastHit> hits = Raycaster::CastAll(position);
  return hits.empty() ? nullptr : hits.front().object.Get();
}

}  // namespace

DESCRIBE(GestureRecognizer, "Engine");
DESCRIBE(OneFingerRecognizer, "Engine");
DESCRIBE(TapRecognizer, "Engine").Field(FIELD(moveTolerance)).Field(FIELD(maxSeconds));
DESCRIBE(SwipeRecognizer, "Engine").Field(FIELD(minDistance)).Field(FIELD(minSpeed));
DESCRIBE(LongPressRecognizer, "Engine").Field(FIELD(moveTolerance)).Field(FIELD(seconds));
DESCRIBE(PinchRecognizer, "Engine").Field(FIELD(minDistance)).Field(FIELD(pixelsPerNotch));

void GestureRecognizer::Begin(Vec2 position) {
  // Replaces the whole record, so all but the kind starts from defaults; a pinch must set its gap
  // after this.
  m_Gesture = {
      .kind = m_Gesture.kind, .startPosition = position, .position = position, .startSelection = ObjectUnder(position)};
  // Unscaled time keeps the limits in real seconds when the game is slowed or paused.
  m_StartTime = Frame::UnscaledTime();
}

void GestureRecognizer::Follow(Vec2 position) {
  m_Gesture.position = position;
  m_Gesture.seconds = static_cast<float>(Frame::UnscaledTime() - m_StartTime);
}

void GestureRecognizer::Report(GesturePhase phase) {
  m_Gesture.phase = phase;
  m_Gesture.selection = ObjectUnder(m_Gesture.position);
  // Listeners get a copy, because one that disables a pinch makes Finish rewrite m_Gesture during
  // the call.
  OnGesture(Gesture(m_Gesture));
}

void OneFingerRecognizer::OnUpdate() {
  const std::span<const Touch> touches = Input::Touches();
  if (touches.size() != 1 || touches[0].phase == TouchPhase::Canceled) {
    // Once a second finger has spoiled the gesture, lifting it does not resume the watch: only a
    // touch in its Began phase does.
    m_Watching = false;
    return;
  }
  const Touch& touch = touches[0];
  if (touch.phase == TouchPhase::Began) {
    Begin(touch.position);
    m_Watching = true;
    m_Stray = 0;
  }
  if (!m_Watching) return;

  Follow(touch.position);
  m_Stray = std::max(m_Stray, Distance(m_Gesture.startPosition, touch.position));
  if (!IsRecognized(touch.IsOver())) return;
  // Cleared before the report, so each touch is reported at most once.
  m_Watching = false;
  Report(GesturePhase::Ended);
}

bool TapRecognizer::IsRecognized(bool lifted) const {
  // Uses the farthest stray, not the final distance: a finger that wanders 30 pixels and returns
  // is no tap at a tolerance of 20.
  return lifted && Stray() <= moveTolerance && m_Gesture.seconds <= maxSeconds;
}

bool SwipeRecognizer::IsRecognized(bool lifted) const {
  const float distance = Distance(m_Gesture.startPosition, m_Gesture.position);
  // At 200 pixels a second, 100 pixels in 0.4 s pass (80 needed), but in 0.6 s they do not (120
  // needed). Multiplying avoids a division by zero seconds.
  return lifted && distance >= minDistance && distance >= minSpeed * m_Gesture.seconds;
}

// Does not wait for the lift, so it is reported while the finger is still down.
bool LongPressRecognizer::IsRecognized(bool) const { return Stray() <= moveTolerance && m_Gesture.seconds >= seconds; }

void PinchRecognizer::OnUpdate() {
  const std::span<const Touch> touches = Input::Touches();
  if (touches.size() == 2 && std::ranges::none_of(touches, &Touch::IsOver)) {
    return FollowFingers(touches[0].position, touches[1].position);
  }
  Finish();
  if (Input::Wheel() != 0) PinchByWheel();
}

// While Watching, m_Gesture.gap stays at the starting gap. With fingers 200 apart and a
// minDistance of 5, 203 reports nothing; 206 reports Started with gap 200 and delta 0, then
// InProgress with delta 6.
void PinchRecognizer::FollowFingers(Vec2 first, Vec2 second) {
  const Vec2 middle = (first + second) / 2;
  const float gap = Distance(first, second);
  if (m_State == State::Idle) {
    m_State = State::Watching;
    Begin(middle);
    m_Gesture.gap = gap;
  }
  Follow(middle);
  if (m_State == State::Watching && std::abs(gap - m_Gesture.gap) >= minDistance) {
    m_State = State::Pinching;
    ReportGap(GesturePhase::Started, m_Gesture.gap);
  }
  if (m_State == State::Pinching && gap != m_Gesture.gap) ReportGap(GesturePhase::InProgress, gap);
}

void PinchRecognizer::PinchByWheel() {
  // As if two fingers lay a good way apart.
  const float gap = Screen::Height() / 2.f;
  Begin(Input::MousePosition().value_or(Screen::Size() / 2));
  m_Gesture.gap = gap;
  m_State = State::Pinching;
  ReportGap(GesturePhase::Started, gap);
  // A listener to Started may have disabled the component, which has already ended the pinch.
  // Otherwise, on a screen 800 high, two notches of 40 take the gap from 400 to 480.
  if (m_State == State::Pinching) ReportGap(GesturePhase::InProgress, gap + Input::Wheel() * pixelsPerNotch);
  Finish();
}

void PinchRecognizer::ReportGap(GesturePhase phase, float gap) {
  m_Gesture.delta = gap - m_Gesture.gap;
  m_Gesture.gap = gap;
  Report(phase);
}

// Goes Idle before reporting, so a listener that disables the component does not cause a second
// Ended. The gap is unchanged, so Ended has a delta of 0.
void PinchRecognizer::Finish() {
  if (std::exchange(m_State, State::Idle) == State::Pinching) ReportGap(GesturePhase::Ended, m_Gesture.gap);
}

}  // namespace display
