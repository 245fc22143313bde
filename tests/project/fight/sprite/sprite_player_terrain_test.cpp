#include "display/physics/colliders.h"
#include "display/physics/composite_collider.h"
#include "display/physics/physics_body.h"
#include "project/fight/sprite/sprite_player.h"
#include "project/tilemap/tilemap_collider_combine.h"
#include "support/engine/engine_test.h"

namespace project {
namespace {

using Ground = TilemapColliderCombineForPolygonCollider2D;

class TerrainLayers : public EngineTest {
 protected:
  /// A polygon layer of that index whose ground is the given outlines.
  Ptr<Ground> AddLayer(uint32_t index, std::vector<std::vector<Vec2>> paths) {
    const Ptr<SceneObject> root = SceneObject::Create(Format("Layer{0}", index));
    root->SetActive(false);
    const auto layer = root->AddComponent<Ground>([index](Ground& made) {
      made.triggerLayer = 1u << 8;
      made.SetLayerIndex(index);
    });
    const Ptr<SceneObject> ground = SceneObject::Create("Ground", root);
    ground->SetLayer(8);
    ground->AddComponent<PhysicsBody>();
    ground->AddComponent<CompositeCollider>();
    const Ptr<SceneObject> shape = SceneObject::Create("Shape", ground);
    shape->SetLayer(8);
    const auto outline = shape->AddComponent<PolygonCollider>();
    std::vector<Contour> contours;
    for (auto& path : paths) contours.emplace_back(path.begin(), path.end());
    outline->SetPaths(contours);
    outline->SetUsedByComposite(true);
    root->SetActive(true);
    layer->Initialize();
    return layer;
  }
};

TEST_F(TerrainLayers, ThePositionFindsTheLastLayerWhoseGroundHoldsItOutsideItsHoles) {
  const Ptr<Ground> low = AddLayer(1, {{{-5, -5}, {5, -5}, {5, 5}, {-5, 5}}});
  const Ptr<Ground> high = AddLayer(2, {{{-2, -2}, {2, -2}, {2, 2}, {-2, 2}}, {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}}});
  ASSERT_TRUE(low->TriggerPolygons() && high->TriggerPolygons());
  const int32_t scene = high->SceneHandle();
  struct Case {
    Vec3 position;
    Ptr<Ground> layer;
  };
  for (const Case& each : {Case{{0, 0, 3}, low}, Case{{1.5f, 0, 0}, high}, Case{{4, 4, 0}, low}, Case{{7, 0, 0}, {}}}) {
    SCOPED_TRACE(Format("{0} {1}", each.position.x, each.position.y));
    EXPECT_TRUE(Same(SpritePlayer::CalcCombine(scene, each.position), each.layer));
  }
  EXPECT_FALSE(SpritePlayer::CalcCombine(scene + 1000, {1.5f, 0, 0})) << "another scene's ground";
}

}  // namespace
}  // namespace project
