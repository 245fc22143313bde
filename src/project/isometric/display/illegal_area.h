// The overlays that paint, over a footprint being placed, the cells where it breaks a placement rule, and tell the
// binding layer whether any cell does.
#pragma once

#include "display/render/mesh.h"
#include "engine/frame/application.h"
#include "engine/scene/component.h"
#include "project/common.h"

namespace display {
class MeshRenderer;
}  // namespace display

namespace binding {
class DPStorage;
}  // namespace binding

namespace project {

class BuildAreaLineForIsometric;
class BuildConnectorAndInfoForIsometric;
class IBuildMultipleGridBaseForIsometric;
class IBuildMultipleGridForIsometric;
class ShipMultipleGridForIsometric;

/// What the painting overlays share: the "Mesh" child that carries the painted pieces one sorting order above the
/// footprint's grid, the status, and the cache of the position and size last computed. Main thread.
class BuildGridIllegalAreaBase : public Component {
  REFLECTED(BuildGridIllegalAreaBase);

 public:
  /// The cell that a footprint at that world position stands on, for that cell size.
  static Vec2i CellOf(Vec3 position, Vec2 gridSize);
  /// The pieces of the illegal cells that lie inside a footprint of `size` anchored at `point`: whole cells when it
  /// stands on a vertex. In the space of `point`.
  static Mesh OverlayMesh(Vec2 point, Vec2 gridSize, Vec2i anchor, Vec2i size, bool offVertex,
                          const std::vector<Vec2i>& illegal);

  void CreateRenderObject();
  Ptr<SceneObject> RenderObject() const { return m_RenderObject; }
  /// It has its pieces and build mode is on: the only time it computes its cells.
  bool Computes() const;
  /// A listed footprint came or went, for an overlay that watches them.
  virtual void OnBuildMultipleGridChanged(Ptr<IBuildMultipleGridForIsometric> changed) {}

  Rgba illegalGridColor = Rgba::White();
  /// Told whether any cell is illegal.
  Weak<binding::DPStorage> statusStorage;

 protected:
  struct Block {
    Vec2 point;
    Vec2 gridSize;
    Vec2i anchor;
    Vec2i size;
    bool offVertex = false;
  };

  /// The footprint on its object.
  Ptr<IBuildMultipleGridBaseForIsometric> Footprint() const;
  /// Whether the position, and with `size` the size, are those computed last.
  bool Unchanged(Vec2 position, std::optional<Vec2i> size) const;
  /// Stores them, and puts the pieces one order above the grid.
  void Remember(Vec2 position, std::optional<Vec2i> size);
  /// The cells a footprint at the object's position covers: one more row and column off the vertices.
  Block BlockOf(const IBuildMultipleGridBaseForIsometric& footprint) const;
  Block BlockOf(Vec2 gridSize, Vec2i size) const;
  /// The footprint's block, once its position and size are remembered; none while they are those computed last,
  /// unless `force`.
  std::optional<Block> MovedBlock(const IBuildMultipleGridBaseForIsometric& footprint, bool force);
  /// In build mode, the moved block of the footprint on the object (MovedBlock); none outside build mode or without a
  /// footprint.
  std::optional<Block> EditedBlock(bool force);
  /// Calls OnBuildMultipleGridChanged whenever a listed footprint comes or goes, until the overlay is disabled; what
  /// it watched before is let go.
  void WatchFootprints();
  /// Paints the cells, or clears the pieces, and writes the status.
  void Finish(const Block& block, const std::vector<Vec2i>& illegal);
  /// Keeps the pieces in world orientation under a mirrored object.
  void Mirror();

  void OnFirstFrame() override { CreateRenderObject(); }
  void OnEnabled() override;
  void OnDisabled() override;
  void OnDestroyed() override;

  std::optional<Vec2> m_Position;
  std::optional<Vec2i> m_Size;
  /// Let go when the overlay is disabled.
  std::vector<Subscription> m_Subscriptions;

