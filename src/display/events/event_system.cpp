/*
 * Once a frame, ProcessFrame picks the current system from a static list of running ones, whose
 * front is current. That system feeds touches, or a mouse that is not among them, to one
 * PointerTracker per pointer, which sends the pointer events; then it handles the wheel and the
 * keystrokes. Pointers go first, so a press can change the selection before the arrow keys are
 * sent to it. Receivers run inside these steps and may switch the system off or select something
 * else, so the steps test IsRunning and read Selected() afresh.
 */
#include "display/events/event_system.h"

#include "display/input/input.h"
#include "engine/frame/frame.h"

namespace display {
namespace {

/// The running ones; the current one is first.
std::vector<Weak<EventSystem>> s_Systems;
// ProcessFrame compares it with the current one to notice a change. Being weak, it does not keep a
// removed system alive.
Weak<EventSystem> s_LastProcessed;

struct ArrowKey {
  Key key;
  MoveDirection direction;
  Vec2 vector;
};

constexpr ArrowKey kArrowKeys[] = {{Key::Left, MoveDirection::Left, {-1, 0}},
                                   {Key::Up, MoveDirection::Up, {0, 1}},
                                   {Key::Right, MoveDirection::Right, {1, 0}},
                                   {Key::Down, MoveDirection::Down, {0, -1}}};

// A mouse that comes as a touch shares kMouse with the hovering mouse, so hover, press and wheel
// all update one record.
int PointerIdOf(const Touch& touch) { return touch.isMouse ? PointerEvent::kMouse : touch.fingerId; }

std::optional<Vec2> PositionOfPointer(int pointerId) {
  if (pointerId == PointerEvent::kMouse) return Input::MousePosition();
  const auto touch = std::ranges::find(Input::Touches(), pointerId, &Touch::fingerId);
  return touch == Input::Touches().end() ? std::nullopt : std::optional(touch->position);
}

}  // namespace

DESCRIBE(EventSystem, "Engine").Field(FIELD(dragThreshold));

ON_LOAD(PointerEvents) { Frame::On(Phase::PointerEvents, &EventSystem::ProcessFrame); }

Ptr<EventSystem> EventSystem::Current() { return s_Systems.empty() ? nullptr : s_Systems.front().Get(); }

// Moves this one to the front and keeps the order of the rest: with A, B, C running,
// C.MakeCurrent() gives C, A, B. The erase count doubles as the test for running.
void EventSystem::MakeCurrent() {
  if (std::erase(s_Systems, Weak<EventSystem>(this)) != 0) s_Systems.insert(s_Systems.begin(), this);
}

void EventSystem::OnEnabled() { s_Systems.emplace_back(this); }

void EventSystem::OnDisabled() { std::erase(s_Systems, Weak<EventSystem>(this)); }

// Casts afresh instead of reading the tracker's last hit, so the answer does not depend on whether
// this frame's pointers have been processed. A finger that is not down gives false.
bool EventSystem::IsPointerOverUI(int pointerId) const {
  const std::optional<Vec2> position = PositionOfPointer(pointerId);
  if (!position) return false;
  const std::vector<RaycastHit> hits = RaycastAll(*position);
  return !hits.empty() && hits.front().isUI;
}

void EventSystem::SetSelected(Ptr<SceneObject> object) {
  if (Same(Selected(), object)) return;
  const Ref<InputEvent> event = Make<InputEvent>();
  // The selection changes before anyone is told, so a receiver of Deselect that asks Selected()
  // already gets the new object. Either object may be null; Deliver then does nothing.
  Deliver(std::exchange(m_Selected, object), EventKind::Deselect, *event);
  if (Same(Selected(), object)) Deliver(object, EventKind::Select, *event);  // unless a receiver chose another
}

void EventSystem::ProcessFrame() {
  // The Refs hold both systems through the frame, whatever the receivers do to them.
  const Ref<EventSystem> current = Current();
  const Ref<EventSystem> last = std::exchange(s_LastProcessed, current);
  if (last && !Same(last, current)) last->CancelPointers();
  if (!current) return;
  current->ProcessPointers();
  current->ProcessKeys();
}

// Makes the tracker on first use. Map nodes do not move, so a reference stays valid while other
// pointers are added.
PointerTracker& EventSystem::TrackerOf(int pointerId) {
  return m_Pointers.try_emplace(pointerId, pointerId).first->second;
}

void EventSystem::ProcessPointers() {
  for (const Touch& touch : Input::Touches()) ProcessTouch(touch);
  // With no touch from the mouse, it only hovers: it is moved, but neither pressed nor dragged.
  if (!std::ranges::any_of(Input::Touches(), &Touch::isMouse)) {
    PointerTracker& mouse = TrackerOf(PointerEvent::kMouse);
    const std::optional<Vec2> position = Input::MousePosition();
    position ? mouse.MoveTo(*position) : mouse.Leave();
  }
  ProcessWheel();
}

void EventSystem::ProcessWheel() {
  if (!IsRunning() || Input::Wheel() == 0 || !Input::MousePosition()) return;
  PointerEvent& record = TrackerOf(PointerEvent::kMouse).Record();
  record.scrollDelta = {0, Input::Wheel()};
  DeliverUpwards(record.hit.object, EventKind::Scroll, record);
  // The record outlives the frame, so the scroll must be cleared or later events would still carry
  // it.
  record.scrollDelta = {};
}

void EventSystem::ProcessTouch(const Touch& touch) {
  if (!IsRunning()) return;  // an earlier finger's receiver has switched it off
  PointerTracker& pointer = TrackerOf(PointerIdOf(touch));
  pointer.MoveTo(touch.position);
  PointerEvent& record = pointer.Record();
  record.pressure = touch.pressure;
  record.radius = touch.radius;
  record.radiusVariance = touch.radiusVariance;
  record.altitudeAngle = touch.altitudeAngle;
  record.azimuthAngle = touch.azimuthAngle;

  if (touch.phase == TouchPhase::Began) {
    // Comes before Press, so that an object which selects itself on PointerDown keeps the
    // selection. Pressing a child of the selected object also keeps it, unless a nearer object
    // receives Select.
    if (!Same(FindReceiver(pointer.Record().hit.object, EventKind::Select), Selected())) SetSelected(nullptr);
    pointer.Press();
  } else if (touch.phase == TouchPhase::Canceled) {
    pointer.Cancel();
  } else {
    // The last movement counts before the release: with a threshold of 10, a finger that first
    // moves 12 pixels in the frame of its lifting still begins a drag, and then drops.
    pointer.Drag(static_cast<float>(dragThreshold));
    if (touch.phase == TouchPhase::Ended) pointer.Release();
  }
  // A lifted finger is over nothing, whereas the mouse goes on hovering.
  if (touch.IsOver() && !touch.isMouse) pointer.Leave();
}

void EventSystem::ProcessKeys() {
  if (!IsRunning() || !Selected()) return;
  const Ref<InputEvent> update = Make<InputEvent>();
  Deliver(Selected(), EventKind::UpdateSelected, *update);
  // A selected object that marks this event as used keeps the arrow keys of the frame to itself.
  if (update->used) return;

  for (const Keystroke& stroke : Input::Keystrokes()) {
    const ArrowKey* arrow = std::ranges::find(kArrowKeys, stroke.key, &ArrowKey::key);
    if (arrow == std::end(kArrowKeys)) continue;
    const Ref<MoveEvent> move = Make<MoveEvent>();
    move->direction = arrow->direction;
    move->vector = arrow->vector;
    // Selected() is read for each stroke, so if the first of two Rights moves the selection, the
    // second goes to the newly selected object.
    Deliver(Selected(), EventKind::Move, *move);
  }
}

void EventSystem::CancelPointers() {
  for (auto& [id, pointer] : m_Pointers) {
    pointer.Cancel();
    pointer.Leave();
  }
}

}  // namespace display
