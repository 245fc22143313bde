#pragma once

#include "display/ui/widgets/scroll_rect.h"
#include "forms/common.h"

namespace forms {

/// The engine's scroll rectangle, reporting its drags. Files call it "UI.ScrollRect", and code above the framework
/// `orvanta::ScrollRect`.
class ScrollRect : public display::ScrollRect {
  REFLECTED(ScrollRect);

 public:
  using DragCallback = Event<PointerEvent&>;

  bool IsDragging() const { return m_IsDragging; }

  void OnBeginDrag(PointerEvent& event) override;
  void OnDrag(PointerEvent& event) override;
  void OnEndDrag(PointerEvent& event) override;

  DragCallback BeginDragCallback, DraggingCallback, EndDragCallback;

 protected:
  void OnDisabled() override;

 private:
  bool m_IsDragging = false;
};

}  // namespace forms
