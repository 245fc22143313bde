#pragma once

#include "display/common.h"
#include "display/render/rgba32.h"
#include "engine/scene/transform.h"

namespace display {

struct Vertex {
  Vec3 position;
  Vec2 uv;
  Rgba32 color = Rgba32::White();
};

/// Triangles. Both of their sides are drawn, so winding does not matter.
struct Mesh {
  std::vector<Vertex> vertices;
  /// Three to a triangle. A triangle that names a vertex that is not there is not drawn.
  std::vector<uint32_t> indices;

  /// Lower left, upper left, upper right, lower right.
  static std::array<Vertex, 4> Corners(const Rect& rect, const Rect& uv, Rgba32 color);

  bool IsEmpty() const { return indices.empty(); }
  /// Keeps the storage.
  void Clear();

  /// Returns the new vertex's index.
  uint32_t AddVertex(const Vertex& vertex);
  void AddTriangle(uint32_t a, uint32_t b, uint32_t c);
  /// Four corners in their order around the quad: the triangles (0, 1, 2) and (2, 3, 0).
  void AddQuad(const std::array<Vertex, 4>& corners);
  void AddQuad(const Rect& rect, const Rect& uv, Rgba32 color) { AddQuad(Corners(rect, uv, color)); }
  /// Merges `other`, moved by `transform`, into this mesh.
  void Append(const Mesh& other, const Affine& transform = {});

  /// The box around the vertices; a point at the origin without any.
  Bounds ComputeBounds() const;
};

/// The upright box around `bounds` once it is moved by `transform`.
Bounds TransformBounds(const Affine& transform, const Bounds& bounds);

/// A mesh that several renderers can show.
class SharedMesh : public RefCounted {
 public:
  SharedMesh() = default;
  explicit SharedMesh(Mesh mesh) : m_Mesh(std::move(mesh)) {}

  const Mesh& Read() const { return m_Mesh; }
  /// Call it anew for each change: that is how the bounds know to follow.
  Mesh& Edit();
  const Bounds& LocalBounds() const;

 private:
  Mesh m_Mesh;
  mutable std::optional<Bounds> m_Bounds;
};

}  // namespace display
