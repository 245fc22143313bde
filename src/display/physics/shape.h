#pragma once

#include "display/common.h"
#include "display/physics/polygons.h"

namespace display {

/// What a collider covers, in some space.
struct ColliderShape {
  struct Disc {
    Vec2 center;
    float radius = 0;
  };

  /// The area inside an odd number of these.
  Contours area;
  /// Grows a convex area on all sides, and rounds its corners.
  float rounding = 0;
  std::vector<Disc> discs;
  /// Closed walls without thickness, and with nothing inside them.
  Contours walls;

  /// Empty when there is nothing in it.
  Rect Extent() const;
  /// Whether all its measures are usable.
  bool IsUsable() const;
};

/// Whether it is a number, and small enough for the solver to square.
inline bool IsUsableMeasure(float value) { return std::abs(value) < 1e7f; }
inline bool IsUsableMeasure(Vec2 value) { return IsUsableMeasure(value.x) && IsUsableMeasure(value.y); }

/// `value`, or an error that names the setting.
template <class T>
T UsableMeasure(T value, std::string_view setting) {
  if (!IsUsableMeasure(value)) throw Error(Format("{0} is not a usable {1}", value, setting));
  return value;
}

}  // namespace display
