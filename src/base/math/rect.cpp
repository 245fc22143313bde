/*
 * Combines and tests rectangles and boxes through their low and high corners, one axis at a time,
 * and rebuilds results with FromMinMax.
 */
#include "base/math/rect.h"

#include "base/text/format.h"

namespace base {
namespace {

// Must hold on all three axes; a NaN on either side makes it false.
bool NowhereAbove(Vec3 a, Vec3 b) { return a.x <= b.x && a.y <= b.y && a.z <= b.z; }

}  // namespace

Rect Rect::Intersection(const Rect& other) const {
  const Vec2 low = base::Max(Min(), other.Min());
  // The outer Max stops the size from going negative: x ranges 0 to 1 and 3 to 4 give low 3 and
  // high 3, so width 0.
  return FromMinMax(low, base::Max(low, base::Min(Max(), other.Max())));
}

Rect Rect::Union(const Rect& other) const {
  // An empty rectangle still counts with its corners.
  return FromMinMax(base::Min(Min(), other.Min()), base::Max(Max(), other.Max()));
}

std::string Rect::ToString() const { return Format("{0} to {1}", Min(), Max()); }

bool Bounds::Contains(Vec3 point) const { return NowhereAbove(Min(), point) && NowhereAbove(point, Max()); }

bool Bounds::Intersects(const Bounds& other) const {
  return NowhereAbove(Min(), other.Max()) && NowhereAbove(other.Min(), Max());
}

void Bounds::Include(Vec3 point) { *this = FromMinMax(base::Min(Min(), point), base::Max(Max(), point)); }

void Bounds::Include(const Bounds& other) {
  *this = FromMinMax(base::Min(Min(), other.Min()), base::Max(Max(), other.Max()));
}

std::string Bounds::ToString() const { return Format("{0} to {1}", Min(), Max()); }

}  // namespace base
