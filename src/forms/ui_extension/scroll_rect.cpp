/*
 * Hands each drag event to the engine's scroll rectangle first, then sets the drag flag if a drag
 * begins or ends, and raises the callback last, so that handlers find both up to date.
 */
#include "forms/ui_extension/scroll_rect.h"

namespace forms {

DESCRIBE(ScrollRect, "Orvanta.UI");

void ScrollRect::OnBeginDrag(PointerEvent& event) {
  display::ScrollRect::OnBeginDrag(event);
  m_IsDragging = true;
  BeginDragCallback(event);
}

void ScrollRect::OnDrag(PointerEvent& event) {
  display::ScrollRect::OnDrag(event);
  DraggingCallback(event);
}

void ScrollRect::OnEndDrag(PointerEvent& event) {
  display::ScrollRect::OnEndDrag(event);
  m_IsDragging = false;
  EndDragCallback(event);
}

void ScrollRect::OnDisabled() {
  display::ScrollRect::OnDisabled();
  m_IsDragging = false;  // it will not hear of the end
}

}  // namespace forms
