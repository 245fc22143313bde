#pragma once

#include "display/common.h"
#include "display/render/mesh.h"

namespace display {

/// How a line is stroked. Width and colour change evenly along its length.
struct LineStyle {
  RECORD(LineStyle);

  float startWidth = 0.1f;
  float endWidth = 0.1f;
  Rgba startColor = Rgba::White();
  Rgba endColor = Rgba::White();
  /// The vertices that round off each end and each corner; 0 cuts them straight.
  int32_t capVertices = 0;
  int32_t cornerVertices = 0;
};

/// Adds a line through the points. The texture is stretched along it (u) and across it (v).
void AddLine(Mesh& mesh, std::span<const Vec3> points, const LineStyle& style);

}  // namespace display
