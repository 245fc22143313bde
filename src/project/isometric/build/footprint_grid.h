// The footprint components: the blocks of cells that buildings, carpets and ship modules cover, drawn as grids, and the
// marker of a sprite's own cell.
#pragma once

#include "engine/scene/component.h"
#include "project/common.h"
#include "project/isometric/build/build_grid.h"
#include "project/isometric/build/footprint.h"

namespace project {

/// What the footprint members share: a diamond of `size` cells standing on its bottom vertex at the object's origin,
/// given to the grid on the same object. Several footprints of one class may share one grid, each with its own colour:
/// the grid shows the colour of the last one enabled, and goes dark with the last one disabled. Main thread.
class FootprintGridForIsometric : public Component {
  REFLECTED(FootprintGridForIsometric);

 public:
  /// The diamond's corners for that cell size and footprint, in the object's space.
  struct Corners {
    Vec3 left, right, top, bottom;
  };
  static Corners CornersOf(Vec2 gridSize, Vec2i size);

  void ReBuild() { DrawGrid(); }
  /// Copies the settings into the grid and redraws it.
  void DrawGrid();
  /// The grid's redraw: the footprint's diamond in place of the grid's one cell.
  void OnGridRebuild();
  Ptr<BuildGridForIsometric> Grid() const { return m_BuildGridForIsometric; }

  /// Half-width and half-height of one cell.
  Vec2 gridSize;
  Rgba gridColor = Rgba::White();
  int32_t sortingLayer = 0;
  float outlineWidth = 0;
  Rgba outlineColor = Rgba::White();
  /// Cells along the lattice's two diagonals.
  Vec2i size;

 protected:
  /// Whether the outline settings reach the grid.
  virtual bool HasOutline() const { return true; }
  void CopySettings();

  /// Takes the grid, whose redraws then draw the footprint; the settings reach the grid with the first frame.
  void OnCreated() override;
  void OnEnabled() override;
  void OnFirstFrame() override { DrawGrid(); }
  void OnDisabled() override;

 private:
  Weak<BuildGridForIsometric> m_BuildGridForIsometric;
};

/// A footprint of one kind of the placement rules, which answers for its block from its own settings.
template <class Kind>
class FootprintOf : public FootprintGridForIsometric, public Kind {
 public:
  Vec2 GridSize() const override { return gridSize; }
  Vec2i Size() const override { return size; }
  void SetSize(Vec2i value) override {
    size = value;
    DrawGrid();
  }
};

/// A footprint that the footprint registry lists from its creation to its end. Its settings reach the grid as it is
/// created, without a redraw.
class ListedFootprint : public FootprintOf<IBuildMultipleGridForIsometric> {
 protected:
  void OnCreated() override {
    FootprintOf::OnCreated();
    CopySettings();
    Register(this);
  }
  void OnDestroyed() override { UnRegister(this); }
};

/// A building's footprint, which takes part in the placement rules.
class BuildMultipleGridForIsometric : public ListedFootprint {
  REFLECTED(BuildMultipleGridForIsometric);
};

/// A carpet's footprint: carpets are compared only with carpets, and take no cells from what stands on them.
class DecorationCarpetMultipleGridForIsometric : public ListedFootprint {
  REFLECTED(DecorationCarpetMultipleGridForIsometric);

 public:
  bool IsCarpet() const override { return true; }
};

/// A ship's or module's footprint. Never listed: the ship overlays find these by a scene search.
class ShipMultipleGridForIsometric : public FootprintOf<IBuildMultipleGridBaseForIsometric> {
  REFLECTED(ShipMultipleGridForIsometric);

 protected:
  bool HasOutline() const override { return false; }
};

/// Marks a sprite's own cell: a one-cell grid of `size` units, hidden from its first frame until something enables it.
class SpriteGridForIsometric : public Component {
  REFLECTED(SpriteGridForIsometric);

 public:
  static constexpr float RATIO = 0.5f;
  static constexpr float WIDTH_UNIT = 0.1f;

  float Width() const { return width * static_cast<float>(size); }
  float Height() const { return ratio * width * static_cast<float>(size); }

  float ratio = RATIO;
  float width = WIDTH_UNIT;
  int32_t size = 3;

 protected:
  void OnCreated() override;
  void OnEnabled() override;
  void OnFirstFrame() override { SetEnabled(false); }
  void OnDisabled() override;

 private:
  Weak<BuildGridForIsometric> m_BuildGridForIsometric;
};

}  // namespace project
