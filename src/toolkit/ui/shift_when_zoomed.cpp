#include "toolkit/ui/shift_when_zoomed.h"

#include "display/ui/layout/zoom_to_fit.h"

namespace toolkit {

DESCRIBE(ShiftWhenZoomed, "Core").Field(FIELD(offset)).Field(FIELD(grow));

namespace {

Ptr<ZoomToFit> ZoomAround(const SceneObject& object) {
  for (Ptr<SceneObject> step = object.Parent(); step; step = step->Parent()) {
    if (const Ptr<ZoomToFit> zoom = step->FindComponent<ZoomToFit>(); zoom && zoom->Enabled()) return zoom;
  }
  return nullptr;
}

}  // namespace

// A window changes its shape between frames, so the zoom is read once a frame; nothing moves while it holds.
void ShiftWhenZoomed::OnLateUpdate() {
  const Ptr<ZoomToFit> zoom = ZoomAround(*Owner());
  Apply(zoom && zoom->Zoom() > 1);
}

void ShiftWhenZoomed::Apply(bool shifted) {
  if (shifted == m_Shifted) return;
  m_Shifted = shifted;
  RectTransform& rect = *GetRectTransform();
  rect.SetAnchoredPosition(rect.AnchoredPosition() + (shifted ? offset : -offset));
  rect.SetSizeDelta(rect.SizeDelta() + (shifted ? grow : -grow));
}

}  // namespace toolkit
