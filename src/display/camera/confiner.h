#pragma once

#include "display/common.h"
#include "engine/scene/scene_object.h"

namespace display {

class Collider;

/// Beside a virtual camera: keeps the view inside a collider's area, the camera's rectangle whole, or centred on an
/// axis where the area is narrower than the view. It corrects the final position only, never the virtual camera's
/// own transform. The shape is read once and kept: after its paths or place change, call InvalidateCache.
class Confiner2D : public Component {
  REFLECTED(Confiner2D);

 public:
  Confiner2D();
  ~Confiner2D() override;

  /// Its area and walls bound the view; none confines nothing.
  Weak<Collider> boundingShape;

  void InvalidateCache();
  /// The nearest position to `position` from which a view of that half width and height lies inside the shape. The z
  /// is left as it is.
  Vec3 Confine(Vec3 position, Vec2 halfView);

  /// The prepared shape, also for views of one size.
  class Area;

 private:
  std::unique_ptr<Area> m_Area;
  Weak<Collider> m_ReadShape;
};

}  // namespace display
