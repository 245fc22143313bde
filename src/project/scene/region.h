#pragma once

#include "base/system/random.h"
#include "engine/scene/component.h"
#include "project/common.h"

namespace project {

/// An area of a scene that hands out random places inside it. A failed pick leaves `randomPoint` at (0, 0).
class Region : public Component {
  REFLECTED(Region);

 public:
  /// A point at least `minDistance` from the middle.
  virtual Vec2 RandomPoint(float minDistance) = 0;
  /// A point between the two distances from `point`, keeping clear of the excluded points near it.
  virtual bool RandomPoint(Vec2 point, float minDistance, float maxDistance, const std::vector<Vec2>& excludePoints,
                           Vec2& randomPoint) = 0;
  /// The world point of a free lattice cell anywhere in the area, for a footprint of `size` cells.
  virtual bool RandomPoint(Vec2 cellSize, Vec2i size, const std::vector<Vec2i>& excludePoints,
                           const std::vector<Vec2i>& excludeSizes, Vec2& randomPoint) = 0;
  /// The world point of a free lattice cell about a random distance from `point`, towards the inside.
  virtual bool RandomPoint(Vec2 point, float minDistance, float maxDistance, Vec2 cellSize, Vec2i size,
                           const std::vector<Vec2i>& excludePoints, const std::vector<Vec2i>& excludeSizes,
                           Vec2& randomPoint) = 0;
};

/// A circle of `radius` around the object. Lattice cell (x, y) stands for (cellSize.x x, cellSize.y y); its diamond
/// reaches one cell out on each axis; a footprint (w, h) at (x, y) covers (x + a - b, y + a + b), a < w, b < h.
class CircleRegion : public Region {
  REFLECTED(CircleRegion);

 public:
  float radius = 5;

  CircleRegion();

  Vec2 RandomPoint(float minDistance) override;
  bool RandomPoint(Vec2 point, float minDistance, float maxDistance, const std::vector<Vec2>& excludePoints,
                   Vec2& randomPoint) override;
  bool RandomPoint(Vec2 cellSize, Vec2i size, const std::vector<Vec2i>& excludePoints,
                   const std::vector<Vec2i>& excludeSizes, Vec2& randomPoint) override;
  bool RandomPoint(Vec2 point, float minDistance, float maxDistance, Vec2 cellSize, Vec2i size,
                   const std::vector<Vec2i>& excludePoints, const std::vector<Vec2i>& excludeSizes,
                   Vec2& randomPoint) override;
  /// The first free cell inside the circle in rings of growing distance from `point`, keeping its parity.
  bool RandomPoint(Vec2i point, int maxSize, Vec2 cellSize, Vec2i size, const std::vector<Vec2i>& excludePoints,
                   const std::vector<Vec2i>& excludeSizes, Vec2& randomPoint) const;

  /// Whether the two compass angles lie within a third of a turn of each other.
  static bool CheckAngleFaceToOut(float pointAngle, float randomAngle);
  /// Whether a corner of the cell's diamond lies outside the circle around `center`.
  bool IsOutOfCircle(Vec2 center, Vec2i point, Vec2 cellSize) const;
  /// Whether the footprint shares no cell with any excluded one. `excludeSizes` has an entry for each point.
  static bool CheckNeighbor(Vec2i point, Vec2i size, const std::vector<Vec2i>& excludePoints,
                            const std::vector<Vec2i>& excludeSizes);

  /// For tests: the generator, which runs on across calls.
  Random& Generator() { return m_Random; }

 private:
  Vec2 Center() const;
  float Fraction() { return static_cast<float>(m_Random.Fraction()); }
  /// The search bound of a footprint, as the whole-circle pick lays it.
  void Bounds(Vec2 cellSize, Vec2i size, int& minX, int& maxX, int& minY, int& maxY) const;

  Random m_Random;
};

/// A rectangle marker.
class RectRegion : public Component {
  REFLECTED(RectRegion);

 public:
  float horizontal = 5;
  float vertical = 5;
};

/// A rectangle marker listed while enabled.
class ResourceRegion : public RectRegion {
  REFLECTED(ResourceRegion);

 public:
  /// In enabling order.
  static std::vector<Weak<ResourceRegion>>& ResourceRegionList();
  static Event<Ptr<ResourceRegion>>& OnResourceRegionAdd();
  static Event<Ptr<ResourceRegion>>& OnResourceRegionRemove();

 protected:
  void OnEnabled() override;
  void OnDisabled() override;
};

}  // namespace project
