#pragma once

#include "forms/common.h"
#include "forms/touch/triggers.h"

namespace forms {

/// Binds callbacks to the pointer events of a scene object, adding the trigger that it takes:
///
///     TouchUtil::OnClick(this, {this, &Self::OnClick});
///     bool OnClick(Ptr<SceneObject> object, PointerEvent& event, const Any& userData);  // or without parameters
///
/// A callback that returns true lets the event pass on. Binding one that is bound already changes nothing. The settings
/// belong to the trigger, so the last binding decides them for all. Main thread.
///
/// A null target is a mistake of the caller, and is treated so by every function: it logs an error that names the
/// function, and changes nothing; GetTrigger and OnUpdateLongPress then give null.
class TouchUtil {
 public:
  /// The object, or any of its components.
  using Target = Ptr<SceneItem>;
  using PointerEventCallback = TouchEvent<PointerEvent>::Handler;
  using AxisEventCallback = TouchEvent<MoveEvent>::Handler;
  using BaseEventCallback = TouchEvent<InputEvent>::Handler;
  using EventCallback = TouchEvent<const Any>::Handler;

  /// See BaseButton::moveDelta.
  static void OnClick(Target object, PointerEventCallback callback, Any userData = {}, float moveDelta = 0,
                      bool multiTouch = true);
  /// After `pressTime` seconds; 0 means 1.
  static void OnLongPress(Target object, EventCallback callback, Any userData = {}, bool multiTouch = true,
                          float pressTime = 0);
  /// From then on, every `pressUpdateTime` seconds; 0 means 0.02.
  static Ptr<BaseButton> OnUpdateLongPress(Target object, EventCallback callback, Any userData = {},
                                           float pressUpdateTime = 0, bool multiTouch = true);
  static void OnDown(Target object, PointerEventCallback callback, Any userData = {}, bool multiTouch = true) {
    Bind("OnDown", object, &BaseButton::Down, callback, userData, multiTouch);
  }
  static void OnUp(Target object, PointerEventCallback callback, Any userData = {}, bool multiTouch = true) {
    Bind("OnUp", object, &BaseButton::Up, callback, userData, multiTouch);
  }
  static void OnInitializePotentialDrag(Target object, PointerEventCallback callback, Any userData = {},
                                        bool multiTouch = true) {
    Bind("OnInitializePotentialDrag", object, &BaseDrag::InitializePotentialDrag, callback, userData, multiTouch);
  }
  static void OnBeginDrag(Target object, PointerEventCallback callback, Any userData = {}, bool multiTouch = true) {
    Bind("OnBeginDrag", object, &BaseDrag::BeginDrag, callback, userData, multiTouch);
  }
  static void OnDrag(Target object, PointerEventCallback callback, Any userData = {}, bool multiTouch = true) {
    Bind("OnDrag", object, &BaseDrag::Drag, callback, userData, multiTouch);
  }
  static void OnDrop(Target object, PointerEventCallback callback, Any userData = {}, bool multiTouch = true) {
    Bind("OnDrop", object, &BaseDrag::Drop, callback, userData, multiTouch);
  }
  static void OnEndDrag(Target object, PointerEventCallback callback, Any userData = {}, bool multiTouch = true) {
    Bind("OnEndDrag", object, &BaseDrag::EndDrag, callback, userData, multiTouch);
  }
  static void OnEnter(Target object, PointerEventCallback callback, Any userData = {}) {
    Bind("OnEnter", object, &BaseMove::Enter, callback, userData);
  }
  static void OnExit(Target object, PointerEventCallback callback, Any userData = {}) {
    Bind("OnExit", object, &BaseMove::Exit, callback, userData);
  }
  static void OnMove(Target object, AxisEventCallback callback, Any userData = {}) {
    Bind("OnMove", object, &BaseMove::Move, callback, userData);
  }
  static void OnSelect(Target object, BaseEventCallback callback, Any userData = {}) {
    Bind("OnSelect", object, &BaseSelect::Select, callback, userData);
  }
  static void OnUpdateSelected(Target object, BaseEventCallback callback, Any userData = {}) {
    Bind("OnUpdateSelected", object, &BaseSelect::UpdateSelect, callback, userData);
  }
  static void OnDeselect(Target object, BaseEventCallback callback, Any userData = {}) {
    Bind("OnDeselect", object, &BaseSelect::Deselect, callback, userData);
  }

