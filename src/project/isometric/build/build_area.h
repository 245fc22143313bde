// The buildable area of a scene for one interaction tag: the lattice queries that placement uses, the set of buildable
// cells built from the scene's configurations on the worker, and the outline drawn from the same build.
#pragma once

#include "engine/scene/component.h"
#include "project/common.h"
#include "project/isometric/build/lattice.h"
#include "project/isometric/build/outline.h"
#include "toolkit/asset/asset_load_by_in_view.h"

namespace display {
class LineRenderer;
class Material;
}  // namespace display

namespace project {

class BuildAreaLineConfigForIsometric;
class TilemapColliderCombine2D;

/// One per interaction tag and scene. Queries and the build cycle run on the main thread; the build job fills the cell
/// map on the worker, under the map's own lock.
class BuildAreaLineForIsometric : public Component, public toolkit::IAssetLoading {
  REFLECTED(BuildAreaLineForIsometric);

 public:
  /// The buildable cells, each with the hash code of the configuration that supplied it first. Every read and write
  /// holds its lock, for one operation or one copy.
  class LockedCellMap {
   public:
    bool Contains(Vec2i cell) const;
    size_t Size() const;
    /// A copy of the cells, in the order they were added.
    OrderedSet<Vec2i> Cells() const;
    /// Keeps a cell that the map holds already.
    void TryAdd(Vec2i cell, int32_t hashCode);
    /// Drops every cell but those supplied by the configurations kept.
    void ClearExcept(const OrderedSet<int32_t>& kept);

   private:
    mutable std::mutex m_Mutex;
    OrderedMap<Vec2i, int32_t> m_Cells;
  };
  using Polylines = std::vector<IsometricOutline::Polyline>;

  static Ptr<BuildAreaLineForIsometric> GetBuildAreaLine(int64_t interactionTagId, bool onlyActive = false);
  static Ptr<BuildAreaLineForIsometric> GetBuildAreaLine(int64_t interactionTagId, int32_t sceneHandle);
  /// Every area that serves its tag in its scene, running or not, by tag in the order first seen.
  static std::vector<Ptr<BuildAreaLineForIsometric>> All();
  /// The lattice's parity origin for that cell size: the "Line" root of the first running area, in lattice points.
  static Vec2i ParityOrigin(Vec2 cellSize);

  static IsometricLattice::Cell GetCellPosition(Vec2 cellSize, Vec2 point, bool nearest);
  IsometricLattice::Cell GetCellPosition(Vec2 point, bool nearest) const {
    return GetCellPosition(cellSize, point, nearest);
  }
  static Vec2 CalcAlignment(Vec2 point, Vec2 cellSize);
  Vec2 CalcAlignment(Vec2 point) const { return CalcAlignment(point, cellSize); }
  /// The footprint's cells outside the area; none before the area was first built.
  std::vector<Vec2i> GetIllegalCell(Vec2i position, Vec2i size) const;
  /// The cells of footprint A that footprint B covers too.
  static std::vector<Vec2i> GetIllegalCell(Vec2i positionA, Vec2i sizeA, Vec2i positionB, Vec2i sizeB) {
    return IsometricLattice::Overlap(positionA, sizeA, positionB, sizeB);
  }
  /// Where to put a new object of that size: the free place nearest to the middle of the screen.
  Vec3 GetCenterCell(Vec2i size) const;
  /// The vertex touches a cell of the area.
  bool PointIsValid(Vec2i vertex) const;

  /// Starts a build, or defers it to the end of the frame while it cannot run.
  void BuildLine();
  void ReBuildLine() { BuildLine(); }
  /// Moves the "Line" root, making it first when missing.
  void SetOffset(Vec3 offset);
  const LockedCellMap& CellMap() const { return m_CellMap; }
  bool IgnoreUnActive() const { return m_IgnoreUnActive; }
  void SetIgnoreUnActive(bool ignore) { m_IgnoreUnActive = ignore; }
  bool IsLoading() const override { return m_Building; }
  /// Whether it serves its tag in its scene: a second area of a tag in one scene does not.
  bool IsRegistered() const { return m_BuildState.has_value(); }
  Ptr<SceneObject> LineRoot() const { return m_LineRoot; }

  /// Applies one direction's polylines to the line objects under `lines`, reusing them by name. Main thread.
  void CreateLines(Ptr<SceneObject> lines, Ptr<BuildAreaLineConfigForIsometric> config, const Polylines& polylines);
  /// The line object of that name under the parent, made when missing.
  Ptr<LineRenderer> CreateLine(Ptr<SceneObject> parent, const std::string& name,
                               Ptr<TilemapColliderCombine2D> combiner);

  /// Half-width and half-height of one cell.
  Vec2 cellSize;
  Rgba lineColor = Rgba::White();
  /// In world units.
  float lineWidth = 0.05f;
  Ref<Material> material;
  int64_t interactionTagId = 0;
  /// Added to the outline's sorting order.
  int32_t sortingLayerOffset = 0;
  /// Chains the outline's segments into long polylines.
  bool optimizing = true;

 protected:
  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnDestroyed() override;

 private:
  struct Built {
    int32_t hashCode = 0;
    bool isStatic = false;
    Polylines x, y;
  };
  struct Job;

  static inline OrderedMap<int64_t, std::vector<Weak<BuildAreaLineForIsometric>>> s_BuildAreaLineMap;

  bool Considers(const BuildAreaLineConfigForIsometric& config) const;
  void Defer();
  void MakeLineRoot();
  void HideLines();
  void Complete(Job& job);

  LockedCellMap m_CellMap;
  bool m_IgnoreUnActive = false;
  Weak<SceneObject> m_LineRoot;
  /// The static configurations built in already; none while unregistered.
  std::optional<OrderedSet<int32_t>> m_BuildState;
  /// Their outline from the build that took them in, which later builds keep along with their cells.
  OrderedMap<int32_t, Built> m_StaticLines;
  bool m_Building = false;
  /// Main thread only.
  std::vector<Weak<BuildAreaLineConfigForIsometric>> m_AsyncBuildingList;
};

}  // namespace project
