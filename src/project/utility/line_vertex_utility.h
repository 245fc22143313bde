#pragma once

#include "display/render/mesh.h"
#include "project/common.h"
#include "project/utility/bezier_utility.h"

namespace project {

/// Adds lines to the mesh of a UI graphic, as quads. Fewer than two points draw nothing.
struct LineVertexUtility {
  using Points = std::span<const Vec2>;

  /// Solid and dashed lines add nothing to a mesh of this many vertices.
  static constexpr size_t kMaxVertices = 64995;

  /// Solid, with mitred corners. It begins a point before `startIndex`, so that a line can be extended.
  static void DrawLine(Mesh& vh, int startIndex, Points points, uint32_t width, Rgba color);
  /// Dashed, in one rhythm across the corners. Only whole periods are drawn.
  static void DrawDummyLine2(Mesh& vh, Points points, uint32_t width, uint32_t solidLength, uint32_t dummyLength,
                             Rgba color);
  /// Dashed anew from each corner, after dropping the points that would not show.
  static void DrawDummyLine(Mesh& vh, Points points, uint32_t width, uint32_t solidLength, uint32_t dummyLength,
                            Rgba color);

  /// Smooth, with `segment` quads from each point to the next.
  static void DrawBeziers(Mesh& vh, Points points, uint32_t segment, uint32_t width, Rgba color);
  /// One curve from each point to the next, for points that run from left to right as in a chart.
  static std::vector<BezierUtility> CreateBeziers(Points points);
  static void DrawBezier(Mesh& vh, const BezierUtility& bezier, uint32_t segment, uint32_t width, Rgba color);

  static std::array<Vertex, 4> GetQuad(Rgba color, const std::array<Vec2, 4>& vertPos);
  /// Counter-clockwise, or clockwise for a negative `dir`.
  static constexpr Vec2 Rotate90(Vec2 vec, int dir) { return dir >= 0 ? Vec2{-vec.y, vec.x} : Vec2{vec.y, -vec.x}; }
};

}  // namespace project
