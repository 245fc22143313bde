#include "support/project/ground_layer.h"

#include "display/physics/colliders.h"
#include "display/physics/composite_collider.h"
#include "display/physics/physics_body.h"

namespace project {

Ptr<TilemapColliderCombineForPolygonCollider2D> AddGroundLayer(uint32_t index, std::vector<std::vector<Vec2>> paths) {
  constexpr int kGroundLayer = 8;
  const Ptr<SceneObject> root = SceneObject::Create(Format("Layer{0}", index));
  // Asleep while it is built, so that the layer finds its ground whole when it wakes.
  root->SetActive(false);
  const auto layer = root->AddComponent<TilemapColliderCombineForPolygonCollider2D>(
      [index](TilemapColliderCombineForPolygonCollider2D& made) {
        made.triggerLayer = 1u << kGroundLayer;
        made.SetLayerIndex(index);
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
