/*
 * Forwards each call to the one PhysicsWorld, which is created on first use, so that callers need
 * to include neither that class nor the solver.
 */
#include "display/physics/physics.h"

#include "display/physics/physics_world.h"

namespace display {

void Physics::Step(float seconds) { PhysicsWorld::Instance().Step(seconds); }

void Physics::SyncTransforms() { PhysicsWorld::Instance().Sync(); }

bool Physics::LayersCollide(int a, int b) { return PhysicsWorld::Instance().LayersCollide(a, b); }

void Physics::SetLayersCollide(int a, int b, bool collide) { PhysicsWorld::Instance().SetLayersCollide(a, b, collide); }

std::vector<Ptr<Collider>> Physics::CollidersAt(Vec2 point, uint32_t layerMask) {
  return PhysicsWorld::Instance().CollidersAt(point, layerMask);
}

}  // namespace display
