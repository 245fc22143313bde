/*
 * Measures whether frames in which sprites track their distance to the sea get slower as the shore
 * gets more detailed, 20,000 edges over 200. The runtime supplies the fight tables, the updater
 * and a main camera. Each run builds one round island with 50 sprites and their distance
 * providers, moves all the sprites every frame and times 100 frames. Sea scans are joined before
 * the next island is built and before teardown.
 */
#include <numbers>

#include "display/physics/colliders.h"
#include "display/physics/composite_collider.h"
#include "display/physics/physics_body.h"
#include "display/render/components/camera.h"
#include "engine/frame/frame.h"
#include "engine/scene/transform.h"
#include "project/bound/sprites/sea_distance.h"
#include "project/common.h"
#include "project/fight/sprite/fight_updater.h"
#include "project/fight/sprite/sprite_alive.h"
#include "project/tilemap/tilemap_collider_combine.h"
#include "rules/table/fight.schema.h"
#include "support/binding/binding_test.h"
#include "support/figure.h"
#include "support/rules/fight_attribute_types.h"
#include "support/tarnwick/tables.h"

namespace project {
namespace {

using Ground = TilemapColliderCombineForPolygonCollider2D;

struct SeaRuntime : BindingTest {
  SeaRuntime() {
    SetUp();
    InstallTable<FightAttributeTypeTable>(R"({"3001009": {"tid": 3001009, "base_value": 1, "calc": 1}})");
    CompleteFightAttributeTypes();
    InstallTable<FightConstantTable>(R"({"2": {"tid": 2, "value": 1}})");
    SceneObject::Create("FightUpdater")->AddComponent<FightUpdater>();
    const Ptr<SceneObject> view = SceneObject::Create("Camera");
    view->SetTag(std::string(Camera::kMainTag));
    view->AddComponent<Camera>();
  }
  ~SeaRuntime() override {
    // Has to come before TearDown, so that no scan is still at work while the runtime is taken
    // down.
    JoinSeaScans();
    TearDown();
  }
  void TestBody() override {}
};

/// An island whose shore is a circle of `edges` edges, and 50 sprites on it that measure their way to the sea.
double SecondsOfFramesWhileSpritesMove(int edges) {
  const Ptr<SceneObject> root = SceneObject::Create("Layer");
  // Inactive while it is being put together, so that the ground starts only with its layers,
  // outline and composite flag in place.
  root->SetActive(false);
  root->AddComponent<Ground>([](Ground& made) {
    // A mask with only bit 8 set, which must match the layer 8 given to the ground and its shape
    // below.
    made.triggerLayer = 1u << 8;
    made.SetLayerIndex(1);
  });
  const Ptr<SceneObject> ground = SceneObject::Create("Ground", root);
  ground->SetLayer(8);
  ground->AddComponent<PhysicsBody>();
  ground->AddComponent<CompositeCollider>();
  const Ptr<SceneObject> shape = SceneObject::Create("Shape", ground);
  shape->SetLayer(8);
  Contour shore;
  for (int i = 0; i < edges; ++i) {
    // With 200 edges the points are 1.8 degrees apart, the last at 358.2; the first is not
    // repeated. The radius is 100 for any number of edges, so the runs differ in detail and not in
    // size.
    const double angle = 2 * std::numbers::pi * i / edges;
    shore.push_back({static_cast<float>(100 * std::cos(angle)), static_cast<float>(100 * std::sin(angle))});
  }
  const auto outline = shape->AddComponent<PolygonCollider>();
  outline->SetPaths({shore});
  outline->SetUsedByComposite(true);
  root->SetActive(true);
  root->FindComponent<Ground>()->Initialize();

  std::vector<Ptr<SpriteAlive>> sprites;
  for (int i = 0; i < 50; ++i) {
    const Ptr<SceneObject> object = SceneObject::Create("Walker", root);
    // Sprites are numbered from 1 to 50, and the provider added next is given the same number to
    // find its sprite.
    sprites.push_back(object->AddComponent<SpriteAlive>([&](SpriteAlive& sprite) { sprite.uidInScene = i + 1; }));
    bench::Keep(AddBound("Project.Tarnwick.DataProvider.DPSpriteDistanceToSea",
                         {{"spriteDataProvider", Given(Int64::New(i + 1))}}, object)
                    ->Value());
  }
  int64_t frame = 0;
  const auto step = [&] {
    ++frame;
    for (size_t i = 0; i < sprites.size(); ++i)
      sprites[i]->SetPosition({static_cast<float>(i) - 25, static_cast<float>(frame % 50) * 0.5f, 0});
    Frame::Step();
  };
  // Ten frames pass untimed, so that the work of starting up stays out of the result.
  for (int i = 0; i < 10; ++i) step();
  const double seconds = bench::RunningSeconds([&] {
    for (int i = 0; i < 100; ++i) step();
  });
  // Takes the sprites and their providers with it, as they are all below the root.
  DestroyNow(root);
  JoinSeaScans();
  Frame::Step();
  return seconds;
}

FIGURE("sea.distance", 1.5) {
  SeaRuntime runtime;
  return RatioOfTimes([] { return SecondsOfFramesWhileSpritesMove(20'000); },
                      [] { return SecondsOfFramesWhileSpritesMove(200); });
}

}  // namespace
}  // namespace project
