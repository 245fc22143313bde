#include "display/ui/layout/zoom_to_fit.h"

namespace display {

DESCRIBE(ZoomToFit, "Engine").With(OnePerObject()).Field(FIELD(referenceResolution));

float ZoomToFit::Zoom() const {
  const Ptr<RectTransform> parent = GetRectTransform()->ParentRect();
  return parent ? ZoomFor(parent->Size(), referenceResolution) : 1;
}

float ZoomToFit::ZoomFor(Vec2 room, Vec2 reference) {
  if (!(reference.x > 0) || !(reference.y > 0)) return 1;
  const Vec2 times = room / reference;
  return std::max(1.0f, std::min(times.x, times.y));
}

void ZoomToFit::Refit() {
  RectTransform& rect = *GetRectTransform();
  const Ptr<RectTransform> parent = rect.ParentRect();
  if (!parent) return;
  const float zoom = Zoom();
  // Inset on each side by half of what the zoom gives back, so that scaled about its middle it covers the parent.
  const Vec2 inset = parent->Size() * (1 - 1 / zoom) * 0.5f;
  rect.SetAnchors({0, 0}, {1, 1});
  rect.SetPivot({0.5f, 0.5f});
  rect.SetOffsets(inset, -inset);
  rect.SetLocalScale({zoom, zoom, 1});
}

void ZoomToFit::OnDisabled() {
  RectTransform& rect = *GetRectTransform();
  rect.SetLocalScale(Vec3::One());
  rect.Stretch();
}

}  // namespace display
