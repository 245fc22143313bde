#pragma once

#include "display/physics/colliders.h"
#include "project/common.h"

namespace project {

struct ColliderUtility {
  /// Gives `collider` the shape, surface and flags of `other`, if both are circles, boxes or polygons. Paths
  /// beyond those of `other` stay.
  static void CopyFrom(Ptr<Collider> collider, Ptr<const Collider> other);
};

}  // namespace project
