// One piece of buildable ground: a region polygon with barrier polygons in it, turned into the lattice edges that lie
// inside the region and outside the barriers, and into the cells that those edges enclose.
#pragma once

#include "engine/frame/application.h"
#include "engine/scene/component.h"
#include "project/common.h"

namespace project {

/// The polygon collider on its object is the region; polygon colliders under it that carry the same interaction tag
/// are holes in it. The build area of its scene and tag merges the cells of all its configurations. Polygons are
/// collected on the main thread; the lines and cells are computed on the worker, inside the area's build job, and
/// are replaced as a whole, so that a reader on any thread takes one consistent set.
class BuildAreaLineConfigForIsometric : public Component {
  REFLECTED(BuildAreaLineConfigForIsometric);

 public:
  using Polygons = std::vector<std::vector<Vec2>>;
  /// Segment ends by start: X segments run (+1, +1), Y segments (-1, +1) from their lower end.
  using SegmentMap = OrderedMap<Vec2i, Vec2i>;
  /// The five arrays, never changed once made.
  struct Lines {
    std::vector<Vec2i> xStartPositions, xEndPositions, yStartPositions, yEndPositions, cells;
  };

  /// In creation order. Main thread.
  static const std::vector<Weak<BuildAreaLineConfigForIsometric>>& Instances() {
    Application::ExpectMainThread("BuildAreaLineConfigForIsometric.Instances");
    return s_Instances;
  }
  /// Lists it unless listed, and has the area of its tag rebuilt.
  static void Register(Ptr<BuildAreaLineConfigForIsometric> config);
  /// Takes it off the list, and has the area of its tag rebuilt.
  static void UnRegister(Ptr<BuildAreaLineConfigForIsometric> config);

  /// Names it among the live configurations.
  int32_t HashCode() const { return static_cast<int32_t>(Id()); }
  /// The id of the first interaction tag on its object; 0 without one.
  int64_t FirstTagId() const;
  /// Whether any interaction tag on its object has that id.
  bool HasTag(int64_t tagId) const;

  /// Collects the region and barrier polygons for the next computation; false when they were collected already.
  /// Main thread.
  bool CollectPolygons();
  /// Recomputes the lines from the collected polygons, which it then lets go; true when they changed. With `force` it
  /// collects them first when they are missing. Without polygons it keeps what it has. Worker thread.
  bool CalcBuildLine(bool force = false);
  /// The scan lines of one direction: n from `from` to `to`, region stretches less barrier stretches.
  static void CollectXLine(Vec2 cellSize, int32_t from, int32_t to, const Polygons& polygons, const Polygons& barriers,
                           SegmentMap& result);
  static void CollectYLine(Vec2 cellSize, int32_t from, int32_t to, const Polygons& polygons, const Polygons& barriers,
                           SegmentMap& result);
  /// The cells whose four edges the segments hold.
  void CollectCell();
  /// Shifts every segment end by the offset in whole lattice steps. Any thread.
  void SetOffset(Vec3 offset);

  /// The current arrays: the authored ones until the first computation. Any thread.
  std::shared_ptr<const Lines> GetLines() const;
  void SetLines(Lines lines);
  /// Whether polygons wait for the next computation.
  bool HasPolygons() const;

  /// Its lines and cells are authored data, never recomputed.
  bool isStatic = false;
  /// Half-width and half-height of one cell.
  Vec2 cellSize;
  // Authored arrays; the run-time ones are GetLines.
  std::vector<Vec2i> xStartPositions, xEndPositions, yStartPositions, yEndPositions, cells;

 protected:
  void OnCreated() override;
  void OnDestroyed() override;

 private:
  static inline std::vector<Weak<BuildAreaLineConfigForIsometric>> s_Instances;

  /// Guards the polygons, the lines and the offset.
  mutable std::mutex m_Mutex;
  std::optional<Polygons> m_BarrierPolygons, m_Polygons;
  std::shared_ptr<const Lines> m_Lines;
  Vec3 m_Offset;
};

}  // namespace project