  static void OffClick(Target object, const PointerEventCallback& callback) {
    Unbind(object, &BaseButton::Click, callback);
  }
  static void OffDown(Target object, const PointerEventCallback& callback) {
    Unbind(object, &BaseButton::Down, callback);
  }
  static void OffUp(Target object, const PointerEventCallback& callback) { Unbind(object, &BaseButton::Up, callback); }
  static void OffLongPress(Target object, const EventCallback& callback) {
    Unbind(object, &BaseButton::LongPress, callback);
  }
  static void OffUpdateLongPress(Target object, const EventCallback& callback) {
    Unbind(object, &BaseButton::LongPressUpdate, callback);
  }
  static void OffInitializePotentialDrag(Target object, const PointerEventCallback& callback) {
    Unbind(object, &BaseDrag::InitializePotentialDrag, callback);
  }
  static void OffBeginDrag(Target object, const PointerEventCallback& callback) {
    Unbind(object, &BaseDrag::BeginDrag, callback);
  }
  static void OffDrag(Target object, const PointerEventCallback& callback) {
    Unbind(object, &BaseDrag::Drag, callback);
  }
  static void OffDrop(Target object, const PointerEventCallback& callback) {
    Unbind(object, &BaseDrag::Drop, callback);
  }
  static void OffEndDrag(Target object, const PointerEventCallback& callback) {
    Unbind(object, &BaseDrag::EndDrag, callback);
  }
  static void OffEnter(Target object, const PointerEventCallback& callback) {
    Unbind(object, &BaseMove::Enter, callback);
  }
  static void OffExit(Target object, const PointerEventCallback& callback) {
    Unbind(object, &BaseMove::Exit, callback);
  }
  static void OffMove(Target object, const AxisEventCallback& callback) { Unbind(object, &BaseMove::Move, callback); }
  static void OffSelect(Target object, const BaseEventCallback& callback) {
    Unbind(object, &BaseSelect::Select, callback);
  }
  static void OffUpdateSelected(Target object, const BaseEventCallback& callback) {
    Unbind(object, &BaseSelect::UpdateSelect, callback);
  }
  static void OffDeselect(Target object, const BaseEventCallback& callback) {
    Unbind(object, &BaseSelect::Deselect, callback);
  }

  template <class T>
  static Ptr<T> GetTrigger(Target object) {
    return IsGiven("GetTrigger", object) ? object->Owner()->FindOrAddComponent<T>() : nullptr;
  }
  static void SetAllEventDisable(Target object, bool isDisable);
  /// The same, and makes the object's Button, if it has one, look and act the part.
  static void SetButtonDisableAndInteractable(Target object, bool isDisable);
  /// Switches all pointer events off, or on again. The calls are not counted.
  static void DisableEventSystem(bool isDisable);
  /// 1, 2, 3...
  static uint32_t NextTriggerId();

  // Of the first touch, in this frame. Without one: (0, 0) and false.
  static Vec2 TouchPos();
  static bool IsTouchBegan();
  static bool IsTouchPressed();
  /// False for one that is cancelled.
  static bool IsTouchEnded();
  static bool IsTouchBeganOnUI();
  static bool IsTouchBeganIntoScene() { return IsTouchBegan() && !IsTouchBeganOnUI(); }

 private:
  /// Logs the error for a null target.
  static bool IsGiven(std::string_view operation, Target object);

  /// Returns the trigger if the binding is new.
  template <class Trigger, class Callbacks>
  static Ptr<Trigger> Bind(std::string_view operation, Target object, Callbacks Trigger::* event,
                           const Callbacks::Handler& callback, const Any& userData, bool multiTouch = false) {
    if (!IsGiven(operation, object)) return nullptr;
    Trigger& trigger = *GetTrigger<Trigger>(object);
    if (!(trigger.*event).Bind(callback, userData)) return nullptr;
    if constexpr (std::derived_from<Trigger, PassTrigger>) trigger.passParam.dealMultiTouch = multiTouch;
    return &trigger;
  }

  /// Looks the trigger up rather than adding one: an empty trigger would take the pointer's events from the objects
  /// above it.
  template <class Trigger, class Callbacks>
  static void Unbind(Target object, Callbacks Trigger::* event, const Callbacks::Handler& callback) {
    if (!IsGiven("Unbind", object)) return;
    if (const Ptr<Trigger> trigger = object->FindComponent<Trigger>()) ((*trigger).*event).Unbind(callback);
  }
};

}  // namespace forms
