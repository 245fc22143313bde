// The connectors by which a ship's modules are joined to each other and to the main ship.
#pragma once

#include "engine/scene/component.h"
#include "project/common.h"
#include "rules/logic/ship/ship_links.h"

namespace binding {
class DataProvider;
class DPStorageForDictionary;
}  // namespace binding

namespace project {

class BuildGridForIsometric;
class ShipDisplayForIsometric;

/// A small footprint on a side of a ship or module, facing one way, drawn as a grid. Main thread, but for Instances.
class BuildConnectorForIsometric : public Component {
  REFLECTED(BuildConnectorForIsometric);

 public:
  enum class Direction : int32_t { Up = 0, Down = 1, Left = 2, Right = 3 };

  /// The enabled connectors of both classes, in the order in which they were enabled. Any thread.
  static std::vector<Ref<BuildConnectorForIsometric>> Instances();

  /// Copies the grid's settings into the grid component and redraws it.
  void ReBuild() { DrawGrid(); }
  void DrawGrid();
  /// The grid's redraw: the footprint diamond, standing on its bottom vertex at the connector's position.
  void OnGridRebuild();
  /// The lattice cell of its position, by its own cell size.
  Vec2i Cell() const;

  /// A row of the ship connector table, which names the ship it belongs to.
  int64_t connectTid = 0;
  /// Half-width and half-height of one cell.
  Vec2 gridSize;
  Rgba gridColor = Rgba::White();
  int32_t sortingLayer = 0;
  /// Cells along the lattice's two diagonals.
  Vec2i size;
  Direction direction = Direction::Up;
  /// What it snaps against before its first frame.
  Weak<SceneObject> alignmentTransform;
  /// Yields its module's entity uid.
  Weak<binding::DataProvider> entityUidDataProvider;

 protected:
  void OnCreated() override;
  void OnEnabled() override;
  void OnFirstFrame() override;
  void OnDisabled() override;

 private:
  Weak<BuildGridForIsometric> m_BuildGridForIsometric;
};

/// A module's connector, which finds the connector that it meets, writes the pairing into its module's storages and
/// tells whether its module is joined to the main ship. The main thread writes it, and any thread may read it.
class BuildConnectorAndInfoForIsometric : public BuildConnectorForIsometric {
  REFLECTED(BuildConnectorAndInfoForIsometric);

 public:
  /// One connector, as the dock's rules see it.
  using Link = ShipLink;
  /// Those of Instances: a snapshot for the worker, which reads it through ShipLinks.
  static std::vector<Link> Links();
  /// After a rebuild changed either storage.
  static inline Event<> DirtyEvent;

  /// Its module's entity, as read at the last rebuild.
  Uid EntityUid() const { return m_EntityUid; }
  void SetEntityUid(Uid uid) { m_EntityUid = uid; }
  /// The connector that it meets, or none.
  Ref<BuildConnectorForIsometric> Connector() const;
  void SetConnector(Ptr<BuildConnectorForIsometric> partner);
  /// That connector is the main ship's.
  bool ConnectorToMainBase() const { return m_ConnectorToMainBase; }
  void SetConnectorToMainBase(bool value) { m_ConnectorToMainBase = value; }
  /// Its module is joined to the main ship, be it through others.
  bool ConnectorToMain() const { return m_ConnectorToMain; }
  void SetConnectorToMain(bool value) { m_ConnectorToMain = value; }
  /// Marks the connector, and floods the module of its partner, as joined to the main ship.
  static void FloodConnectorToMain(Ptr<BuildConnectorAndInfoForIsometric> connector);

  /// Whether it checks every frame.
  bool UpdateCheckConnector() const { return m_UpdateCheckConnector; }
  void SetUpdateCheckConnector(bool check);
  /// Schedules a rebuild when it moved, the connectors changed, its partner went, or `force`.
  void CheckConnector(bool force);
  /// Finds the partner, updates the storages and the main-ship flags.
  void Rebuild();
  /// Whether a rebuild is scheduled.
  bool BuildState() const { return m_BuildState; }

  /// Connector id to the paired connector's id.
  Weak<binding::DPStorageForDictionary> connectors;
  /// Connector id to the paired connector's module entity uid.
  Weak<binding::DPStorageForDictionary> connectorsForEntityUid;

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  Routine CheckEveryFrame();
  void Schedule();
  void RemoveFromDisplay();
  /// Writes the partner's value under its own id, or deletes the entry; true when that changed the storage.
  bool Write(Ptr<binding::DPStorageForDictionary> storage, std::optional<int64_t> value) const;
  bool HasOwnEntry() const;
  /// Deletes its own entries and sets them again, so that bindings on them refresh.
  void Rewrite() const;
  static void RecomputeMain();

  std::atomic<Uid> m_EntityUid = 0;
  std::atomic<bool> m_ConnectorToMainBase = false;
  std::atomic<bool> m_ConnectorToMain = false;
  Weak<BuildConnectorForIsometric> m_Connector;
  bool m_UpdateCheckConnector = true;
  std::optional<Vec3> m_Position;
  bool m_ConnectorState = false;
  bool m_BuildState = false;
  bool m_BuildDirty = false;
  size_t m_ConnectorCount = 0;
  Weak<ShipDisplayForIsometric> m_ShipDisplay;
  RoutineHandle m_Routine;
};

}  // namespace project
