#pragma once

#include "display/physics/polygons.h"
#include "project/common.h"

namespace display {
class PolygonCollider;
}  // namespace display

namespace project {

/// Polygons are vertices in order, either way round; the last joins the first. Any thread, but for BuildPolygon.
struct PolygonUtility {
  using Polygon = std::span<const Vec2>;
  using IntPolygon = std::span<const Vec2i>;
  using Segment = std::array<Vec2, 2>;

  /// The boundary, `deviation` wide on each side, counts as inside, except for level edges at the bottom.
  static bool IsInInner(Polygon polygon, Vec2 point, float deviation = 0);
  /// Left and bottom edges are inside, right and top edges are not.
  static bool IsInInner(IntPolygon polygon, Vec2i point);
  /// Whether the point is on an edge that is not level.
  static bool IsInSide(Polygon polygon, Vec2 point, float deviation);

  /// Whether they overlap or touch.
  static bool IsCross(Polygon polygonA, Polygon polygonB);
  /// Whether the segment crosses an edge.
  static bool IsCross(Polygon polygon, Vec2 segmentA, Vec2 segmentB);
  /// Whether the infinite line meets an edge, given that the box of its two points touches the polygon's.
  static bool IsCrossLine(Polygon polygon, Vec2 lineA, Vec2 lineB);
  /// Whether it crosses itself.
  static bool IsCrossInnerPolygon(Polygon polygon);
  /// Where two segments meet, ends included, without any tolerance.
  static std::optional<Vec2> GetIntersection(Vec2 p1, Vec2 p2, Vec2 p3, Vec2 p4);

  /// (least, greatest). Without vertices: the largest and the lowest number there is.
  static Vec2 GetRangeX(Polygon polygon);
  static Vec2 GetRangeY(Polygon polygon);
  static Vec2i GetRangeX(IntPolygon polygon);
  static Vec2i GetRangeY(IntPolygon polygon);

  // Indices are -1 without vertices.

  /// The highest and the lowest vertex; of several, the leftmost.
  static int GetTopLeftIndex(Polygon polygon);
  static int GetBottomLeftIndex(Polygon polygon);
  /// The leftmost and the rightmost vertex, or the top of the rising edges that follow it. These count if they lean
  /// inwards by at least `angle` less 90 degrees.
  static int GetLeftTopIndex(Polygon polygon, float angle = 90);
  static int GetRightTopIndex(Polygon polygon, float angle = 90);
  static bool IsLeftTop(Polygon polygon, int index) { return index == GetLeftTopIndex(polygon); }
  static bool IsRightTop(Polygon polygon, int index) { return index == GetRightTopIndex(polygon); }

  /// Whether the vertex is on the upper chain between those two corners.
  static bool IsTop(Polygon polygon, int index);
  /// Whether an edge lies straight below the point.
  static bool IsTop(Polygon polygon, Vec2 point);
  /// Whether an edge of A lies straight below a vertex of B.
  static bool IsTop(Polygon polygonA, Polygon polygonB);
  /// Whether `polygonTop` lies wholly above `polygon`, and overlaps it in x.
  static bool InTop(Polygon polygon, Polygon polygonTop);

  /// From the point to the nearest point of the boundary.
  static Vec2 NearestDistance(Polygon polygon, Vec2 point);
  /// The edges that are at least, or at most, `angle` degrees off level. The angle is taken modulo 90.
  static std::vector<Segment> GetSegmentMinAngle(Polygon polygon, float angle);
  static std::vector<Segment> GetSegmentMaxAngle(Polygon polygon, float angle);
  static float CalculateArea(Polygon polygon);
  /// The mean of the vertices.
  static Vec2 GetPolygonCentroid(Polygon polygon);

  /// Shifts the polygon by `offset`, scales it without mirroring and moves it to `pos`; widens the box to hold it.
  static void PolygonRect(std::span<Vec2> polygon, Vec3 pos, Vec3 scale, Vec2 offset, Vec2& minPos, Vec2& maxPos);
  /// The collider's paths in the world, without regard to rotation.
  static Contours BuildPolygon(Ptr<const PolygonCollider> collider, Vec3 sceneOffset = {});
  /// Moves each corner outwards along its bisector, or inwards for a negative `width`. The result has only the true
  /// corners, starting with the second.
  static Contour PolygonZoom(Polygon polygon, float width);

  /// "[[1, 2], [3]]"
  template <class Array>
  static std::string PrintArray(const Array& array) {
    if constexpr (std::ranges::range<Array> && !std::convertible_to<Array, std::string_view>) {
      std::string text = "[";
      for (const char* separator = ""; const auto& element : array) {
        text += std::exchange(separator, ", ") + PrintArray(element);
      }
      return text + "]";
    } else {
      return ToText(array);
    }
  }
};

}  // namespace project
