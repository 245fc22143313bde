/*
 * Turns meshes and quads into clip-space corners, indices and batches, ready for one upload. Add
 * and AddQuad both lead to AddTriangles, which completes the paint, moves it to its atlas page
 * where it can, transforms the corners and extends or opens a batch. View and clip apply to later
 * additions only, so they must be set first.
 */
#include "display/render/draw_list.h"

namespace display {
namespace {

/// Gives the paint the material and the texture that it will be drawn with.
Paint Completed(Paint paint) {
  if (!paint.material) paint.material = Material::Default().Get();
  // An empty set counts as none, so that it batches with paints that have no properties.
  if (paint.properties && paint.properties->IsEmpty()) paint.properties = nullptr;
  if (paint.properties) {
    if (const Texture* own = paint.properties->GetTexture(PropertyId::MainTexture())) paint.texture = own;
  }
  if (!paint.texture) paint.texture = paint.material->MainTexture();
  if (!paint.texture) paint.texture = Texture::White().Get();
  return paint;
}

/// Switches to the atlas page that holds the paint's texture, if it may. Returns where the texture then lies.
Rect MoveToAtlas(Paint& paint) {
  const Texture::Packing& packing = paint.texture->PackedAt();
  if (!packing.page || !paint.material->GetShader().acceptsAtlas) return {0, 0, 1, 1};
  paint.texture = packing.page.Get();
  return packing.uv;
}

bool DrawsAlike(const Paint& a, const Paint& b) {
  if (a.material != b.material || a.texture != b.texture || a.pass != b.pass) return false;
  return a.properties == b.properties || (a.properties && b.properties && a.properties->SameValues(*b.properties));
}

}  // namespace

Affine FitToClip(const Rect& area) {
  // For x from -2 to 8 the scale is 0.2 and the origin -0.6, so 8 lands on 1.
  const Vec2 scale = Vec2{2, 2} / area.Size();
  return {.x = {scale.x, 0, 0}, .y = {0, scale.y, 0}, .origin = ToVec3(-area.Center() * scale)};
}

void DrawList::SetView(const Affine& worldToClip) {
  m_WorldToClip = worldToClip;
  // The clip was worked out through the old view and would not match the new one.
  m_Clip.reset();
}

void DrawList::SetClip(const std::optional<Rect>& area) {
  m_Clip.reset();
  if (!area) return;
  const Bounds box = TransformBounds(m_WorldToClip, {ToVec3(area->Center()), ToVec3(area->Size())});
  // An empty area must stay a clip, since no value would mean that nothing is cut.
  m_Clip = area->IsEmpty() ? Rect{} : box.XY();
}

void DrawList::Add(const Mesh& mesh, const Affine& toWorld, const Paint& paint, Rgba tint) {
  AddTriangles(mesh.vertices, mesh.indices, toWorld, paint, tint);
}

void DrawList::AddQuad(const Rect& rect, const Rect& uv, const Affine& toWorld, const Paint& paint, Rgba tint) {
  static constexpr uint32_t kIndices[] = {0, 1, 2, 2, 3, 0};
  AddTriangles(Mesh::Corners(rect, uv, Rgba32::White()), kIndices, toWorld, paint, tint);
}

void DrawList::Clear() {
  m_Corners.clear();
  m_Indices.clear();
  m_Batches.clear();
  m_Clip.reset();
}

void DrawList::AddTriangles(std::span<const Vertex> vertices, std::span<const uint32_t> indices, const Affine& toWorld,
                            const Paint& paint, Rgba tint) {
  if (indices.empty()) return;
  Paint complete = Completed(paint);
  const Rect part = MoveToAtlas(complete);
  const Affine toClip = m_WorldToClip * toWorld;
  const Rgba32 tint32 = Rgba32::From(tint);

  const auto first = static_cast<uint32_t>(m_Corners.size());
  for (const Vertex& vertex : vertices) {
    m_Corners.push_back({toClip.Point(vertex.position).XY(),
                         {part.x + vertex.uv.x * part.width, part.y + vertex.uv.y * part.height},
                         vertex.color * tint32});
  }

  // Comes before any index is added, as a new batch starts at the current end of the indices.
  Batch& batch = BatchFor(complete);
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    const uint32_t* triangle = &indices[i];
    // A triangle with an index past the vertices is dropped whole.
    if (std::max(triangle[0], std::max(triangle[1], triangle[2])) >= vertices.size()) continue;
    for (int corner = 0; corner < 3; ++corner) m_Indices.push_back(first + triangle[corner]);
  }
  batch.indexCount = m_Indices.size() - batch.firstIndex;
}

DrawList::Batch& DrawList::BatchFor(const Paint& paint) {
  // Only the last batch may grow: joining an earlier one would break the back-to-front order.
  if (m_Batches.empty() || m_Batches.back().clip != m_Clip || !DrawsAlike(m_Batches.back().paint, paint)) {
    m_Batches.push_back({paint, m_Clip, m_Indices.size()});
  }
  return m_Batches.back();
}

}  // namespace display
