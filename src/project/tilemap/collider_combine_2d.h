// What a tilemap layer reads of the collider merge that it lies under.
#pragma once

#include "display/navigation/navigation_surface.h"
#include "display/physics/colliders.h"
#include "engine/scene/component.h"
#include "project/common.h"

namespace project {

/// A merge of colliders into one outline, kept in a polygon collider of its own, as the tilemap layers beneath it see
/// it. Main thread.
class ColliderCombine2D : public Component {
  REFLECTED(ColliderCombine2D);

 public:
  /// After each merge.
  Event<> OnCombine;

  /// Whether the merge may run: what it merges has loaded.
  virtual bool LoadOver() const = 0;
  /// Where the merged outline is written.
  virtual Ptr<PolygonCollider> OwnCollider() const = 0;
};

/// The object's scale in the world: its local scale times those of its parents, axis by axis.
Vec3 LossyScale(Ptr<SceneObject> object);
/// Brings the navigation of the merged outline up to date: an update of a surface that has data, else a first build.
void RebuildNavigation(NavigationSurface& surface);

}  // namespace project
