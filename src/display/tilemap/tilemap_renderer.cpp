/*
 * Draws the cells of a Tilemap that a view can see, one quad for each cell with a sprite. The
 * view's area is turned into a range of cells, widened by a margin and cut to the tilemap's
 * bounds; the range is then walked layer by layer from the back, and Draw places each sprite and
 * picks its animation frame. Cells come through the tilemap's Fresh, so stale ones are worked out
 * during the walk.
 */
#include "display/tilemap/tilemap_renderer.h"

#include "engine/frame/frame.h"

namespace display {

DESCRIBE(TilemapRenderer, "Engine")
    .With(OnePerObject{})
    .With(Requires<Tilemap>())
    .Field(FIELD(chunkSize))
    .Field(FIELD(maxChunkCount))
    .Field(FIELD(maxFrameAge));

namespace {

/// The box in the tilemap's space around cells from `low` up to `high`, with both corners' cells whole.
Bounds LocalBoxOf(const Grid& grid, Vec3i low, Vec3i high) {
  Vec3 min{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), 0};
  Vec3 max = -min;
  // All four corner cells are needed: in an isometric layout the extremes of x and of y lie at
  // different corners.
  for (const Vec3i corner : {low, Vec3i{high.x, low.y, 0}, Vec3i{low.x, high.y, 0}, high}) {
    for (const Vec2& point : grid.CellCorners({corner.x, corner.y, 0})) {
      min = {std::min(min.x, point.x), std::min(min.y, point.y), 0};
      max = {std::max(max.x, point.x), std::max(max.y, point.y), 0};
    }
  }
  min.z = grid.CellToLocal({0, 0, low.z}).z;
  max.z = grid.CellToLocal({0, 0, high.z + 1}).z;
  return Bounds::FromMinMax(min, max);
}

// The map as it acts after a shift by `by`: the axes stay and only the origin moves.
Affine Shifted(const Affine& map, Vec3 by) {
  Affine shifted = map;
  shifted.origin = map.Point(by);
  return shifted;
}

}  // namespace

Bounds TilemapRenderer::LocalBounds() const {
  const Ptr<Tilemap> tilemap = GetTilemap();
  if (!tilemap || tilemap->TileCount() == 0) return {};
  const CellBox box = tilemap->CellBounds();
  const Vec3i margin{kCullingMargin, kCullingMargin, 0};
  // End() lies one past the last cell, so one is taken off: position 0 and size 3 end at cell 2.
  return LocalBoxOf(tilemap->LayoutGrid(), box.position - margin, box.End() - Vec3i{1, 1, 1} + margin);
}

bool TilemapRenderer::ShowsIn(const View& view) const {
  const Ptr<Tilemap> tilemap = GetTilemap();
  return tilemap && tilemap->TileCount() != 0 && Renderer::ShowsIn(view);
}

template <class Visit>
void TilemapRenderer::ForEachCellInView(const Tilemap& tilemap, const View& view, Visit visit) const {
  const CellBox box = tilemap.CellBounds();
  if (tilemap.TileCount() == 0) return;
  const Transform& transform = *GetTransform();
  Vec2i low{std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()};
  Vec2i high = -low;
  const Rect& area = view.area;
  // The object may be turned against the view, so each corner can set either limit.
  for (const Vec2 corner : {area.Min(), Vec2{area.Max().x, area.y}, Vec2{area.x, area.Max().y}, area.Max()}) {
    const Vec3i cell = tilemap.LocalToCell(transform.ToLocal(ToVec3(corner)));
    low = {std::min(low.x, cell.x), std::min(low.y, cell.y)};
    high = {std::max(high.x, cell.x), std::max(high.y, cell.y)};
  }
  const Vec3i end = box.End();
  // The margin lets sprites that reach out of their cells show at the view's edge. Cutting to the
  // bounds keeps a wide view from walking empty cells.
  low = {std::max(low.x - kCullingMargin, box.position.x), std::max(low.y - kCullingMargin, box.position.y)};
  high = {std::min(high.x + kCullingMargin, end.x - 1), std::min(high.y + kCullingMargin, end.y - 1)};
  if (low.x > high.x || low.y > high.y) return;

  const bool isometric = tilemap.LayoutGrid().cellLayout == GridLayout::Isometric;
  for (int32_t z = box.position.z; z < end.z; ++z) {
    if (isometric) {
      // Along the diagonals, from the farthest (the greatest x + y) forward.
      for (int32_t sum = high.x + high.y; sum >= low.x + low.y; --sum) {
        // Keeps x and sum - x both in range. With low (0, 0) and high (2, 1), the sum 2 runs x
        // from 1 to 2: cells (1, 1) and (2, 0).
        for (int32_t x = std::max(low.x, sum - high.y); x <= std::min(high.x, sum - low.y); ++x) {
          if (const Vec3i cell{x, sum - x, z}; const auto* state = tilemap.Fresh(cell)) visit(cell, *state);
        }
      }
    } else {
      for (int32_t y = high.y; y >= low.y; --y) {
        for (int32_t x = low.x; x <= high.x; ++x) {
          if (const Vec3i cell{x, y, z}; const auto* state = tilemap.Fresh(cell)) visit(cell, *state);
        }
      }
    }
  }
}

std::vector<Vec3i> TilemapRenderer::CellsInView(const View& view) const {
  std::vector<Vec3i> cells;
  if (const Ptr<Tilemap> tilemap = GetTilemap())
    ForEachCellInView(*tilemap, view, [&](Vec3i cell, const auto&) { cells.push_back(cell); });
  return cells;
}

void TilemapRenderer::Draw(DrawList& list, const View& view) {
  const Ptr<Tilemap> tilemap = GetTilemap();
  if (!tilemap) return;
  const Affine& toWorld = ToWorld();
  const double time = Frame::Time();
  const Grid& grid = tilemap->LayoutGrid();
  ForEachCellInView(*tilemap, view, [&](Vec3i cell, const auto& state) {
    const TileData& data = state.data;
    const Sprite* sprite = data.sprite.Get();
    if (const TileAnimationData* animation = state.animation.get()) {
      const double frame = std::floor((time + animation->startTime) * animation->speed);
      const auto count = static_cast<double>(animation->sprites.size());
      // fmod keeps the sign, so the count is added and the remainder taken again: frame -1 of 4
      // becomes 3. A frame that is not finite shows the first sprite.
      const double index = std::isfinite(frame) ? std::fmod(std::fmod(frame, count) + count, count) : 0;
      sprite = animation->sprites[std::min(static_cast<size_t>(index), animation->sprites.size() - 1)].Get();
    }
    if (!sprite) return;
    // Read from the right: the tile's transform about the sprite's pivot, then the shift to the
    // cell's anchor, then the object's place in the world.
    const Affine place = Shifted(toWorld, grid.CellToLocal(cell, tilemap->tileAnchor)) * data.transform;
    list.AddQuad(sprite->LocalRect(), sprite->Uv(), place, PaintOf(0, sprite->GetTexture().Get()),
                 tilemap->color * data.color);
  });
}

}  // namespace display
