/*
 * Finds what a pointer hits: the camera on its object turns the screen point into a world point,
 * Physics gives the colliders there, and their hits are ranked and added to the caller's list.
 */
#include "display/physics/physics_raycaster.h"

#include "display/physics/physics.h"
#include "display/render/components/camera.h"
#include "display/render/components/renderer.h"

namespace display {
namespace {

RaycastHit HitOn(const Collider& collider, const Camera& camera, Vec2 point) {
  const float z = collider.GetTransform()->Position().z;
  const Ptr<Renderer> renderer = collider.FindComponent<Renderer>();
  const DrawOrder order = renderer ? renderer->Order() : DrawOrder();
  // A smaller z gives a greater nearness: -2 becomes 2, and 5 becomes -5.
  return {.object = collider.Owner(),
          .rank = {.viewDepth = camera.depth, .sortingLayer = order.sortingLayer, .order = order.order, .nearness = -z},
          .worldPosition = ToVec3(point, z)};
}

}  // namespace

DESCRIBE(PhysicsRaycaster, "Engine").With(Requires<Camera>()).Field(FIELD(eventMask)).Field(FIELD(maxHits));

void PhysicsRaycaster::Raycast(Vec2 screenPoint, std::vector<RaycastHit>& hits) {
  const Ptr<Camera> camera = FindComponent<Camera>();
  if (!camera || !camera->IsRunning()) return;

  const Vec2 point = camera->ScreenToWorld(ToVec3(screenPoint)).XY();
  std::vector<RaycastHit> found;
  // A layer must be in both masks: 0110 and 0011 leave 0010.
  for (Ptr<Collider> collider : Physics::CollidersAt(point, eventMask & camera->cullingMask)) {
    found.push_back(HitOn(*collider, *camera, point));
  }
  // Stable, so that hits of equal rank stay in the order of CollidersAt, oldest first.
  std::ranges::stable_sort(found, std::greater(), &RaycastHit::rank);
  // Cut only after sorting, and only among its own hits; what `hits` held before is kept.
  if (maxHits > 0 && std::ssize(found) > maxHits) found.resize(maxHits);
  hits.insert(hits.end(), found.begin(), found.end());
}

}  // namespace display
