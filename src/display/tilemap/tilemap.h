#pragma once

#include "display/common.h"
#include "display/navigation/navigation_source.h"
#include "display/physics/polygons.h"
#include "display/tilemap/cell_chunks.h"
#include "display/tilemap/grid.h"
#include "display/tilemap/tile.h"

namespace display {

/// A box of cells: from `position` up to, not including, `position + size`.
struct CellBox {
  RECORD(CellBox);

  Vec3i position;
  Vec3i size;

  Vec3i End() const { return position + size; }
  bool Contains(Vec3i cell) const;
  friend bool operator==(const CellBox&, const CellBox&) = default;
};

/// One key of the rows that a file paints with.
struct TilemapKey {
  RECORD(TilemapKey);

  /// One character, neither "." nor a space, which stand for an empty cell.
  std::string key;
  Ref<TileBase> tile;
};

/// On the copy of a tile's object that a tilemap keeps at the cell. A copy of the whole tilemap makes its own.
class CellObject : public Component {
  REFLECTED(CellObject);
};

/// Tiles by cell, in the Grid on its object or above. Files paint it with rows of keys, the first row at the top:
///
///     "Tilemap": {"palette": [["g", "grass"], ["w", "water"]], "origin": [0, 0], "rows": ["ww.", "gwg", "ggg"]}
///
/// puts the last row's first key at `origin`; x grows along a row and y from row to row. A navigation build takes every
/// cell that holds a tile as ground. Main thread only.
class Tilemap : public Component, public NavigationSourceProvider {
  REFLECTED(Tilemap);

 public:
  ~Tilemap() override;

  /// Multiplies the colour of every cell.
  Rgba color = Rgba::White();
  /// Where in its cell a tile's sprite has its pivot.
  Vec3 tileAnchor{0.5f, 0.5f, 0};

  /// Throws when there is none.
  Grid& LayoutGrid() const;

  Ptr<TileBase> GetTile(Vec3i cell) const;
  bool HasTile(Vec3i cell) const { return m_Store.tiles.contains(cell); }
  /// Null empties the cell. The cell and its eight neighbours are refreshed, and so is whatever its old and new tiles
  /// refresh.
  void SetTile(Vec3i cell, Ptr<TileBase> tile);
  void ClearAllTiles();
  int TileCount() const { return static_cast<int>(m_Store.tiles.size()); }
  /// The smallest box around the cells that hold a tile; empty when there are none.
  CellBox CellBounds() const;
  /// The cells that hold a tile, in no order.
  std::vector<Vec3i> Cells() const;
  /// Visits every cell that holds a tile, in no order, with its data. `visit` must not change the tilemap.
  void ForEachTile(const std::function<void(Vec3i cell, const TileData& data)>& visit) const;

  /// Makes the cell ask its tile again.
  void RefreshTile(Vec3i cell);
  void RefreshAllTiles();

  /// As the tile says, with this tilemap's colour and transform of the cell. Null for an empty cell.
  const TileData* GetTileData(Vec3i cell) const;
  /// The frames that the cell shows in turn, when its tile animates it.
  const TileAnimationData* GetTileAnimation(Vec3i cell) const;
  Ptr<Sprite> GetSprite(Vec3i cell) const;
  TileColliderType GetColliderType(Vec3i cell) const;
  /// The copy of the tile's object at the cell, once the tilemap is awake.
  Ptr<SceneObject> GetInstantiatedObject(Vec3i cell) const;

  /// The cell's own colour and transform, under those of its tile unless its flags lock them.
  void SetColor(Vec3i cell, Rgba color);
  void SetTransformMatrix(Vec3i cell, const Affine& transform);

  // In the tilemap's own space, which is its object's; the grid's layout and cell size apply.
  Vec3 CellToLocal(Vec3i cell) const;
  Vec3 CellToWorld(Vec3i cell) const { return GetTransform()->ToWorld(CellToLocal(cell)); }
  Vec3i LocalToCell(Vec3 point) const;
  Vec3i WorldToCell(Vec3 point) const { return LocalToCell(GetTransform()->ToLocal(point)); }
  /// Where a tile's sprite has its pivot.
  Vec3 GetCellCenterLocal(Vec3i cell) const;
  Vec3 GetCellCenterWorld(Vec3i cell) const { return GetTransform()->ToWorld(GetCellCenterLocal(cell)); }
  Vec3 CellSize() const { return LayoutGrid().cellSize; }

  /// The outlines, in its own space, of the cells that pass `counts`, joined along x into strips that do not overlap.
  /// They run counter-clockwise. `counts` sees every cell that holds a tile once.
  Contours CellStrips(const std::function<bool(Vec3i cell, const TileData& data)>& counts) const;

  /// Counts up with every change of a cell's tile or data.
  uint64_t Version() const { return m_Version; }

 protected:
  void OnCreated() override;
  void OnFieldsChanged() override;
  /// It may lie in another grid now.
  void OnParentChanged() override;
  void CollectNavigationAreas(const Affine& space, Contours& areas) const override;

 private:
  friend class TilemapRenderer;

  struct Cell {
    Ref<TileBase> tile;
    TileData data;
    std::shared_ptr<const TileAnimationData> animation;
    bool stale = true;
    Weak<SceneObject> object;
    Ref<Template> objectMadeFrom;
  };

  /// What the cells were last painted from.
  struct Painted {
    std::vector<std::string> rows;
    Vec3i origin;
    std::vector<std::pair<std::string, const TileBase*>> palette;
    friend bool operator==(const Painted&, const Painted&) = default;
  };

  const Cell* Fresh(Vec3i cell) const;
  void Freshen(Vec3i cell, Cell& state) const;
  void Paint();
  /// After any change of a cell's tile or data.
  void Changed();
  void SyncObjects();
  void SyncObject(Vec3i cell, Cell& state);
  /// Stands a cell's object as the cell's transform puts its sprite.
  void Place(Transform& pose, Vec3i cell, const Affine& turn) const;

  /// All that the tilemap holds. It is a described field, so that a copy of the tilemap has it too, but no file can
  /// write it.
  struct Store {
    CellChunks<Cell> tiles;
    std::unordered_map<Vec3i, Rgba> colors;
    std::unordered_map<Vec3i, Affine> transforms;
    Painted painted;
  };

  std::vector<TilemapKey> m_Palette;
  Vec3i m_Origin;
  std::vector<std::string> m_Rows;
  mutable Store m_Store;
  std::vector<Vec3i> m_ObjectsToSync;
  mutable std::optional<CellBox> m_Bounds;
  mutable Weak<Grid> m_Grid;
  uint64_t m_Version = 0;
};

}  // namespace display
