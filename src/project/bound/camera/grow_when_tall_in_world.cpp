#include "project/bound/camera/grow_when_tall_in_world.h"

#include "display/render/screen.h"

namespace project {

DESCRIBE(GrowWhenTallInWorld, "Project.Scene").Field(FIELD(screenReference)).Field(FIELD(referenceResolution));

std::optional<Vec2> GrowWhenTallInWorld::CanvasOn(Vec2 screen) const {
  if (!(screen.x > 0) || !(screen.y > 0) || !(screenReference.x > 0) || !(screenReference.y > 0)) return std::nullopt;
  // The canvas keeps all of its reference in view, so it is as large as the screen over the smaller of the two ratios.
  const Vec2 ratio = screen / screenReference;
  return screen / std::min(ratio.x, ratio.y);
}

std::optional<Vec2> GrowWhenTallInWorld::Room() const { return CanvasOn(Screen::Size()); }

// Scaled from what it is now, so that a scale authored on it stays.
void GrowWhenTallInWorld::Scale(float from, float to) {
  const Vec3 scale = GetTransform()->LocalScale() * (to / from);
  GetTransform()->SetLocalScale({scale.x, scale.y, GetTransform()->LocalScale().z});
}

}  // namespace project
