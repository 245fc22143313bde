// The shore of a sprite's ground, as the distance scans read it.
#pragma once

#include "project/common.h"
#include "project/tilemap/tilemap_collider_combine.h"

namespace project {

/// An immutable copy of the outer outlines of a ground, taken on the main thread, which a scan may read on any thread.
struct SeaOutlines {
  /// Each implicitly closed; holes and empty outlines are left out.
  std::vector<std::vector<Vec2>> polygons;

  /// The copy for the ground's outlines as they are now; none for a ground without outlines. Main thread.
  static std::shared_ptr<const SeaOutlines> Of(Ptr<TilemapColliderCombine2D> combine);
  /// The distance to the nearest point of any edge, in single precision; the largest double without edges.
  double NearestDistance(Vec2 position) const;
};

/// Runs `scan` on the scan thread, after the scans queued before it.
void PostSeaScan(std::function<void()> scan);
/// Waits until the scans queued so far are done and their thread has ended.
void JoinSeaScans();

}  // namespace project
