/*
 * Builds triangle meshes from vertices and indices, and computes the boxes around them. SharedMesh
 * wraps a mesh and keeps its box between changes: Edit() discards the box and LocalBounds()
 * computes it again when next asked.
 */
#include "display/render/mesh.h"

namespace display {

void Mesh::Clear() {
  vertices.clear();
  indices.clear();
}

uint32_t Mesh::AddVertex(const Vertex& vertex) {
  vertices.push_back(vertex);
  return static_cast<uint32_t>(vertices.size() - 1);
}

void Mesh::AddTriangle(uint32_t a, uint32_t b, uint32_t c) { indices.insert(indices.end(), {a, b, c}); }

void Mesh::AddQuad(const std::array<Vertex, 4>& corners) {
  const auto first = static_cast<uint32_t>(vertices.size());
  vertices.insert(vertices.end(), corners.begin(), corners.end());
  // In a mesh that already has 4 vertices, the new indices are 4, 5, 6 and 6, 7, 4.
  indices.insert(indices.end(), {first, first + 1, first + 2, first + 2, first + 3, first});
}

std::array<Vertex, 4> Mesh::Corners(const Rect& rect, const Rect& uv, Rgba32 color) {
  const Vec2 low = rect.Min(), high = rect.Max();
  const Vec2 uvLow = uv.Min(), uvHigh = uv.Max();
  return {{{{low.x, low.y, 0}, uvLow, color},
           {{low.x, high.y, 0}, {uvLow.x, uvHigh.y}, color},
           {{high.x, high.y, 0}, uvHigh, color},
           {{high.x, low.y, 0}, {uvHigh.x, uvLow.y}, color}}};
}

void Mesh::Append(const Mesh& other, const Affine& transform) {
  // Adding to the vertices while walking the same list would invalidate the loop, so a copy is
  // appended instead.
  if (&other == this) return Append(Mesh(other), transform);
  const auto first = static_cast<uint32_t>(vertices.size());
  for (const Vertex& vertex : other.vertices) {
    vertices.push_back({transform.Point(vertex.position), vertex.uv, vertex.color});
  }
  // The other mesh counts from its own first vertex: its index 2 becomes 6 after 4 existing
  // vertices.
  for (const uint32_t index : other.indices) indices.push_back(first + index);
}

Bounds Mesh::ComputeBounds() const {
  if (vertices.empty()) return {};
  // Starting from a vertex and not from zero keeps the origin out of the box unless the mesh
  // reaches it.
  Vec3 low = vertices.front().position, high = low;
  for (const Vertex& vertex : vertices) {
    low = Min(low, vertex.position);
    high = Max(high, vertex.position);
  }
  return Bounds::FromMinMax(low, high);
}

Bounds TransformBounds(const Affine& transform, const Bounds& bounds) {
  // The larger of a vector and its opposite is its absolute value, channel by channel. Under a
  // quarter turn about z, a size of (4, 2, 0) becomes (2, 4, 0).
  const auto reach = [](Vec3 axis, float length) { return Max(axis * length, axis * -length); };
  return {transform.Point(bounds.center),
          reach(transform.x, bounds.size.x) + reach(transform.y, bounds.size.y) + reach(transform.z, bounds.size.z)};
}

Mesh& SharedMesh::Edit() {
  // The box is dropped before the caller makes the change. Writing through a kept reference after
  // LocalBounds() has run would leave the old box in place.
  m_Bounds.reset();
  return m_Mesh;
}

const Bounds& SharedMesh::LocalBounds() const {
  if (!m_Bounds) m_Bounds = m_Mesh.ComputeBounds();
  return *m_Bounds;
}

}  // namespace display
