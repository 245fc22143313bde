// What a tilemap layer reads of the collider merge that it lies under.
#pragma once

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

}  // namespace project
