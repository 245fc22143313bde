#pragma once

#include "display/ui/rect_transform.h"
#include "toolkit/common.h"

namespace toolkit {

/// Draws a rectangle larger, about its pivot, by as much as a `ZoomToFit` over the whole screen would zoom in: on a
/// window much taller than it is wide, a small name on a picture that is laid out for a wide screen stays as readable
/// as the zoomed layers beside it. The screen is the rectangle of the nearest canvas around it, as a form's; within a
/// zoom it does not grow.
class GrowWhenTall final : public UIComponent {
  REFLECTED(GrowWhenTall);

 public:
  /// 1 or more: how many times larger it is drawn than authored.
  float Growth() const { return m_Growth; }

  /// In the screen's units: the least room that the zoom it follows needs.
  Vec2 referenceResolution{720, 1280};

 protected:
  void OnEnabled() override { OnLateUpdate(); }
  void OnDisabled() override { Apply(1); }

 private:
  void OnLateUpdate() override;
  void Apply(float growth);

  float m_Growth = 1;
};

}  // namespace toolkit
