#pragma once

#include "display/common.h"
#include "display/physics/collider.h"

namespace display {

/// The world of bodies and colliders, seen from above: there is no gravity. Main thread only.
class Physics {
 public:
  /// Moves the bodies on, writes their transforms, and then tells the contact listeners. Nothing else steps the world.
  static void Step(float seconds);
  /// Takes in what has been done to transforms, bodies and colliders. Steps and queries do that by themselves.
  static void SyncTransforms();

  /// All layers do, until told otherwise.
  static bool LayersCollide(int a, int b);
  static void SetLayersCollide(int a, int b, bool collide);

  /// The colliders, triggers included, whose area holds the point, oldest first. `layerMask` has one bit a layer.
  static std::vector<Ptr<Collider>> CollidersAt(Vec2 point, uint32_t layerMask = ~0u);
};

}  // namespace display
