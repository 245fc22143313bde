#include "display/tilemap/tilemap_collider.h"

namespace display {

DESCRIBE(TilemapCollider, "Engine").With(OnePerObject{}).With(Requires<Tilemap>());

const Contours& TilemapCollider::GetOutlines() const {
  const Ptr<Tilemap> tilemap = GetTilemap();
  if (!tilemap) {
    m_Outlines.clear();
    m_SeenTilemap = nullptr;
    return m_Outlines;
  }
  if (Same(m_SeenTilemap, tilemap) && m_SeenVersion == tilemap->Version()) return m_Outlines;

  // Whole cells are joined into strips first: the union of many small touching squares is slow, and of a few long
  // strips it is quick. Other shapes are merged a batch at a time for the same reason.
  Contours shapes;
  Contours pieces = tilemap->CellStrips([&](Vec3i cell, const TileData& data) {
    if (data.colliderType != TileColliderType::Sprite || !data.sprite) {
      return data.colliderType == TileColliderType::Grid;
    }
    const Rect& rect = data.sprite->LocalRect();
    const Vec3 center = tilemap->GetCellCenterLocal(cell);
    Contour shape;
    for (const Vec2 corner : {rect.Min(), Vec2{rect.Max().x, rect.y}, rect.Max(), Vec2{rect.x, rect.Max().y}}) {
      shape.push_back(data.transform.Point(corner) + center.XY());
    }
    if (SignedArea(shape) < 0) std::ranges::reverse(shape);
    if (SignedArea(shape) != 0) shapes.push_back(std::move(shape));
    return false;
  });
  constexpr size_t kBatch = 256;
  for (size_t first = 0; first < shapes.size(); first += kBatch) {
    const Contours batch(shapes.begin() + static_cast<ptrdiff_t>(first),
                         shapes.begin() + static_cast<ptrdiff_t>(std::min(first + kBatch, shapes.size())));
    std::ranges::move(MergeOutlines(batch, 0, 0), std::back_inserter(pieces));
  }
  m_Outlines = MergeOutlines(pieces, 0, 0);
  m_SeenTilemap = tilemap.Get();
  m_SeenVersion = tilemap->Version();
  return m_Outlines;
}

}  // namespace display
