#pragma once

#include "display/common.h"
#include "display/ui/rect_transform.h"

namespace display {

/// Zooms a rectangle in where its parent has room to spare, as on a window much taller than it is wide: it covers its
/// parent exactly, but is laid out smaller and scaled up, as far as `referenceResolution` still fits in it. It never
/// zooms out, so where the parent is no larger than the reference it simply covers it. Its anchors, offsets and scale
/// are its own to set; what it holds stays anchored as authored, to a smaller rectangle.
class ZoomToFit final : public UIComponent {
  REFLECTED(ZoomToFit);

 public:
  /// 1 or more: how many times larger the rectangle is drawn than it is laid out.
  float Zoom() const;
  /// What Zoom answers for a parent of `room` and this `reference`: 1 where either has no size.
  static float ZoomFor(Vec2 room, Vec2 reference);

  /// In the parent's units: the least room that what it holds needs.
  Vec2 referenceResolution{720, 720};

 protected:
  void OnEnabled() override { Refit(); }
  void OnDisabled() override;
  void OnRectChanged() override { Refit(); }
  void OnFieldsChanged() override { Refit(); }

 private:
  void Refit();
};

}  // namespace display
