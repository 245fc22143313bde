#pragma once

#include "display/common.h"
#include "display/events/pointer_event.h"

namespace display {

/// Turns what one pointer does into events.
class PointerTracker {
 public:
  explicit PointerTracker(int pointerId);

  PointerEvent& Record() const { return *m_Event; }

  /// Once a frame, before any of the others: finds what is under the pointer, and sends the exits and enters.
  void MoveTo(Vec2 position);
  void Press();
  void Drag(float threshold);
  void Release();
  /// Ends a press with neither click nor drop.
  void Cancel();
  /// The pointer is over nothing any more.
  void Leave() { Hover(nullptr); }

  /// The clicks that every pointer has delivered so far: what tells a click from a press and release that reached
  /// nothing that takes a click.
  static uint64_t ClicksDelivered() { return s_ClicksDelivered; }

 private:
  void Hover(Ptr<SceneObject> object);
  void EndPress();

  Ref<PointerEvent> m_Event = Make<PointerEvent>();
  /// What the pointer is within, innermost first.
  std::vector<Weak<SceneObject>> m_Hovered;
  bool m_HasPosition = false;
  static inline uint64_t s_ClicksDelivered = 0;
};

}  // namespace display
