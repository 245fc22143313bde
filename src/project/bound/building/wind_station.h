// Wind stations: the area around a station that serves the plantings in it, the planting's search for its station, and
// the overlays of cells inside station areas and of areas that overlap.
#pragma once

#include "engine/scene/component.h"
#include "project/common.h"
#include "project/isometric/display/illegal_area.h"

namespace binding {
class DPStorage;
class DPStorageForList;
}  // namespace binding

namespace project {

class BuildGridForIsometric;
class BuildMultipleGridForIsometric;
class IBuildMultipleGridForIsometric;
class SpriteBuilding;

/// A station: its footprint grown by a radius in cells. The list is for the main thread.
class IBuildMultipleGridForWindStation {
 public:
  virtual Ptr<IBuildMultipleGridForIsometric> BuildMultipleGridForIsometric() const = 0;
  /// Its building's sprite; may be none.
  virtual Ptr<SpriteBuilding> SpriteWindStation() const = 0;
  virtual int32_t Radius() const = 0;
  /// That of its footprint.
  virtual Vec2 GridSize() const;
  /// Its footprint's, plus the radius along both axes.
  virtual Vec2i Size() const;

  /// In the order they were registered.
  static const std::vector<Weak<IBuildMultipleGridForWindStation>>& WindStationGridList() { return s_List; }
  /// Lists it once. Null is ignored.
  static void Register(Ptr<IBuildMultipleGridForWindStation> station);
  static void UnRegister(Ptr<IBuildMultipleGridForWindStation> station);

  /// The area's corners relative to a footprint drawn from the origin: the same centre, r / 2 cells more each way.
  struct Area {
    Vec3 left, right, top, bottom;
    /// Half its height.
    float halfHeight = 0;
  };
  static Area AreaOf(Vec2 gridSize, Vec2i size, int32_t radius);

 protected:
  ~IBuildMultipleGridForWindStation() = default;

 private:
  static inline std::vector<Weak<IBuildMultipleGridForWindStation>> s_List;
};

/// Shows a station's area in build mode, and lists the buildings of one sprite kind that lie wholly in it.
class BuildWindStationGrid : public Component, public IBuildMultipleGridForWindStation {
  REFLECTED(BuildWindStationGrid);

 public:
  Ptr<IBuildMultipleGridForIsometric> BuildMultipleGridForIsometric() const override;
  Ptr<SpriteBuilding> SpriteWindStation() const override { return nullptr; }
  int32_t Radius() const override { return radius; }

  void ReBuild() { DrawGrid(); }
  void DrawGrid();
  /// Rebuilds the area and the list when the station moved.
  void OnGridRebuild();

  Weak<project::BuildMultipleGridForIsometric> buildMultipleGridForIsometric;
  Rgba gridColor = Rgba::White();
  int32_t radius = 0;
  /// The kind of the buildings that count.
  int64_t spriteTid = 0;
  /// Receives the entity uids of the buildings in the area.
  Weak<binding::DPStorageForList> inRadiusUidListStorage;

 protected:
  void OnCreated() override;
  void OnEnabled() override;
  void OnFirstFrame() override { DrawGrid(); }
  void OnUpdate() override { OnGridRebuild(); }
  void OnDisabled() override;

 private:
  Weak<BuildGridForIsometric> m_BuildGridForIsometric;
  std::optional<Vec2> m_Position;
};

/// Paints the cells of a footprint that lie inside a station's area.
class BuildGridAreaForWindStation : public BuildGridIllegalAreaBase {
  REFLECTED(BuildGridAreaForWindStation);

 public:
  void CalcIllegalGird(bool force);
  void OnBuildMultipleGridChanged(Ptr<IBuildMultipleGridForIsometric> changed) override;

 protected:
  void OnEnabled() override;
  void OnUpdate() override;
};

/// Paints the cells where its station's area overlaps another station's.
class BuildWindStationGridIllegalArea : public BuildGridIllegalAreaBase {
  REFLECTED(BuildWindStationGridIllegalArea);

 public:
  void CalcIllegalGird(bool force);

 protected:
  void OnUpdate() override { CalcIllegalGird(false); }
};

/// On a planting being placed: stores the entity uid of the first station whose area holds it, or 0.
class BuildWindPlantingCheckStation : public Component {
  REFLECTED(BuildWindPlantingCheckStation);

 public:
  void CheckInRadius();

  Weak<binding::DPStorage> storageForBindStation;
  /// The kind of station it belongs to.
  int64_t spriteTid = 0;

 protected:
  void OnFirstFrame() override;
  void OnUpdate() override { CheckInRadius(); }

 private:
  Weak<Component> m_BuildMultipleGridForIsometric;
  std::optional<Vec3> m_Position;
};

}  // namespace project
