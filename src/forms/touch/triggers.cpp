/*
 * Receives an object's pointer events, raises the callbacks bound to them and, when asked, hands
 * an event to what lies beneath. Clicks, presses and drags go through PassTrigger::Dispatch, which
 * runs the callbacks and then lets PassEvent offer the event to the lower raycast hits. The shared
 * s_BeginDragReceiver links the phases of a passed drag, so that whoever took its beginning also
 * gets its moves and its end. Disabling a trigger stops its callbacks, and the last one of an
 * object to go also switches off whatever catches the pointers.
 */
#include "forms/touch/triggers.h"

#include "display/events/raycaster.h"
#include "display/physics/collider.h"
#include "display/ui/graphic.h"
#include "engine/frame/frame.h"
#include "forms/form/form.h"

namespace forms {
namespace {

/// The object that took the last beginning of a drag that was passed on. The event system goes on telling the trigger
/// of that drag, so the trigger has to keep this one informed.
Weak<SceneObject> s_BeginDragReceiver;

Ptr<Form> FormAround(Ptr<SceneObject> object) { return object->FindInParents<Form>(Inactive::Include); }

// Empties the receiver before delivering, so that a callback that begins or ends another drag does
// not find the old one still recorded.
void EndPassedDrag(PointerEvent& event) {
  DeliverUpwards(std::exchange(s_BeginDragReceiver, {}), EventKind::EndDrag, event);
}

/// Front to back; all of them if the object itself is not hit.
std::vector<RaycastHit> HitsBeneath(Ptr<SceneObject> object, Vec2 position) {
  std::vector<RaycastHit> hits = Raycaster::CastAll(position);
  const auto isOwn = [&](const RaycastHit& hit) { return Same(hit.object, object); };
  // Cuts after the object's last hit, not its first: the hits A, own, own, B leave only B. Without
  // an own hit the search ends at rend(), whose base is begin(), and nothing is cut.
  hits.erase(hits.begin(), std::find_if(hits.rbegin(), hits.rend(), isOwn).base());
  return hits;
}

// A new taker of a beginning replaces the old one, which gets its EndDrag first. A taker that is
// the receiver already stays recorded until an EndDrag reaches it.
void NoteTaker(Ptr<SceneObject> taker, EventKind kind, PointerEvent& event) {
  const bool isReceiver = Same(s_BeginDragReceiver, taker);
  if (kind == EventKind::EndDrag && isReceiver) s_BeginDragReceiver = {};
  if (kind != EventKind::BeginDrag || isReceiver) return;
  EndPassedDrag(event);
  s_BeginDragReceiver = taker;
}

/// Leaves the hit that took the event in `event.hit`. With a form, hits outside it are passed over.
void OfferBeneath(Ptr<SceneObject> object, Ptr<Form> form, EventKind kind, PointerEvent& event) {
  for (const RaycastHit& hit : HitsBeneath(object, event.position)) {
    if (!hit || (form.Get() && !Same(FormAround(hit.object), form))) continue;
    // Receivers find the hit that they are offered in the event; after a refusal the former hit is
    // put back before the next try.
    const RaycastHit received = std::exchange(event.hit, hit);
    if (DeliverUpwards(hit.object, kind, event).Get()) return NoteTaker(hit.object, kind, event);
    event.hit = received;
    // The search goes on past a refusal only if the object that the event came with receives this
    // kind itself.
    if (!Receives(received.object, kind)) return;
  }
}

void PassEvent(Ptr<SceneObject> object, Ptr<Form> form, EventKind kind, PointerEvent& event) {
  OfferBeneath(object, form, kind, event);
  // After a successful offer event.hit names the taker, so a receiver that has just had the event
  // does not get it twice.
  if (!s_BeginDragReceiver || Same(s_BeginDragReceiver, event.hit.object)) return;
  if (kind == EventKind::Drag) DeliverUpwards(s_BeginDragReceiver, kind, event);
  if (kind == EventKind::EndDrag) EndPassedDrag(event);
}

}  // namespace

DESCRIBE_ENUM(BaseTrigger::RaycastCompType, "Orvanta.Touch.Trigger.BaseTrigger", Graphic, Collider2D, Collider3D);
DESCRIBE(BaseTrigger::BaseTriggerParam, "Orvanta.Touch.Trigger.BaseTrigger")
    .Field(FIELD(isDisable))
    .Field(FIELD(raycastComp))
    .Field(FIELD(raycastCompType))
    .Field(FIELD(hasRaycastComp));
DESCRIBE(BaseTrigger, "Orvanta.Touch.Trigger").Field(FIELD(baseParam));

void BaseTrigger::SetDisable(bool isDisable) {
  if (std::exchange(baseParam.isDisable, isDisable) == isDisable) return;
  Toggle(Owner(), isDisable);

  const auto listens = [](Ptr<BaseTrigger> trigger) { return !trigger->IsDisable(); };
  const Ptr<Component> catcher = GetRaycastComp();
  // With a button and a drag trigger on one object, disabling the button leaves the catcher on for
  // the drag; disabling both turns it off. Enabling either turns it on again.
  if (!catcher || (isDisable && std::ranges::any_of(FindComponents<BaseTrigger>(), listens))) return;
  // By what it is: a scene may name the component and leave its kind at the default.
  if (const Ptr<Graphic> graphic = As<Graphic>(catcher)) return graphic->SetRaycastTarget(!isDisable);
  catcher->SetEnabled(!isDisable);
}

// Prefers a graphic to a collider and remembers what it found. A failed search clears
// hasRaycastComp, so later calls give null without searching; a remembered component that has gone
// is searched for anew.
Ptr<Component> BaseTrigger::GetRaycastComp() {
  if (!baseParam.hasRaycastComp) return nullptr;
  if (baseParam.raycastComp) return baseParam.raycastComp;
  if (const Ptr<Graphic> graphic = FindComponent<Graphic>()) {
    baseParam.raycastComp = graphic;
    baseParam.raycastCompType = RaycastCompType::Graphic;
  } else if (const Ptr<Collider> collider = FindComponent<Collider>()) {
    baseParam.raycastComp = collider;
    baseParam.raycastCompType = RaycastCompType::Collider2D;
  }
  baseParam.hasRaycastComp = static_cast<bool>(baseParam.raycastComp);
  return baseParam.raycastComp;
}

DESCRIBE(PassTrigger::PassTriggerParam, "Orvanta.Touch.Trigger.PassTrigger")
    .Field(FIELD(dealMultiTouch))
    .Field(FIELD(isClickPass))
    .Field(FIELD(isDragPass))
    .Field(FIELD(ignoreForm));
DESCRIBE(PassTrigger, "Orvanta.Touch.Trigger").Field(FIELD(passParam));

void PassTrigger::Dispatch(EventKind kind, PointerEvent& event, bool alwaysPass, const std::function<bool()>& run) {
  // An event passed on travels up the parents of a hit and may arrive here again; m_Passing ends
  // that loop.
  if (IsDisable() || m_Passing) return;
  const ScopedValue passing(m_Passing, true);
  const Ptr<SceneObject> object = Owner();
  if (kind == EventKind::EndDrag && Same(s_BeginDragReceiver, object)) s_BeginDragReceiver = {};
  if (!passParam.dealMultiTouch && event.pointerId > 0) return;

  // Before the callbacks, which may destroy the object.
  const Ptr<Form> form = passParam.ignoreForm ? nullptr : FormAround(object);
  // `run` stands first so that the callbacks are called even when alwaysPass is set. What follows
  // uses only locals, as the trigger may be gone.
  if (run() || alwaysPass) PassEvent(object, form, kind, event);
}

DESCRIBE(BaseButton, "Orvanta.Touch.Trigger")
    .Field(FIELD(moveDelta))
    .Field(FIELD(longPressTime))
    .Field(FIELD(longPressUpdateTime));

void BaseButton::OnPointerClick(PointerEvent& event) {
  // With a moveDelta of 10, a press at (0, 0) released at (6, 8) is exactly 10 away and still
  // clicks. A click refused here is not passed on either.
  if (m_IsLongPress || (moveDelta > 0 && Distance(event.pressPosition, event.position) > moveDelta)) return;
  Dispatch(EventKind::PointerClick, event, IsClickPass(), [&] { return Click.Raise(Owner(), event); });
}

void BaseButton::OnPointerUp(PointerEvent& event) {
  // m_IsLongPress stays set until the next press, so that a click arriving after the release can
  // still be refused.
  Dispatch(EventKind::PointerUp, event, IsClickPass(), [&] {
    m_LongPressCor.Stop();
    return Up.Raise(Owner(), event);
  });
}

void BaseButton::OnPointerDown(PointerEvent& event) {
  Dispatch(EventKind::PointerDown, event, IsClickPass(), [&] {
    m_IsLongPress = false;
    m_LongPressCor.Stop();
    if (!LongPress.Empty() || !LongPressUpdate.Empty()) m_LongPressCor = StartRoutine(WatchLongPress(&event));
    return Down.Raise(Owner(), event);
  });
}

// It watches the pointer itself, because a button that was passed a press is not always passed the release.
Routine BaseButton::WatchLongPress(Ref<PointerEvent> event) {
  // Taken before the wait, so the reported seconds include it: with longPressTime 1 the first
  // update says about 1, not 0.
  const double startDownTime = Frame::Time();
  co_await Wait::Seconds(longPressTime);
  if (event->isDown && !LongPress.Empty()) {
    m_IsLongPress = true;
    LongPress.Raise(Owner(), event);
  }
  while (event->isDown && !IsDisable() && !LongPressUpdate.Empty()) {
    m_IsLongPress = true;
    LongPressUpdate.Raise(Owner(), static_cast<float>(Frame::Time() - startDownTime));
    co_await Wait::Seconds(longPressUpdateTime);
  }
}

void BaseButton::SetDisable(bool isDisable) {
  if (isDisable) m_LongPressCor.Stop();  // it will not hear of the release
  PassTrigger::SetDisable(isDisable);
}

void BaseButton::Clear() {
  m_LongPressCor.Stop();
  // Two loops, because the long press events carry another data type and a braced list needs one
  // type.
  for (auto* callbacks : {&Click, &Up, &Down}) callbacks->Clear();
  for (auto* callbacks : {&LongPress, &LongPressUpdate}) callbacks->Clear();
}

DESCRIBE(BaseDrag, "Orvanta.Touch.Trigger");

// The phases of a drag share this path, so IsDragPass decides for a drop as well as for a move.
void BaseDrag::Run(EventKind kind, const TouchEvent<PointerEvent>& callbacks, PointerEvent& event) {
  Dispatch(kind, event, IsDragPass(), [&] { return callbacks.Raise(Owner(), event); });
}

void BaseDrag::Clear() {
  for (auto* callbacks : {&InitializePotentialDrag, &BeginDrag, &Drag, &Drop, &EndDrag}) callbacks->Clear();
}

DESCRIBE(BaseMove, "Orvanta.Touch.Trigger");

void BaseMove::Clear() {
  Move.Clear();
  Enter.Clear();
  Exit.Clear();
}

DESCRIBE(BaseSelect, "Orvanta.Touch.Trigger");

void BaseSelect::Clear() {
  for (auto* callbacks : {&Select, &UpdateSelect, &Deselect}) callbacks->Clear();
}

}  // namespace forms
