// A component receives a kind of event by implementing its interface, for as long as it is running.
#pragma once

#include "display/common.h"
#include "display/events/pointer_event.h"

namespace display {

enum class EventKind {
  PointerDown,
  PointerUp,
  PointerClick,
  InitializePotentialDrag,
  BeginDrag,
  Drag,
  Drop,
  EndDrag,
  PointerEnter,
  PointerExit,
  Move,
  Select,
  UpdateSelected,
  Deselect,
  Scroll,
};

struct IPointerDown {
  virtual ~IPointerDown() = default;
  virtual void OnPointerDown(PointerEvent& event) = 0;
};

/// Goes to whoever took the press, wherever the pointer is by then.
struct IPointerUp {
  virtual ~IPointerUp() = default;
  virtual void OnPointerUp(PointerEvent& event) = 0;
};

/// After the release, and before the end of a drag.
struct IPointerClick {
  virtual ~IPointerClick() = default;
  virtual void OnPointerClick(PointerEvent& event) = 0;
};

/// A drag goes to the nearest object with an IDrag. Only that object gets the potential drag, the begin and the end.
struct IDrag {
  virtual ~IDrag() = default;
  virtual void OnDrag(PointerEvent& event) = 0;
};

struct IInitializePotentialDrag {
  virtual ~IInitializePotentialDrag() = default;
  virtual void OnInitializePotentialDrag(PointerEvent& event) = 0;
};

struct IBeginDrag {
  virtual ~IBeginDrag() = default;
  virtual void OnBeginDrag(PointerEvent& event) = 0;
};

struct IEndDrag {
  virtual ~IEndDrag() = default;
  virtual void OnEndDrag(PointerEvent& event) = 0;
};

/// Goes to what is under the pointer when a drag ends.
struct IDrop {
  virtual ~IDrop() = default;
  virtual void OnDrop(PointerEvent& event) = 0;
};

/// A pointer is within an object while it is over the object or over any of its descendants.
struct IPointerEnter {
  virtual ~IPointerEnter() = default;
  virtual void OnPointerEnter(PointerEvent& event) = 0;
};

struct IPointerExit {
  virtual ~IPointerExit() = default;
  virtual void OnPointerExit(PointerEvent& event) = 0;
};

struct IMove {
  virtual ~IMove() = default;
  virtual void OnMove(MoveEvent& event) = 0;
};

struct ISelect {
  virtual ~ISelect() = default;
  virtual void OnSelect(InputEvent& event) = 0;
};

/// Every frame, to the selected object. Using the event keeps the arrow keys from becoming moves.
struct IUpdateSelected {
  virtual ~IUpdateSelected() = default;
  virtual void OnUpdateSelected(InputEvent& event) = 0;
};

struct IDeselect {
  virtual ~IDeselect() = default;
  virtual void OnDeselect(InputEvent& event) = 0;
};

/// A turn of the mouse wheel goes to the nearest object with an IScroll under the mouse, with the turn in
/// `scrollDelta`.
struct IScroll {
  virtual ~IScroll() = default;
  virtual void OnScroll(PointerEvent& event) = 0;
};

/// Whether a running component of the object receives that kind.
bool Receives(Ptr<const SceneObject> object, EventKind kind);
/// The object itself or its nearest ancestor that does.
Ptr<SceneObject> FindReceiver(Ptr<SceneObject> object, EventKind kind);

/// Calls the object's receivers in order, and returns whether there were any. What one of them throws is logged. They
/// may deliver further events. `event` must be of the class that the kind's interface takes.
bool Deliver(Ptr<SceneObject> object, EventKind kind, InputEvent& event);
/// Delivers to FindReceiver's answer, and returns that.
Ptr<SceneObject> DeliverUpwards(Ptr<SceneObject> object, EventKind kind, InputEvent& event);

}  // namespace display
