#include "forms/ui_extension/scroll_rect.h"

namespace orvanta {

DESCRIBE(ScrollRect, "Orvanta.UI");

void ScrollRect::OnBeginDrag(PointerEvent& event) {
  engine::ScrollRect::OnBeginDrag(event);
  m_IsDragging = true;
  BeginDragCallback(event);
}

void ScrollRect::OnDrag(PointerEvent& event) {
  engine::ScrollRect::OnDrag(event);
  DraggingCallback(event);
}

void ScrollRect::OnEndDrag(PointerEvent& event) {
  engine::ScrollRect::OnEndDrag(event);
  m_IsDragging = false;
  EndDragCallback(event);
}

void ScrollRect::OnDisabled() {
  engine::ScrollRect::OnDisabled();
  m_IsDragging = false;  // it will not hear of the end
}

}  // namespace orvanta
