/*
 * Turns a tilemap's cells into merged collision outlines, and keeps the result until the tilemap
 * or its version changes. Callers get a reference to that stored result, so a later call may
 * replace its contents.
 */
#include "engine/tilemap/tilemap_collider.h"

namespace engine {

DESCRIBE(TilemapCollider, "Engine").With(OnePerObject{}).With(Requires<Tilemap>());

const Contours& TilemapCollider::GetOutlines() const {
  const Ptr<Tilemap> tilemap = GetTilemap();
  if (!tilemap) {
    m_Outlines.clear();
    m_SeenTilemap = nullptr;
    return m_Outlines;
  }
  if (Same(m_SeenTilemap, tilemap) && m_SeenVersion == tilemap->Version()) return m_Outlines;

  Contours shapes;
  shapes.reserve(tilemap->TileCount());
  const Grid& grid = tilemap->LayoutGrid();
  for (const Vec3i cell : tilemap->Cells()) {
    const TileData& data = *tilemap->GetTileData(cell);
    Contour shape;
    if (data.colliderType == TileColliderType::Grid) {
      const std::array<Vec2, 4> corners = grid.CellCorners(cell);
      shape.assign(corners.begin(), corners.end());
    } else if (data.colliderType == TileColliderType::Sprite && data.sprite) {
      const Rect& rect = data.sprite->LocalRect();
      const Vec3 center = tilemap->GetCellCenterLocal(cell);
      // The corners go round the rectangle: from (0, 0) to (2, 1) they are (0, 0), (2, 0), (2, 1),
      // (0, 1).
      for (const Vec2 corner : {rect.Min(), Vec2{rect.Max().x, rect.y}, rect.Max(), Vec2{rect.x, rect.Max().y}}) {
        shape.push_back(data.transform.Point(corner) + center.XY());
      }
    }
    if (shape.empty() || SignedArea(shape) == 0) continue;
    // A mirroring transform turns the corner order round; after this, every shape passed to the
    // merge has a positive area.
    if (SignedArea(shape) < 0) std::ranges::reverse(shape);
    shapes.push_back(std::move(shape));
  }
  m_Outlines = MergeOutlines(shapes, 0, 0);
  m_SeenTilemap = tilemap.Get();
  m_SeenVersion = tilemap->Version();
  return m_Outlines;
}

}  // namespace engine
