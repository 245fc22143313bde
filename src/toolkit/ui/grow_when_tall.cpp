#include "toolkit/ui/grow_when_tall.h"

#include "display/ui/canvas.h"
#include "display/ui/layout/zoom_to_fit.h"

namespace toolkit {

DESCRIBE(GrowWhenTall, "Core").Field(FIELD(referenceResolution));

// A window changes its shape between frames, so the room is read once a frame; nothing changes while it holds.
void GrowWhenTall::OnLateUpdate() {
  Ptr<RectTransform> screen = GetRectTransform()->ParentRect();
  for (; screen && !screen->Owner()->FindComponent<Canvas>(); screen = screen->ParentRect()) {
    // Within a zoom it is drawn larger already.
    if (const Ptr<ZoomToFit> zoom = screen->Owner()->FindComponent<ZoomToFit>(); zoom && zoom->Enabled())
      return Apply(1);
  }
  Apply(screen ? ZoomToFit::ZoomFor(screen->Size(), referenceResolution) : 1);
}

void GrowWhenTall::Apply(float growth) {
  if (growth == m_Growth) return;
  m_Growth = growth;
  GetRectTransform()->SetLocalScale({growth, growth, 1});
}

}  // namespace toolkit
