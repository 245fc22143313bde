#include "project/bound/camera/grow_when_tall_in_world.h"

#include "display/render/screen.h"
#include "display/ui/layout/zoom_to_fit.h"

namespace project {

DESCRIBE(GrowWhenTallInWorld, "Project.Scene").Field(FIELD(screenReference)).Field(FIELD(referenceResolution));

float GrowWhenTallInWorld::GrowthFor(Vec2 screen) const {
  if (!(screen.x > 0) || !(screen.y > 0) || !(screenReference.x > 0) || !(screenReference.y > 0)) return 1;
  // The canvas keeps all of its reference in view, so it is as large as the screen over the smaller of the two ratios.
  const Vec2 ratio = screen / screenReference;
  return ZoomToFit::ZoomFor(screen / std::min(ratio.x, ratio.y), referenceResolution);
}

// A window changes its shape between frames, so the screen is read once a frame; nothing changes while it holds.
void GrowWhenTallInWorld::OnLateUpdate() { Apply(GrowthFor(Screen::Size())); }

void GrowWhenTallInWorld::Apply(float growth) {
  if (growth == m_Growth) return;
  // Scaled from what it is now, so that a scale authored on it stays.
  const Vec3 scale = GetTransform()->LocalScale() * (growth / m_Growth);
  m_Growth = growth;
  GetTransform()->SetLocalScale({scale.x, scale.y, GetTransform()->LocalScale().z});
}

}  // namespace project
