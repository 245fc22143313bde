/*
 * Picks random places inside a circle, as plain points or as cells of a diamond lattice, and keeps
 * a list of the enabled ResourceRegion markers. The plain pick near a point turns a random
 * direction away from the excluded points, then draws a distance. Both lattice picks choose a
 * starting cell with an odd x + y and hand it to a shared ring search, which takes the first cell
 * that is inside the circle and free of excluded footprints. Markers enter and leave the list
 * before the matching event is raised.
 */
#include "project/scene/region.h"

#include "engine/frame/application.h"
#include "engine/scene/transform.h"

namespace project {
namespace {

constexpr float kTwoPi = 2 * kPiF;
constexpr float kThirdPi = kPiF / 3;
constexpr float kSixthPi = kPiF / 6;
/// Marks an exclusion that does not count; every angle above kIgnoredAbove does not.
constexpr float kIgnoredAngle = 4 * kPiF;
constexpr float kIgnoredAbove = 3 * kPiF;

/// Clockwise from up, in [0, 2 pi), so that (sin a, cos a) points along `v`.
float CompassAngle(Vec2 v) { return kPiF - SignedAngle({0, -1}, v) * kRadiansPerDegree; }

/// Arguments a little out of range come from rounding or from points nearer than the distance asked for.
float SafeAsin(float value) { return std::asin(Clamp(value, -1.0f, 1.0f)); }
float SafeAcos(float value) { return std::acos(Clamp(value, -1.0f, 1.0f)); }

bool Fail(Vec2& randomPoint) {
  randomPoint = {};
  return false;
}

}  // namespace

DESCRIBE(Region, "Project.Region");
DESCRIBE(CircleRegion, "Project.Region").Field(FIELD(radius));
DESCRIBE(RectRegion, "Project.Region").Field(FIELD(horizontal)).Field(FIELD(vertical));
DESCRIBE(ResourceRegion, "Project.Region");

CircleRegion::CircleRegion() : m_Random(Random::SeededByLocalTicks()) {}

Vec2 CircleRegion::Center() const {
  const Vec3 position = GetTransform()->Position();
  return {position.x, position.y};
}

Vec2 CircleRegion::RandomPoint(float minDistance) {
  // The fraction scales the distance itself, so points are denser towards the middle. Shorter
  // distances are raised to `minDistance`: with radius 5 and minimum 2, a fraction of 0.3 gives
  // 1.5 and so 2. A minimum above the radius puts the point outside the circle.
  const float r = std::max(radius * Fraction(), minDistance);
  const float a = Fraction() * kTwoPi;
  return Center() + Vec2{std::sin(a), std::cos(a)} * r;
}

bool CircleRegion::RandomPoint(Vec2 point, float minDistance, float maxDistance, const std::vector<Vec2>& excludePoints,
                               Vec2& randomPoint) {
  const Vec2 c = Center();
  const float dPC = (point - c).Length();
  // Nearer to the edge than this, a step of `minDistance` straight outwards would leave the
  // circle.
  if (dPC > radius - minDistance) return Fail(randomPoint);

  // Runs parallel to `excludePoints`, so an index serves both; skipped entries keep the marker.
  std::vector<float> angles(excludePoints.size(), kIgnoredAngle);
  for (size_t i = 0; i < excludePoints.size(); ++i) {
    const float distance = (point - excludePoints[i]).Length();
    // An exclusion practically on `point` has no direction, and its distance would be a divisor
    // near zero in `clearance`.
    if (distance < 0.01f || distance > maxDistance) continue;
    angles[i] = CompassAngle(excludePoints[i] - point);
  }
  const auto counts = [&](size_t i) { return angles[i] <= kIgnoredAbove; };
  const float a0 = Fraction() * kTwoPi;

  std::optional<size_t> blocker;
  for (size_t i = 0; i < angles.size(); ++i) {
    if (!counts(i)) continue;
    const float gap = std::abs(angles[i] - a0);
    if (gap < kThirdPi && (!blocker || gap < std::abs(angles[*blocker] - a0))) blocker = i;
  }
  const float pointAngle = CompassAngle(point - c);
  // Half the angle that a circle of `minDistance` around the exclusion fills as seen from `point`.
  // With minimum 1 and an exclusion 2 away it is asin(0.5), 30 degrees; one nearer than the
  // minimum gives 90.
  const auto clearance = [&](size_t i) { return SafeAsin(minDistance / (excludePoints[i] - point).Length()); };

  float a = a0;
  if (blocker) {
    size_t m = *blocker;
    // Walks clockwise from exclusion to exclusion until the gap behind one is wide enough. With
    // clearances of 30 degrees and exclusions at 90 and 180, the first gap leaves 90 - 60 = 30,
    // too little; the next leaves 270 - 60 = 210, so the direction becomes 180 + 30 + 30 = 240.
    for (size_t walked = 0;; ++walked) {
      std::optional<size_t> next;
      float nextStep = 0;
      for (size_t o = 0; o < angles.size(); ++o) {
        if (o == m || !counts(o)) continue;
        float step = angles[o] - angles[m];
        // A step of zero becomes a full turn, so an exclusion at the same angle comes last instead
        // of holding the walk in place.
        if (step <= 0) step += kTwoPi;
        if (!next || step < nextStep) next = o, nextStep = step;
      }
      const float u = clearance(m) + kSixthPi;
      if (!next) {
        // With a single exclusion the direction moves to the side it was drawn on. For one at 90
        // degrees with clearance 30, a draw of 70 becomes 30 and a draw of 100 becomes 150.
        a = a0 < angles[m] ? angles[m] - u : angles[m] + u;
        if (a > kTwoPi) {
          a -= kTwoPi;
        } else if (a <= 0) {
          a += kTwoPi;
        }
        break;
      }
      if (nextStep - clearance(*next) - clearance(m) >= kThirdPi) {
        a = angles[m] + u;
        if (a > kTwoPi) a -= kTwoPi;
        break;
      }
      m = *next;
      // Back at the start, no gap was wide enough; the count bounds the walk in any case.
      if (m == *blocker || walked > angles.size()) return Fail(randomPoint);
    }
  }
  // Heading outwards, the distance is cut to what is left to the edge: with radius 5 and `point` 4
  // from the middle, a maximum of 3 becomes 1. In other directions a distance up to the radius
  // cannot leave the circle.
  if (dPC >= radius - maxDistance && CheckAngleFaceToOut(pointAngle, a)) {
    maxDistance = std::max(radius - dPC, minDistance);
  }
  const float r = minDistance + (maxDistance - minDistance) * Fraction();
  randomPoint = point + Vec2{std::sin(a), std::cos(a)} * r;
  return true;
}

void CircleRegion::Bounds(Vec2 cellSize, Vec2i size, int& minX, int& maxX, int& minY, int& maxY) const {
  const Vec2 c = Center();
  minX = FloorToInt32((cellSize.x * static_cast<float>(size.x) + (c.x - radius)) / cellSize.x) + 1;
  maxX = ToInt32(std::ceil((c.x + radius - cellSize.x * static_cast<float>(size.x)) / cellSize.x));
  minY = FloorToInt32((c.y - radius) / cellSize.y) + 1;
  maxY = ToInt32(std::ceil((c.y + radius - 2 * cellSize.y * static_cast<float>(size.y)) / cellSize.y));
}

bool CircleRegion::RandomPoint(Vec2 cellSize, Vec2i size, const std::vector<Vec2i>& excludePoints,
                               const std::vector<Vec2i>& excludeSizes, Vec2& randomPoint) {
  int minX = 0, maxX = 0, minY = 0, maxY = 0;
  Bounds(cellSize, size, minX, maxX, minY, maxY);
  int x = m_Random.Int32(minX, maxX);
  int y = m_Random.Int32(minY, maxY);
  // The ring search keeps parity, so it has to be right here. A footprint's cells all share the
  // parity of its origin, and footprints of different parity would never be seen to collide.
  if ((x + y) % 2 == 0) {
    const bool changeY = m_Random.Int32(0, 2) == 0;
    const int by = m_Random.Int32(0, 2) == 0 ? -1 : 1;
    (changeY ? y : x) += by;
  }
  // Rings are two cells apart, so half the longer side is enough. Bounds of -3 to 4 on both axes
  // give 6 / 2 + 1 = 4 rings, reaching 8 cells out.
  const int maxSize = std::max(maxX - minX - 1, maxY - minY - 1) / 2 + 1;
  return RandomPoint(Vec2i{x, y}, maxSize, cellSize, size, excludePoints, excludeSizes, randomPoint);
}

bool CircleRegion::RandomPoint(Vec2 point, float minDistance, float maxDistance, Vec2 cellSize, Vec2i size,
                               const std::vector<Vec2i>& excludePoints, const std::vector<Vec2i>& excludeSizes,
                               Vec2& randomPoint) {
  const Vec2 c = Center();
  const float base = SignedAngle({1, 0}, c - point) * kRadiansPerDegree;
  const float r = minDistance + (maxDistance - minDistance) * Fraction();
  const float dPC = (point - c).Length();
  // Law of cosines: the half-angle around the direction to the middle within which a step of `r`
  // stays inside. With radius 5, `dPC` 4 and `r` 3 the cosine is 0, so 90 degrees either way; when
  // the whole ring fits, any direction will do.
  const float h = dPC + r > radius ? SafeAcos((dPC * dPC + r * r - radius * radius) / (2 * dPC * r)) : kPiF;
  const float a = base - h + 2 * h * Fraction();
  const Vec2 target = point + Vec2{std::cos(a), std::sin(a)} * r;
  const float qx = target.x / cellSize.x, qy = target.y / cellSize.y;
  int x = ToInt32(RoundHalfEven(qx));
  int y = ToInt32(RoundHalfEven(qy));
  if ((x + y) % 2 == 0) {
    const float ex = std::abs(r * std::cos(a) + (cellSize.x * static_cast<float>(x) - point.x)) / cellSize.x;
    const float ey = std::abs(r * std::sin(a) + (cellSize.y * static_cast<float>(y) - point.y)) / cellSize.y;
    if (ex > ey) {
      // Steps to the cell on the other side of the target: 2.3, rounded to 2, goes to 3, and 2.7,
      // rounded to 3, goes back to 2.
      x += x == FloorToInt32(qx) ? 1 : -1;
    } else {
      y += y == FloorToInt32(qy) ? 1 : -1;
    }
  }
  // The bounds only size the search here; the start is not clamped to them, and the cell found may
  // lie outside the distances asked for.
  int minX = 0, maxX = 0, minY = 0, maxY = 0;
  Bounds(cellSize, size, minX, maxX, minY, maxY);
  const int maxSize = std::max(maxX - minX - 1, maxY - minY - 1) / 2 + 1;
  return RandomPoint(Vec2i{x, y}, maxSize, cellSize, size, excludePoints, excludeSizes, randomPoint);
}

bool CircleRegion::RandomPoint(Vec2i point, int maxSize, Vec2 cellSize, Vec2i size,
                               const std::vector<Vec2i>& excludePoints, const std::vector<Vec2i>& excludeSizes,
                               Vec2& randomPoint) const {
  const Vec2 c = Center();
  const auto free = [&](int x, int y) {
    if (IsOutOfCircle(c, {x, y}, cellSize) || !CheckNeighbor({x, y}, size, excludePoints, excludeSizes)) return false;
    randomPoint = {cellSize.x * static_cast<float>(x), cellSize.y * static_cast<float>(y)};
    return true;
  };
  if (maxSize < 0) return Fail(randomPoint);
  const int px = point.x, py = point.y;
  if (free(px, py)) return true;
  for (int i = 1; i <= maxSize; ++i) {
    // Ring i holds the cells with |dx| + |dy| = 2i, which is even and so keeps parity. The four
    // tips are tried first, then the edges between them; ring 1 has 4 tips and 4 edge cells.
    const int k = 2 * i;
    if (free(px, py - k) || free(px, py + k) || free(px - k, py) || free(px + k, py)) return true;
    for (int j = 1; j < k; ++j) {
      if (free(px + j, py - k + j) || free(px - j, py - k + j) || free(px - k + j, py + j) ||
          free(px + k - j, py + j)) {
        return true;
      }
    }
  }
  return Fail(randomPoint);
}

bool CircleRegion::CheckAngleFaceToOut(float pointAngle, float randomAngle) {
  // Both angles lie within one turn, so one wrap is enough: 350 against 10 degrees gives 340, then
  // -20.
  float d = pointAngle - randomAngle;
  if (d > kPiF) {
    d -= kTwoPi;
  } else if (d < -kPiF) {
    d += kTwoPi;
  }
  return std::abs(d) < 2.0943952f;
}

bool CircleRegion::IsOutOfCircle(Vec2 center, Vec2i point, Vec2 cellSize) const {
  const auto x = static_cast<float>(point.x), y = static_cast<float>(point.y);
  // A circle is convex, so with all four corners inside, the whole diamond is.
  for (const Vec2 corner : {Vec2{cellSize.x * (x - 1), cellSize.y * y}, Vec2{cellSize.x * (x + 1), cellSize.y * y},
                            Vec2{cellSize.x * x, cellSize.y * (y - 1)}, Vec2{cellSize.x * x, cellSize.y * (y + 1)}}) {
    if ((corner - center).Length() > radius) return true;
  }
  return false;
}

bool CircleRegion::CheckNeighbor(Vec2i point, Vec2i size, const std::vector<Vec2i>& excludePoints,
                                 const std::vector<Vec2i>& excludeSizes) {
  for (size_t i = 0; i < excludePoints.size(); ++i) {
    const Vec2i e = excludePoints[i];
    const Vec2i z = At(excludeSizes, static_cast<int64_t>(i));
    // A cheap test of the surrounding boxes, a little wider than the footprints, spares far
    // exclusions the cell-by-cell comparison below. An empty footprint collides with nothing.
    if (point.x + size.x < e.x - z.y || point.x - size.y > e.x + z.x || point.y + size.x + size.y < e.y ||
        e.y + z.x + z.y < point.y || size.x < 1) {
      continue;
    }
    for (int a = 0; a < size.x; ++a) {
      for (int b = 0; b < size.y; ++b) {
        const int cx = point.x + a - b, cy = point.y + a + b;
        for (int ea = 0; ea < z.x; ++ea) {
          for (int eb = 0; eb < z.y; ++eb) {
            if (cx == e.x + ea - eb && cy == e.y + ea + eb) return false;
          }
        }
      }
    }
  }
  return true;
}

std::vector<Weak<ResourceRegion>>& ResourceRegion::ResourceRegionList() {
  Application::ExpectMainThread("ResourceRegion.ResourceRegionList");
  // Never freed, so the reference stays valid even while static objects are destroyed at exit.
  static auto* list = new std::vector<Weak<ResourceRegion>>;
  return *list;
}

Event<Ptr<ResourceRegion>>& ResourceRegion::OnResourceRegionAdd() {
  static auto* event = new Event<Ptr<ResourceRegion>>;
  return *event;
}

Event<Ptr<ResourceRegion>>& ResourceRegion::OnResourceRegionRemove() {
  static auto* event = new Event<Ptr<ResourceRegion>>;
  return *event;
}

void ResourceRegion::OnEnabled() {
  // Listed first, so that a handler of the event already finds this region in the list.
  ResourceRegionList().emplace_back(this);
  OnResourceRegionAdd().Raise(this);
}

void ResourceRegion::OnDisabled() {
  auto& list = ResourceRegionList();
  const auto found = std::ranges::find_if(list, [&](const Weak<ResourceRegion>& each) { return each.Get() == this; });
  if (found != list.end()) list.erase(found);
  OnResourceRegionRemove().Raise(this);
}

}  // namespace project