 private:
  Weak<SceneObject> m_RenderObject;
  Weak<MeshRenderer> m_Renderer;
};

/// Cells that other footprints cover: buildings, decorations and logic-driven footprints, less the one being moved.
class BuildGridIllegalAreaForBuild : public BuildGridIllegalAreaBase {
  REFLECTED(BuildGridIllegalAreaForBuild);

 public:
  void CalcIllegalGird(bool force);
  void OnBuildMultipleGridChanged(Ptr<IBuildMultipleGridForIsometric> changed) override;
  /// A display's objects changed: compute again.
  void OnDirty() { m_Position.reset(); }

 protected:
  void OnEnabled() override;
  void OnUpdate() override;
};

/// Cells outside the build area of its tag.
class BuildGridIllegalAreaForBuildArea : public BuildGridIllegalAreaBase {
  REFLECTED(BuildGridIllegalAreaForBuildArea);

 public:
  void CalcIllegalGird(Ptr<BuildAreaLineForIsometric> buildAreaLine);

  int64_t interactionTagId = 0;

 protected:
  void OnFirstFrame() override;
  void OnUpdate() override;
  void OnDisabled() override;

 private:
  Weak<Component> m_MultipleGrid;
};

/// Cells that other carpets cover.
class BuildGridIllegalAreaForDecorationCarpet : public BuildGridIllegalAreaBase {
  REFLECTED(BuildGridIllegalAreaForDecorationCarpet);

 public:
  void CalcIllegalGird();
  void OnBuildMultipleGridChanged(Ptr<IBuildMultipleGridForIsometric> changed) override;

 protected:
  void OnEnabled() override;
  void OnUpdate() override;
};

/// Cells that other ship modules cover. A module that moves has those it overlapped compute again.
class BuildGridIllegalAreaForShip : public BuildGridIllegalAreaBase {
  REFLECTED(BuildGridIllegalAreaForShip);

 public:
  using Footprints = std::vector<Ref<ShipMultipleGridForIsometric>>;

  /// The enabled ship overlays, in the order they were enabled.
  static const std::vector<Weak<BuildGridIllegalAreaForShip>>& Instances() {
    Application::ExpectMainThread("BuildGridIllegalAreaForShip.Instances");
    return s_Instances;
  }
  /// Every active ship footprint of the loaded scenes.
  static Footprints FindFootprints();
  void CalcIllegalGird(bool force, const std::optional<Footprints>& buildMultipleGrids);
  void OnBuildMultipleGridChanged(Ptr<IBuildMultipleGridForIsometric> changed) override;
  const std::vector<Weak<BuildGridIllegalAreaForShip>>& IllegalList() const { return m_IllegalList; }

 protected:
  void OnEnabled() override;
  void OnUpdate() override;
  void OnDisabled() override;

 private:
  static bool EditOn();
  bool Lists(const BuildGridIllegalAreaForShip& other) const;
  /// Has the overlays that list this one compute again.
  void PassOn(const Footprints& footprints);

  static inline std::vector<Weak<BuildGridIllegalAreaForShip>> s_Instances;
  /// Those computed in the current pass.
  static inline OrderedSet<Weak<BuildGridIllegalAreaForShip>> m_CalcShipList;

  int64_t m_CheckFrame = -1;
  std::vector<Weak<BuildGridIllegalAreaForShip>> m_IllegalList;
};

/// Recolours a ship module's grid while none of its connectors joins it to the main ship.
class BuildGridIllegalAreaForShipNotConnected : public Component {
  REFLECTED(BuildGridIllegalAreaForShipNotConnected);

 public:
  void CalcIllegalGird(bool force = false);

  Rgba illegalGridColor = Rgba::White();
  Weak<binding::DPStorage> statusStorage;
  /// Its connectors are under it.
  Weak<SceneObject> connectorRoot;

 protected:
  void OnCreated() override;
  void OnEnabled() override { CalcIllegalGird(); }
  void OnUpdate() override;

 private:
  std::vector<Weak<BuildConnectorAndInfoForIsometric>> m_Connectors;
  Rgba m_DefaultColor = Rgba::White();
  int64_t m_CheckFrame = -1;
};

}  // namespace project
