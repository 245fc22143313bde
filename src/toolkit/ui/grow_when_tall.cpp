/*
 * Finds the nearest canvas above a rectangle to measure its room, and applies the resulting growth
 * as local scale.
 */
#include "toolkit/ui/grow_when_tall.h"

#include "display/ui/canvas.h"

namespace toolkit {

DESCRIBE(GrowWhenTall, "Core").Field(FIELD(referenceResolution));

std::optional<Vec2> GrowWhenTall::Room() const {
  Ptr<RectTransform> screen = GetRectTransform()->ParentRect();
  for (; screen && !screen->Owner()->FindComponent<Canvas>(); screen = screen->ParentRect()) {
    // Within a zoom it is drawn larger already.
    if (const Ptr<ZoomToFit> zoom = screen->Owner()->FindComponent<ZoomToFit>(); zoom && zoom->Enabled())
      return std::nullopt;
  }
  return screen ? std::optional(screen->Size()) : std::nullopt;
}

// The scale is set outright, not multiplied, so `from` is not needed and growth 1 means scale 1.
void GrowWhenTall::Scale(float, float to) { GetRectTransform()->SetLocalScale({to, to, 1}); }

}  // namespace toolkit
