/*
 * Builds the map's lattice of cells as one mesh and fades out the cells of an unlocked area on a
 * second graphic. Draw stores the cells and sizes, and a change of a cell's active flag marks the
 * mesh dirty so that BuildMesh runs again. The effect graphic copies its tile rectangles, sizes
 * and offset from the grid renderer, which therefore needs Init and Draw first. DoUnlock gives the
 * cells start times, OnUpdate requests rebuilds while the effect plays, and the effect's BuildMesh
 * ends it by deactivating the cells and emptying the set.
 */
#include "base/system/clock.h"
#include "base/system/random.h"
#include "engine/frame/frame.h"
#include "orvanta/utility/base_utility.h"
#include "project/map/map_grid.h"

namespace project {
namespace {

/// Milliseconds of the fixed-step clock.
float NowMilliseconds() { return static_cast<float>(engine::Frame::Time() * 1000); }

}  // namespace

DESCRIBE(MapGridRenderer, "Project.Runtime.MapGrid");
DESCRIBE(MapGridEffectRenderer, "Project.Runtime.MapGrid");

void MapGridRenderer::Init(Ptr<Material> setMaterial, Ref<Texture> textureAtlas) {
  // Tile 3 shows the upper right quarter, as tile 1 does: the atlases are drawn for it.
  m_UvMap = std::make_shared<const OrderedMap<int32_t, Rect>>(OrderedMap<int32_t, Rect>{{0, {0, 0.5f, 0.5f, 0.5f}},
                                                                                        {1, {0.5f, 0.5f, 0.5f, 0.5f}},
                                                                                        {2, {0, 0, 0.5f, 0.5f}},
                                                                                        {3, {0.5f, 0.5f, 0.5f, 0.5f}}});
  // The atlas goes into a copy, so the material passed in, or the default one, keeps its own
  // texture.
  const Ref<Material> copy = (setMaterial ? Ref<Material>(setMaterial) : Material::Default())->Copy();
  copy->SetMainTexture(std::move(textureAtlas));
  SetMaterial(copy);
  SetRaycastTarget(false);
}

const Texture* MapGridRenderer::MainTexture() const { return GetMaterial()->MainTexture(); }

void MapGridRenderer::Draw(const std::vector<Ref<MapGrid>>& grids, Vec2 cellSize, Vec2 textCellSize, Vec2 offset) {
  // At four vertices a cell, 16250 cells make exactly 65000 and pass; 16251 are refused before the
  // stored cells are touched.
  if (grids.size() * 4 >= kMaxVertices + 1) {
    Log::Error("顶点数量过多");
    return;
  }
  m_MapGrids.clear();
  for (const Ref<MapGrid>& grid : grids) {
    // Drawing the same cells again must not subscribe twice.
    grid->OnActiveChange.AddUnique(this, &Self::OnGridActiveChange);
    m_MapGrids.push_back(grid);
  }
  m_CellSize = cellSize;
  m_TextCellSize = textCellSize;
  m_Offset = offset;
  SetMeshDirty();
}

void MapGridRenderer::OnGridActiveChange(Ptr<MapGrid> grid, bool active) { SetMeshDirty(); }

void MapGridRenderer::OnDisabled() {
  for (const Ref<MapGrid>& grid : m_MapGrids) grid->OnActiveChange.Remove(this, &Self::OnGridActiveChange);
  Graphic::OnDisabled();
}

void MapGridRenderer::AddQuad(Mesh& mesh, const MapGrid& grid, Vec2 cellSize, Vec2 textCellSize, Vec2 offset,
                              const OrderedMap<int32_t, Rect>* uvMap, Rgba color) {
  // An index step is half a cell: with offset -400 and cell width 100, rows 3 gives x = -400 + 150
  // = -250, the tile's left edge. Note that rows runs along x and columns along y.
  const float x = offset.x + cellSize.x * static_cast<float>(grid.rows) * 0.5f;
  const float y = offset.y + cellSize.y * static_cast<float>(grid.columns) * 0.5f;
  const Rect uv = uvMap ? uvMap->GetOr(grid.textureIndex) : Rect{};
  const Rgba32 bytes = Rgba32::From({Clamp01(color.r), Clamp01(color.g), Clamp01(color.b), Clamp01(color.a)});
  // Read before the vertices are added, so the triangles refer to this cell's corners in a mesh
  // that may already hold others.
  const auto i = static_cast<uint32_t>(mesh.vertices.size());
  mesh.AddVertex({{x, y, 0}, {uv.x, uv.y}, bytes});
  mesh.AddVertex({{x + textCellSize.x, y, 0}, {uv.x + uv.width, uv.y}, bytes});
  mesh.AddVertex({{x, y + textCellSize.y, 0}, {uv.x, uv.y + uv.height}, bytes});
  mesh.AddVertex({{x + textCellSize.x, y + textCellSize.y, 0}, {uv.x + uv.width, uv.y + uv.height}, bytes});
  // The corners are lower left, lower right, upper left, upper right; both triangles run clockwise
  // with y pointing up.
  mesh.AddTriangle(i, i + 2, i + 1);
  mesh.AddTriangle(i + 2, i + 3, i + 1);
}

void MapGridRenderer::BuildMesh(Mesh& mesh) {
  for (const Ref<MapGrid>& grid : m_MapGrids) {
    AddQuad(mesh, *grid, m_CellSize, m_TextCellSize, m_Offset, m_UvMap.get(),
            grid->active() ? Rgba::White() : Rgba{0, 0, 0, 0});
  }
}

void MapGridEffectRenderer::OnFirstFrame() {
  if (!m_Initialized) Init();
}

// If no grid renderer is found, m_Initialized stays false: OnUpdate then requests nothing and the
// next DoUnlock tries again.
void MapGridEffectRenderer::Init() {
  const Ptr<SceneObject> parent = Owner()->Parent();
  const Ptr<MapGridRenderer> grid =
      parent ? parent->FindInChildren<MapGridRenderer>(engine::Inactive::Include) : nullptr;
  if (!grid) {
    Log::Error("MapGridEffectRenderer需要依赖父级网格渲染器 {0}", orvanta::BaseUtility::GetPath(Owner(), true));
    return;
  }
  m_MapGridRenderer = grid;
  m_UvMap = grid->UvMap();
  m_CellSize = grid->CellSize();
  m_TextCellSize = grid->TextCellSize();
  m_Offset = grid->Offset();
  SetMaterial(grid->GetMaterial()->Copy());
  m_Initialized = true;
  SetRaycastTarget(false);
}

const Texture* MapGridEffectRenderer::MainTexture() const { return GetMaterial()->MainTexture(); }

void MapGridEffectRenderer::DoUnlock(Ref<MapGridSet> grids) {
  if (!m_Initialized) Init();
  m_Grids = std::move(grids);
  m_EffectPlaying = true;
  const float now = NowMilliseconds();
  const auto& cells = m_Grids->grids;
  const auto n = static_cast<int32_t>(cells.size());
  if (n == 0) return;
  int64_t sumRows = 0, sumColumns = 0;
  for (const Ref<MapGrid>& grid : cells) sumRows += grid->rows, sumColumns += grid->columns;
  // Integer means: rows 0, 3 and 4 give 7 / 3 = 2, so the distances are 2, 1 and 2. The cell at 3
  // goes first, and the stable sort keeps the other two in their given order.
  const auto centreRows = static_cast<int32_t>(sumRows / n), centreColumns = static_cast<int32_t>(sumColumns / n);
  std::vector<Ref<MapGrid>> order = cells;
  std::ranges::stable_sort(order, {}, [&](const Ref<MapGrid>& grid) {
    return std::abs(grid->rows - centreRows) + std::abs(grid->columns - centreColumns);
  });
  Random random(static_cast<uint64_t>(Clock::Nanoseconds()));
  const int32_t base = n / 10;
  int32_t batch = 0;
  for (int32_t position = 0; position < n;) {
    // With 200 cells the size varies around 20 by up to 10. In small sets it can be zero or
    // negative; such a batch takes no cell but still raises the counter, which delays the cells
    // after it.
    const int32_t size = random.Int32(base - 10, base + 10);
    ++batch;
    for (int32_t k = 0; k < size && position < n; ++k, ++position) {
      // Drawn per cell, so neighbouring batches overlap: batch 1 starts after about 100 to 300 ms,
      // batch 3 after about 300 to 900 ms.
      const int32_t step = random.Int32(100, 300);
      m_GridStartTimes.Set(order[position], now + static_cast<float>(step * batch));
    }
  }
  SetMeshDirty();
}

std::optional<float> MapGridEffectRenderer::StartTime(const Ref<MapGrid>& grid) const {
  const float* time = m_GridStartTimes.Find(grid);
  return time ? std::optional(*time) : std::nullopt;
}

void MapGridEffectRenderer::OnUpdate() {
  // The alpha depends on the clock, so the mesh has to be rebuilt every frame while the effect
  // plays.
  if (m_Initialized && m_EffectPlaying && m_Grids) SetMeshDirty();
}

void MapGridEffectRenderer::BuildMesh(Mesh& mesh) {
  if (!m_Grids || m_Grids->grids.empty()) return;
  if (m_Grids->grids.size() * 4 > MapGridRenderer::kMaxVertices) {
    Log::Error("顶点数量过多 {0}", orvanta::BaseUtility::GetPath(Owner(), true));
    return;
  }
  bool finished = true;
  const float now = NowMilliseconds();
  for (const Ref<MapGrid>& grid : m_Grids->grids) {
    const float elapsed = now - m_GridStartTimes.GetOr(grid);
    // Opaque until the start time, then gone within 100 ms: 25 ms in, alpha is 0.75.
    const float alpha = elapsed > 0 ? 1 - Clamp01(elapsed / 100) : 1;
    if (alpha != 0) finished = false;
    MapGridRenderer::AddQuad(mesh, *grid, m_CellSize, m_TextCellSize, m_Offset, m_UvMap.get(), {1, 1, 1, alpha});
  }
  if (!finished) return;
  // set_active raises an event, so the loop walks a copy that stays valid even if a handler
  // changes the shared set.
  for (const Ref<MapGrid>& grid : std::vector<Ref<MapGrid>>(m_Grids->grids)) {
    if (grid->active()) grid->set_active(false);
  }
  m_Grids->grids.clear();
  m_EffectPlaying = false;
}

}  // namespace project
