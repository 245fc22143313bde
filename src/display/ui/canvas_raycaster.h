#pragma once

#include "display/common.h"
#include "display/ui/rect_transform.h"

namespace display {

/// Lets pointers hit the graphics of the canvas on its object. Those of a nested canvas need that canvas's own.
class CanvasRaycaster final : public UIComponent {
  REFLECTED(CanvasRaycaster);

 protected:
  void OnCreated() override { GetRectTransform()->parts.raycaster = this; }
};

/// A running component that has a say in whether a pointer hits the graphics on its object and below.
struct IRaycastFilter {
  virtual ~IRaycastFilter() = default;
  virtual bool AcceptsRaycast(Vec2 screenPoint) const = 0;
};

}  // namespace display
