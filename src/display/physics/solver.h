// The seam to Box2D. Private to this folder's .cpp files.
#pragma once

#include <box2d/box2d.h>

#include "display/common.h"
#include "display/physics/physics_world.h"

namespace display {

inline b2Vec2 ToSolver(Vec2 v) { return {v.x, v.y}; }
inline Vec2 FromSolver(b2Vec2 v) { return {v.x, v.y}; }
inline Collider& ColliderOf(b2Fixture& fixture) { return *reinterpret_cast<Collider*>(fixture.GetUserData().pointer); }

/// Gives the body the transform's position and angle. When those are unusable, it reports that and leaves the body.
void PlaceAt(b2Body& body, const Transform& transform);
/// `shape` is in the body's space. What is too small for the solver is left out.
std::vector<b2Fixture*> AddFixtures(b2Body& body, Collider& collider, const ColliderShape& shape);

}  // namespace display
