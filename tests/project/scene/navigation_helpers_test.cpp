#include "project/scene/navigation_helpers.h"
#include "display/navigation/navigation_collector.h"
#include "display/navigation/navigation_surface.h"
#include "display/physics/colliders.h"
#include "project/common.h"
#include "support/engine/engine_test.h"

namespace project {
namespace {

using NavigationHelpers = EngineTest;

TEST_F(NavigationHelpers, BuildingCollidersWithoutAModifierBecomeUnwalkable) {
  Layers::SetName(9, "Building");
  const Ptr<SceneObject> house = SceneObject::Create("House");
  const Ptr<SceneObject> wall = SceneObject::Create("Wall", house), gate = SceneObject::Create("Gate", house);
  const Ptr<SceneObject> lawn = SceneObject::Create("Lawn", house);
  for (const Ptr<SceneObject>& part : {wall, gate, lawn}) part->AddComponent<BoxCollider>();
  wall->SetLayer(9), gate->SetLayer(9);
  wall->SetActive(false);
  gate->AddComponent<NavigationModifier>();

  NavMeshModifier::MarkBuildings(house);
  const Ptr<NavMeshModifier> marked = wall->FindComponent<NavMeshModifier>();
  ASSERT_TRUE(marked);
  EXPECT_TRUE(marked->area == 1 && marked->overrideArea && !marked->ignoreFromBuild);
  EXPECT_FALSE(gate->FindComponent<NavMeshModifier>()) << "it has a modifier of its own";
  EXPECT_FALSE(lawn->FindComponent<NavMeshModifier>()) << "not a building";
}

TEST_F(NavigationHelpers, BoundsComeOutWellFormedUnlessTheSurfaceCollectsByVolume) {
  const Ptr<SceneObject> ground = SceneObject::Create("Ground");
  const Ptr<NavigationSurface> surface = ground->AddComponent<NavigationSurface>();
  const Ptr<NavigationCollector> collector =
      Cast<NavigationCollector>(ground->AddComponent(*TypeRegistry::Find("Project.Scene.NavMeshCollectSources2d")));
  const Bounds inverted{{1, 2, 0}, {-4, 6, 0}};
  for (const auto& [mode, expected] :
       {std::pair{CollectObjects::All, Bounds{{1, 2, 0}, {4, 6, 0}}}, {CollectObjects::Volume, inverted}}) {
    surface->collectObjects = mode;
    NavigationBuildState state{inverted};
    collector->CalculateWorldBounds(surface, {}, state);
    EXPECT_EQ(state.worldBounds.center, expected.center);
    EXPECT_EQ(state.worldBounds.size, expected.size);
  }
}

}  // namespace
}  // namespace project
