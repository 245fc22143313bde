/*
 * Builds a ground layer as a small tree of objects: a root with the layer component, a Ground
 * below it with a physics body and a composite collider, and below that a Shape whose polygon
 * feeds the composite. The outlines are handed over while the root is inactive; only then is it
 * woken and the layer initialised.
 */
#include "support/project/ground_layer.h"

#include "display/physics/colliders.h"
#include "display/physics/composite_collider.h"
#include "display/physics/physics_body.h"

namespace project {

Ptr<TilemapColliderCombineForPolygonCollider2D> AddGroundLayer(std::vector<std::vector<Vec2>> paths,
                                                               Ptr<TilemapColliderCombineForPolygonCollider2D> front) {
  constexpr int kGroundLayer = 8;
  const Ptr<SceneObject> root = SceneObject::Create("Layer");
  // Asleep while it is built, so that the layer finds its ground whole when it wakes.
  root->SetActive(false);
  const auto layer = root->AddComponent<TilemapColliderCombineForPolygonCollider2D>(
      [&](TilemapColliderCombineForPolygonCollider2D& made) {
        // A mask of layers, not an index: 1u << 8 is 256, the bit of the layer that both ground
        // and shape are put on.
        made.triggerLayer = 1u << kGroundLayer;
        made.frontTilemapColliderCombine2D = front;
      });
  const Ptr<SceneObject> ground = SceneObject::Create("Ground", root);
  ground->SetLayer(kGroundLayer);
  ground->AddComponent<PhysicsBody>();
  ground->AddComponent<CompositeCollider>();
  const Ptr<SceneObject> shape = SceneObject::Create("Shape", ground);
  shape->SetLayer(kGroundLayer);
  const auto outline = shape->AddComponent<PolygonCollider>();
  std::vector<Contour> contours;
  for (auto& path : paths) contours.emplace_back(path.begin(), path.end());
  outline->SetPaths(contours);
  outline->SetUsedByComposite(true);
  root->SetActive(true);
  layer->Initialize();
  return layer;
}

}  // namespace project
