#pragma once

#include "display/common.h"
#include "display/render/material.h"
#include "display/render/mesh.h"

namespace display {

/// What triangles are filled with. Everything it points at must last until the frame has been drawn.
struct Paint {
  /// The default material when null.
  const Material* material = nullptr;
  /// Takes the place of the material's main texture. With neither, the texture is white.
  const Texture* texture = nullptr;
  /// Take the place of the material's values, and of `texture`.
  const ShaderProperties* properties = nullptr;
  int pass = 0;
};

/// The map that makes `area` run from -1 to 1, as a target does.
Affine FitToClip(const Rect& area);

/// The triangles of one picture, back to front. Neighbours with equal paint and clip become one draw call.
class DrawList {
 public:
  /// Makes `area` of the world fill the target, for what is added from now on.
  void SetView(const Rect& area) { SetView(FitToClip(area)); }
  void SetView(const Affine& worldToClip);

  /// Cuts what is added from now on to a rectangle of the world. A change of view ends it.
  void SetClip(const std::optional<Rect>& area);

  /// `tint` multiplies the vertex colours, and does not break a batch.
  void Add(const Mesh& mesh, const Affine& toWorld, const Paint& paint, Rgba tint = Rgba::White());
  void AddQuad(const Rect& rect, const Rect& uv, const Affine& toWorld, const Paint& paint, Rgba tint = Rgba::White());

  /// Keeps the storage.
  void Clear();

  /// A vertex as the card gets it: the target runs from -1 to 1.
  struct Corner {
    Vec2 position;
    Vec2 uv;
    Rgba32 color;
  };

  /// One draw call. Its paint has a material and a texture.
  struct Batch {
    Paint paint;
    /// In the units of Corner::position.
    std::optional<Rect> clip;
    size_t firstIndex = 0;
    size_t indexCount = 0;
  };

  std::span<const Corner> Corners() const { return m_Corners; }
  std::span<const uint32_t> Indices() const { return m_Indices; }
  std::span<const Batch> Batches() const { return m_Batches; }

 private:
  void AddTriangles(std::span<const Vertex> vertices, std::span<const uint32_t> indices, const Affine& toWorld,
                    const Paint& paint, Rgba tint);
  Batch& BatchFor(const Paint& paint);

  Affine m_WorldToClip;
  std::optional<Rect> m_Clip;
  std::vector<Corner> m_Corners;
  std::vector<uint32_t> m_Indices;
  std::vector<Batch> m_Batches;
};

}  // namespace display
