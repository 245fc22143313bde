/*
 * Keeps one pointer's record and sends events as the pointer moves. MoveTo refreshes the position
 * and hit that the other steps rely on; Press then chooses the receivers, Drag and Release use
 * them, and EndPress forgets them. The record is shared with receivers, who can steer later steps
 * by changing it.
 */
#include "display/events/pointer_tracker.h"

#include "display/events/raycaster.h"
#include "display/events/receivers.h"

namespace display {

PointerTracker::PointerTracker(int pointerId) { m_Event->pointerId = pointerId; }

void PointerTracker::MoveTo(Vec2 position) {
  PointerEvent& event = Record();
  event.used = false;
  // The first position has nothing to be measured from, so its delta is zero.
  event.delta = std::exchange(m_HasPosition, true) ? position - event.position : Vec2();
  event.position = position;
  const std::vector<RaycastHit> hits = Raycaster::CastAll(position);
  event.hit = hits.empty() ? RaycastHit() : hits.front();
  Hover(event.hit.object);
}

// Entering an object also enters its ancestors. Going from child A to child B of the same parent,
// A gets the exit and B the enter, while the parent hears nothing. A null object yields exits
// alone.
void PointerTracker::Hover(Ptr<SceneObject> object) {
  if (m_Hovered.empty() ? !object : Same(m_Hovered.front(), object)) return;
  std::vector<Weak<SceneObject>> now;
  for (; object; object = object->Parent()) now.emplace_back(object);
  const std::vector<Weak<SceneObject>> before = std::exchange(m_Hovered, now);

  auto tellThoseNotIn = [&](const auto& told, const auto& others, EventKind kind) {
    for (const Weak<SceneObject>& each : told) {
      if (std::ranges::find(others, each) == others.end()) Deliver(each, kind, Record());
    }
  };
  tellThoseNotIn(before, now, EventKind::PointerExit);
  tellThoseNotIn(now, before, EventKind::PointerEnter);
}

void PointerTracker::Press() {
  PointerEvent& event = Record();
  event.isDown = true;
  event.useDragThreshold = true;
  // Drops the jump from where this pointer was last seen, since a tracker may be used again for a
  // later touch.
  event.delta = {};
  event.pressPosition = event.position;
  event.pressHit = event.hit;

  // Receivers may change `event.hit` as they pass the event on.
  const Ptr<SceneObject> object = event.hit.object;
  event.pressReceiver = FindReceiver(object, EventKind::PointerDown);
  event.clickReceiver = FindReceiver(object, EventKind::PointerClick);
  // Something that takes clicks or releases but not PointerDown still becomes the press receiver,
  // so that it is told of the release.
  if (!event.pressReceiver) event.pressReceiver = event.clickReceiver;
  if (!event.pressReceiver) event.pressReceiver = FindReceiver(object, EventKind::PointerUp);
  Deliver(event.pressReceiver, EventKind::PointerDown, event);

  // Looked up after PointerDown, so a drag component enabled by that event is found.
  event.dragReceiver = FindReceiver(object, EventKind::Drag);
  Deliver(event.dragReceiver, EventKind::InitializePotentialDrag, event);
}

void PointerTracker::Drag(float threshold) {
  PointerEvent& event = Record();
  // A pointer that rests sends no Drag, even in the middle of a drag.
  if (!event.dragReceiver || event.delta == Vec2()) return;
  if (!event.isDragging) {
    // With a threshold of 10, a press at (100, 100) starts to drag at (106, 108), exactly 10 away,
    // but not at (105, 105).
    if (event.useDragThreshold && Distance(event.position, event.pressPosition) < threshold) return;
    Deliver(event.dragReceiver, EventKind::BeginDrag, event);
    event.isDragging = true;
    // A button in a list lets go when the list begins to scroll.
    if (event.pressReceiver != event.dragReceiver) {
      // Emptied as it is sent, so Release does not send a second PointerUp.
      Deliver(std::exchange(event.pressReceiver, {}), EventKind::PointerUp, event);
      event.clickReceiver = {};
    }
  }
  Deliver(event.dragReceiver, EventKind::Drag, event);
}

void PointerTracker::Release() {
  PointerEvent& event = Record();
  // Taken before PointerUp, whose receivers may change the hit. The click receiver is read
  // afterwards, so they can still call the click off.
  const Ptr<SceneObject> object = event.hit.object;
  Deliver(event.pressReceiver, EventKind::PointerUp, event);
  if (Same(event.clickReceiver, FindReceiver(object, EventKind::PointerClick))) {
    Deliver(event.clickReceiver, EventKind::PointerClick, event);
    if (event.clickReceiver) ++s_ClicksDelivered;
  }
  if (event.isDragging) DeliverUpwards(object, EventKind::Drop, event);
  // Comes last, so Drop arrives before EndDrag and with the drag receiver still in the record.
  EndPress();
}

void PointerTracker::Cancel() {
  Deliver(Record().pressReceiver, EventKind::PointerUp, Record());
  EndPress();
}

// EndDrag goes out while the record still describes the drag. Without a press there are no
// receivers, so nothing is sent.
void PointerTracker::EndPress() {
  PointerEvent& event = Record();
  if (event.isDragging) Deliver(event.dragReceiver, EventKind::EndDrag, event);
  event.isDown = event.isDragging = false;
  event.pressReceiver = event.clickReceiver = event.dragReceiver = {};
}

}  // namespace display
