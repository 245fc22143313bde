/*
 * Binds click and long-press callbacks to the button triggers of objects, switches those triggers
 * or the whole event system off and on, and answers questions about the first touch. The binding
 * calls go through Bind and then set the timing or distance on the button it returns, if there is
 * one. Touch queries read the current input and keep no state.
 */
#include "forms/touch/touch_util.h"

#include "base/system/fresh_start.h"
#include "display/events/event_system.h"
#include "display/input/input.h"
#include "display/ui/widgets/button.h"

namespace forms {
namespace {

constexpr float kDefaultLongPressUpdateTime = 0.02f;

uint32_t s_TriggerIdBase = 0;
bool s_IsEventSystemDisable = false;
Weak<EventSystem> s_DisabledEventSystem;

/// A game that starts afresh listens to the pointer again.
ON_FRESH_START(TouchUtil) {
  // Before the reference is cleared, because enabling works through it.
  TouchUtil::DisableEventSystem(false);
  s_DisabledEventSystem = nullptr;
}

// False without a touch. Further fingers are ignored.
bool FirstTouchIs(TouchPhase phase) { return !Input::Touches().empty() && Input::Touches().front().phase == phase; }

}  // namespace

void TouchUtil::OnClick(Target object, PointerEventCallback callback, Any userData, float moveDelta, bool multiTouch) {
  const Ptr<BaseButton> button = Bind("OnClick", object, &BaseButton::Click, callback, userData, multiTouch);
  if (button) button->moveDelta = moveDelta;
}

void TouchUtil::OnLongPress(Target object, EventCallback callback, Any userData, bool multiTouch, float pressTime) {
  const Ptr<BaseButton> button = Bind("OnLongPress", object, &BaseButton::LongPress, callback, userData, multiTouch);
  // Zero or a negative time selects the default.
  if (button) button->longPressTime = pressTime > 0 ? pressTime : BaseButton::kDefaultLongPressTime;
}

Ptr<BaseButton> TouchUtil::OnUpdateLongPress(Target object, EventCallback callback, Any userData, float pressUpdateTime,
                                             bool multiTouch) {
  const Ptr<BaseButton> button =
      Bind("OnUpdateLongPress", object, &BaseButton::LongPressUpdate, callback, userData, multiTouch);
  if (button) button->longPressUpdateTime = pressUpdateTime > 0 ? pressUpdateTime : kDefaultLongPressUpdateTime;
  // Looked up again and not taken from `button`, so a given object yields its trigger even when
  // Bind returned none.
  return object ? GetTrigger<BaseButton>(object) : nullptr;
}

bool TouchUtil::IsGiven(std::string_view operation, Target object) {
  if (!object) Log::Error("TouchUtil.{0}: the object is null", operation);
  return static_cast<bool>(object);
}

void TouchUtil::SetAllEventDisable(Target object, bool isDisable) {
  if (!IsGiven("SetAllEventDisable", object)) return;
  for (Ptr<BaseTrigger> trigger : object->FindComponents<BaseTrigger>()) trigger->SetDisable(isDisable);
}

void TouchUtil::SetButtonDisableAndInteractable(Target object, bool isDisable) {
  if (!IsGiven("SetButtonDisableAndInteractable", object)) return;
  SetAllEventDisable(object, isDisable);
  // Disabling the triggers does not set the Button's own interactable state, so that is done here.
  if (const Ptr<Button> button = object->FindComponent<Button>()) button->SetInteractable(!isDisable);
}

void TouchUtil::DisableEventSystem(bool isDisable) {
  // Repeating the current state does nothing, so calls do not nest: one enabling undoes several
  // disablings. It also keeps a second disabling from replacing the remembered system.
  if (std::exchange(s_IsEventSystemDisable, isDisable) == isDisable) return;
  // Remembered because enabling must reach the system that was switched off, whichever is current
  // by then.
  if (isDisable) s_DisabledEventSystem = EventSystem::Current();
  if (!s_DisabledEventSystem) return;
  s_DisabledEventSystem->SetEnabled(!isDisable);
  if (!isDisable) s_DisabledEventSystem->MakeCurrent();
}

// Incremented before it is returned, so the first id is 1.
uint32_t TouchUtil::NextTriggerId() { return ++s_TriggerIdBase; }

// Without a touch this is the origin, which a real touch could also report.
Vec2 TouchUtil::TouchPos() { return Input::Touches().empty() ? Vec2() : Input::Touches().front().position; }

bool TouchUtil::IsTouchBegan() { return FirstTouchIs(TouchPhase::Began); }

// False in the frame in which the touch begins, as that has a phase of its own.
bool TouchUtil::IsTouchPressed() { return FirstTouchIs(TouchPhase::Stationary) || FirstTouchIs(TouchPhase::Moved); }

bool TouchUtil::IsTouchEnded() { return FirstTouchIs(TouchPhase::Ended); }

bool TouchUtil::IsTouchBeganOnUI() {
  const Ptr<EventSystem> events = EventSystem::Current();
  // IsTouchBegan comes first because it ensures that there is a front touch to read.
  return IsTouchBegan() && events && events->IsPointerOverUI(Input::Touches().front().fingerId);
}

}  // namespace forms
