#pragma once

#include "base/math/vec.h"

namespace base {

/// An upright rectangle; (x, y) is the corner with the least coordinates.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;

  static constexpr Rect FromMinMax(Vec2 min, Vec2 max) { return {min.x, min.y, max.x - min.x, max.y - min.y}; }
  static constexpr Rect FromCenter(Vec2 center, Vec2 size) {
    return {center.x - size.x / 2, center.y - size.y / 2, size.x, size.y};
  }

  constexpr Vec2 Min() const { return {x, y}; }
  constexpr Vec2 Max() const { return {x + width, y + height}; }
  constexpr Vec2 Size() const { return {width, height}; }
  constexpr Vec2 Center() const { return {x + width / 2, y + height / 2}; }
  constexpr bool IsEmpty() const { return !(width > 0 && height > 0); }

  /// The low edges are inside, the high edges are not.
  constexpr bool Contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
  /// Touching is not overlapping.
  constexpr bool Overlaps(const Rect& other) const {
    return other.Max().x > x && other.x < Max().x && other.Max().y > y && other.y < Max().y;
  }
  /// Empty when they do not overlap.
  Rect Intersection(const Rect& other) const;
  Rect Union(const Rect& other) const;
  std::string ToString() const;

  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

/// An upright box. Its faces count as inside.
struct Bounds {
  Vec3 center, size;

  static constexpr Bounds FromMinMax(Vec3 min, Vec3 max) { return {(min + max) / 2, max - min}; }

  constexpr Vec3 Extents() const { return size / 2; }
  constexpr Vec3 Min() const { return center - Extents(); }
  constexpr Vec3 Max() const { return center + Extents(); }
  constexpr Rect XY() const { return Rect::FromCenter(center.XY(), size.XY()); }

  bool Contains(Vec3 point) const;
  bool Intersects(const Bounds& other) const;
  /// Grows to hold the point or box.
  void Include(Vec3 point);
  void Include(const Bounds& other);
  std::string ToString() const;

  friend constexpr bool operator==(const Bounds&, const Bounds&) = default;
};

}  // namespace base
