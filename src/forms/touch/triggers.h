// The components that receive an object's pointer events for the callbacks that TouchUtil binds.
#pragma once

#include "display/events/receivers.h"
#include "engine/frame/routine.h"
#include "forms/common.h"
#include "forms/touch/touch_event.h"

namespace forms {

class BaseTrigger : public Component {
  REFLECTED(BaseTrigger);

 public:
  /// What catches the pointers for the object. This engine's colliders are all flat, so nothing is a Collider3D.
  enum class RaycastCompType : int32_t { Graphic, Collider2D, Collider3D };
  using ToggleEventHandler = Event<Ptr<SceneObject>, bool>::Handler;

  struct BaseTriggerParam {
    RECORD(BaseTriggerParam);

    bool isDisable = false;
    /// The graphic or collider by which pointers hit the object; looked for when it is first needed.
    Weak<Component> raycastComp;
    RaycastCompType raycastCompType = RaycastCompType::Graphic;
    /// False once that search has failed.
    bool hasRaycastComp = true;
  };

  bool IsDisable() const { return baseParam.isDisable; }
  /// A disabled trigger ignores events. Once all triggers of an object are, pointers go through it.
  virtual void SetDisable(bool isDisable);
  Ptr<Component> GetRaycastComp();
  /// Unbinds every callback.
  virtual void Clear() {}

  /// With the object and the new value of IsDisable.
  Event<Ptr<SceneObject>, bool> Toggle;
  BaseTriggerParam baseParam;

 protected:
  BaseTrigger() = default;

  void OnDestroyed() override { Clear(); }

  template <class Data>
  void RaiseUnlessDisabled(const TouchEvent<Data>& callbacks, Data& event) {
    if (!IsDisable()) callbacks.Raise(Owner(), event);
  }
};

/// A trigger that can hand an event on to the first object beneath it, in the same form, that takes that kind.
class PassTrigger : public BaseTrigger {
  REFLECTED(PassTrigger);

 public:
  struct PassTriggerParam {
    RECORD(PassTriggerParam);

    /// Take every finger, not only the first.
    bool dealMultiTouch = false;
    // Pass these on whatever the callbacks say: click, down and up; the phases of a drag.
    bool isClickPass = false;
    bool isDragPass = false;
    /// Pass events on into other forms too.
    bool ignoreForm = false;
  };

  bool IsClickPass() const { return passParam.isClickPass; }
  void SetIsClickPass(bool pass) { passParam.isClickPass = pass; }
  bool IsDragPass() const { return passParam.isDragPass; }
  void SetIsDragPass(bool pass) { passParam.isDragPass = pass; }

  PassTriggerParam passParam;

 protected:
  PassTrigger() = default;

  /// Unless the trigger ignores the event, calls `run`; then passes the event on if that returns true, or `alwaysPass`.
  void Dispatch(EventKind kind, PointerEvent& event, bool alwaysPass, const std::function<bool()>& run);

 private:
  bool m_Passing = false;
};

// The callbacks that the triggers' events take, with the user data that each was bound with.
using PointerEventHandler = TouchEvent<PointerEvent>::Handler;
/// A long press: the Ref<PointerEvent>, or the seconds since the press as a float.
using EventHandler = TouchEvent<const Any>::Handler;
using AxisEventHandler = TouchEvent<MoveEvent>::Handler;
using BaseEventHandler = TouchEvent<InputEvent>::Handler;

/// Clicks, presses and long presses.
class BaseButton : public PassTrigger, public IPointerClick, public IPointerUp, public IPointerDown {
  REFLECTED(BaseButton);

 public:
  static constexpr float kDefaultLongPressTime = 1;

  void OnPointerClick(PointerEvent& event) override;
  void OnPointerUp(PointerEvent& event) override;
  void OnPointerDown(PointerEvent& event) override;
  void SetDisable(bool isDisable) override;
  void SetEventDisable(bool isDisable) { SetDisable(isDisable); }
  void Clear() override;

  TouchEvent<PointerEvent> Click, Up, Down;
  /// Once, with the Ref<PointerEvent>. No click follows.
  TouchEvent<const Any> LongPress;
  /// From then until the release, with the seconds since the press as a float.
  TouchEvent<const Any> LongPressUpdate;

  /// The pixels between press and release beyond which it is no click; 0 for any number.
  float moveDelta = 0;
  // In scaled seconds.
  float longPressTime = kDefaultLongPressTime;
  float longPressUpdateTime = 0;

 protected:
  void OnDisabled() override { m_LongPressCor.Stop(); }

 private:
  Routine WatchLongPress(Ref<PointerEvent> event);

  /// One has fired since the last press.
  bool m_IsLongPress = false;
  RoutineHandle m_LongPressCor;
};

/// The phases of a drag. One whose beginning was passed on stays with whoever took it, wherever the pointer goes.
class BaseDrag : public PassTrigger,
                 public IInitializePotentialDrag,
                 public IBeginDrag,
                 public IDrag,
                 public IDrop,
                 public IEndDrag {
  REFLECTED(BaseDrag);

 public:
  void OnInitializePotentialDrag(PointerEvent& event) override {
    Run(EventKind::InitializePotentialDrag, InitializePotentialDrag, event);
  }
  void OnBeginDrag(PointerEvent& event) override { Run(EventKind::BeginDrag, BeginDrag, event); }
  void OnDrag(PointerEvent& event) override { Run(EventKind::Drag, Drag, event); }
  void OnDrop(PointerEvent& event) override { Run(EventKind::Drop, Drop, event); }
  void OnEndDrag(PointerEvent& event) override { Run(EventKind::EndDrag, EndDrag, event); }
  void Clear() override;

  TouchEvent<PointerEvent> InitializePotentialDrag, BeginDrag, Drag, Drop, EndDrag;

 private:
  void Run(EventKind kind, const TouchEvent<PointerEvent>& callbacks, PointerEvent& event);
};

/// A pointer's coming and going, and the arrow keys.
class BaseMove : public BaseTrigger, public IMove, public IPointerEnter, public IPointerExit {
  REFLECTED(BaseMove);

 public:
  void OnMove(MoveEvent& event) override { RaiseUnlessDisabled(Move, event); }
  void OnPointerEnter(PointerEvent& event) override { RaiseUnlessDisabled(Enter, event); }
  void OnPointerExit(PointerEvent& event) override { RaiseUnlessDisabled(Exit, event); }
  void Clear() override;

  TouchEvent<MoveEvent> Move;
  TouchEvent<PointerEvent> Enter, Exit;
};

class BaseSelect : public BaseTrigger, public ISelect, public IUpdateSelected, public IDeselect {
  REFLECTED(BaseSelect);

 public:
  void OnSelect(InputEvent& event) override { RaiseUnlessDisabled(Select, event); }
  void OnUpdateSelected(InputEvent& event) override { RaiseUnlessDisabled(UpdateSelect, event); }
  void OnDeselect(InputEvent& event) override { RaiseUnlessDisabled(Deselect, event); }
  void Clear() override;

  TouchEvent<InputEvent> Select, UpdateSelect, Deselect;
};

}  // namespace forms
