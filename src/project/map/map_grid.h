#pragma once

#include "binding/provider/general/reference.h"
#include "display/ui/graphic.h"
#include "forms/ui_extension/scroll_view_for_free.h"
#include "project/common.h"

namespace project {

/// One cell of the world map's grid, shown while its island area is locked.
class MapGrid : public RefCounted {
 public:
  MapGrid(int32_t rows, int32_t columns, int32_t textureIndex)
      : rows(rows), columns(columns), textureIndex(textureIndex) {}

  /// Lattice indices along x and y.
  int32_t rows;
  int32_t columns;
  /// The atlas tile it shows.
  int32_t textureIndex;

  bool active() const { return m_Active; }
  /// Raises OnActiveChange only on a change.
  void set_active(bool active);
  Event<Ptr<MapGrid>, bool> OnActiveChange;

 private:
  bool m_Active = false;
};

/// Cells in the order they were added. Shared: the unlock effect empties the very set it was given.
struct MapGridSet : RefCounted {
  std::vector<Ref<MapGrid>> grids;
};

/// On each island item of the world map: which island it is.
class MapItemHelper : public Component {
  REFLECTED(MapItemHelper);

 public:
  /// Its value is the island's tid, as an Int64.
  Weak<DPReference> islandTid;
};

class MapGridRenderer;
class MapGridEffectRenderer;

/// Lays a staggered lattice of cells over the world map, gives each cell to the island area it lies in or nearest to,
/// shows the cells of locked areas, and plays the unlock effect when an area opens.
class MapGridManager : public Component {
  REFLECTED(MapGridManager);

 public:
  static Ptr<MapGridManager> Instance() { return s_Instance; }

  Weak<forms::ScrollViewForFree> scrollViewBase;
  Ref<Material> material;
  /// Two by two tiles.
  Ref<Texture> textureAtlas;
  int32_t textureCount = 1;
  /// Neighbouring lattice positions lie half a cell apart.
  Vec2 cellSize;
  /// The size of each drawn tile.
  Vec2 textureCellSize;
  /// A rectangle; the grid mesh lives on it and the lattice covers it.
  Weak<RectTransform> content;

  /// At the end of every rebuild that draws.
  Event<> GridReloadCompleteEvent;

  /// By island area; -1 holds the cells when there are no areas. None before the first rebuild.
  const OrderedMap<Tid, Ref<MapGridSet>>* GetMapGrids() const {
    return m_AreaGridSetMap ? &*m_AreaGridSetMap : nullptr;
  }
  const std::vector<Ref<MapGrid>>& MapGrids() const { return m_MapGrids; }
  void ResetGridState(Tid jumpArea);
  void UnlockArea(Tid areaId);

  Ref<MapGrid> CreateGrid(int32_t rows, int32_t columns);
  void Reload();
  /// The island items of each area, joined in the scroll view's order.
  OrderedMap<Tid, std::vector<Vec2>> CalcAreaPolygon() const;

  /// Where the line meets the border of [0, width] x [0, height].
  static std::optional<std::pair<Vec2, Vec2>> CalculateIntersectionPoints(float width, float height, Vec2 midPoint,
                                                                          Vec2 perpDirection);
  /// The faces of a plane graph, each once from every one of its vertices.
  static std::vector<std::vector<Vec2>> CalculatePolygons(std::vector<Vec2>& vertices,
                                                          const OrderedMap<Vec2, std::vector<Vec2>>& graph);
  /// The neighbour reached by the widest counter-clockwise turn; (0, -1) for none.
  static Vec2 FindNextVertex(const OrderedMap<Vec2, std::vector<Vec2>>& graph, Vec2 currentVertex, Vec2 frontVertex);

  /// The seed counter of the tiles, for the whole process.
  static inline int32_t _randomSeed = 1;

 private:
  void OnFirstFrame() override;
  void OnDestroyed() override;
  void OnItemPositionChanged();

  Weak<MapGridRenderer> m_GridRenderer;
  Weak<MapGridEffectRenderer> m_GridEffectRenderer;
  Vec2 m_MeshOffset;
  Weak<RectTransform> m_Content;
  std::optional<OrderedMap<Tid, std::vector<Vec2>>> m_AreaPolygonMap;
  std::optional<OrderedMap<Tid, Ref<MapGridSet>>> m_AreaGridSetMap;
  std::vector<Ref<MapGrid>> m_MapGrids;

  static inline Weak<MapGridManager> s_Instance;
};

/// Draws the grid as one mesh: a quad a cell, opaque while the cell is locked.
class MapGridRenderer : public display::Graphic {
  REFLECTED(MapGridRenderer);

 public:
  void Init(Ptr<Material> setMaterial, Ref<Texture> textureAtlas);
  /// Refuses more cells than one mesh can hold, and keeps the previous ones.
  void Draw(const std::vector<Ref<MapGrid>>& grids, Vec2 cellSize, Vec2 textCellSize, Vec2 offset);
  void OnGridActiveChange(Ptr<MapGrid> grid, bool active);

  Vec2 CellSize() const { return m_CellSize; }
  Vec2 TextCellSize() const { return m_TextCellSize; }
  Vec2 Offset() const { return m_Offset; }
  const std::shared_ptr<const OrderedMap<int32_t, Rect>>& UvMap() const { return m_UvMap; }
  const Texture* MainTexture() const override;

  /// The quad of a cell, in the order the meshes add them.
  static void AddQuad(Mesh& mesh, const MapGrid& grid, Vec2 cellSize, Vec2 textCellSize, Vec2 offset,
                      const OrderedMap<int32_t, Rect>* uvMap, Rgba color);
  static constexpr size_t kMaxVertices = 65000;

 protected:
  void BuildMesh(Mesh& mesh) override;
  void OnDisabled() override;

 private:
  std::shared_ptr<const OrderedMap<int32_t, Rect>> m_UvMap;
  std::vector<Ref<MapGrid>> m_MapGrids;
  Vec2 m_CellSize, m_TextCellSize, m_Offset;
};

/// Beneath the grid: draws an unlocked area's cells and fades them out from the middle outwards, in random batches.
class MapGridEffectRenderer : public display::Graphic {
  REFLECTED(MapGridEffectRenderer);

 public:
  void Init();
  void DoUnlock(Ref<MapGridSet> grids);
  bool EffectPlaying() const { return m_EffectPlaying; }
  /// Milliseconds of the fixed-step clock.
  std::optional<float> StartTime(const Ref<MapGrid>& grid) const;
  const Texture* MainTexture() const override;

 protected:
  void BuildMesh(Mesh& mesh) override;

 private:
  void OnFirstFrame() override;
  void OnUpdate() override;

  Weak<MapGridRenderer> m_MapGridRenderer;
  std::shared_ptr<const OrderedMap<int32_t, Rect>> m_UvMap;
  Vec2 m_CellSize, m_TextCellSize, m_Offset;
  bool m_Initialized = false;
  bool m_EffectPlaying = false;
  Ref<MapGridSet> m_Grids;
  OrderedMap<Weak<MapGrid>, float> m_GridStartTimes;
};

}  // namespace project
