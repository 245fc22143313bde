/*
 * Builds the triangles of a stroked line and appends them to a mesh. MakeStations filters the
 * points and works out the style at each; AddLine then lays one quad along each segment, and
 * AddArc fills the corners and rounds the ends.
 */
#include "display/render/components/line_mesh.h"

namespace display {
namespace {

// Bounds the triangles that a large vertex count in a style can cause.
constexpr int kMostArcVertices = 64;

/// A point of the line, with what the style is there.
struct LineStation {
  Vec3 position;
  // The distance from the start while points are collected, then a fraction from 0 to 1.
  float along = 0;
  float halfWidth = 0;
  Rgba32 color;

  /// `side` is a unit vector, or zero for the middle of the line.
  Vertex Beside(Vec2 side, float v) const { return {position + ToVec3(side * halfWidth), {along, v}, color}; }
};

/// Without repeated points, which have no direction between them, and without points that are not numbers.
std::vector<LineStation> MakeStations(std::span<const Vec3> points, const LineStyle& style) {
  std::vector<LineStation> stations;
  float length = 0;
  for (const Vec3& point : points) {
    if (!std::isfinite(point.LengthSquared())) continue;
    // Measured in the plane, from the last point kept: points that differ only in z are dropped,
    // while tiny steps add up until one counts.
    const float step = stations.empty() ? 0 : Distance(stations.back().position.XY(), point.XY());
    if (stations.empty() || step > kDirectionlessLength) stations.push_back({point, length += step});
  }
  // Two stations are needed for a segment, and they make the length to divide by nonzero.
  if (stations.size() < 2) return {};

  for (LineStation& station : stations) {
    // Points at x = 0, 1 and 4 get 0, 0.25 and 1. Widths from 0.2 to 0.6 then give the middle one
    // a half width of 0.15.
    station.along /= length;
    station.halfWidth = Lerp(style.startWidth, style.endWidth, station.along) / 2;
    station.color = Rgba32::From(Lerp(style.startColor, style.endColor, station.along));
  }
  return stations;
}

/// A fan about the station that sweeps counter-clockwise from `side`.
void AddArc(Mesh& mesh, const LineStation& station, Vec2 side, float degrees, int innerVertices) {
  // No inner vertices still leave one slice, a flat bevel. Two of them split a half circle into
  // three slices of 60 degrees.
  const int slices = std::clamp(innerVertices, 0, kMostArcVertices) + 1;
  const uint32_t center = mesh.AddVertex(station.Beside({}, 0.5f));
  mesh.AddVertex(station.Beside(side, 1));
  for (int slice = 1; slice <= slices; ++slice) {
    const uint32_t next = mesh.AddVertex(station.Beside(side.Rotated(degrees * slice / slices), 1));
    mesh.AddTriangle(center, next - 1, next);
  }
}

}  // namespace

DESCRIBE(LineStyle, "Engine")
    .Field(FIELD(startWidth))
    .Field(FIELD(endWidth))
    .Field(FIELD(startColor))
    .Field(FIELD(endColor))
    .Field(FIELD(capVertices))
    .Field(FIELD(cornerVertices));

void AddLine(Mesh& mesh, std::span<const Vec3> points, const LineStyle& style) {
  const std::vector<LineStation> stations = MakeStations(points, style);
  Vec2 formerLeft;
  // Written as i + 1 so that an empty list does not wrap below zero.
  for (size_t i = 0; i + 1 < stations.size(); ++i) {
    const LineStation &from = stations[i], &to = stations[i + 1];
    const Vec2 forward = (to.position - from.position).XY().Normalized();
    const Vec2 left{-forward.y, forward.x};
    mesh.AddQuad({from.Beside(-left, 0), from.Beside(left, 1), to.Beside(left, 1), to.Beside(-left, 0)});

    if (i > 0) {
      const float turn = SignedAngle(formerLeft, left);
      // The gap opens on the outside of the turn. Going east and then north turns by 90, so the
      // fan sweeps from (0, -1), the former right side, to (1, 0), the new one.
      AddArc(mesh, from, turn > 0 ? -formerLeft : formerLeft, turn, style.cornerVertices);
    }
    // Half a turn from the left side passes behind the start; from the right side it passes ahead
    // of the end. A single segment gets both caps.
    if (style.capVertices > 0 && i == 0) AddArc(mesh, from, left, 180, style.capVertices);
    if (style.capVertices > 0 && i + 2 == stations.size()) AddArc(mesh, to, -left, 180, style.capVertices);
    formerLeft = left;
  }
}

}  // namespace display
