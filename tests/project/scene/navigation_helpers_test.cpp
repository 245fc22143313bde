/*
 * Builds small scenes by hand and checks which objects get marked for navigation, how bounds are
 * put right, when modifiers are enabled and when surfaces are rebuilt. The first tests need no
 * current scene and run on the plain engine fixture. The later ones set SceneManager's current
 * scene or move objects between scenes, so they use a fixture that resets it. Rebuilding is
 * watched frame by frame through a flag on the surface.
 */
#include "project/scene/navigation_helpers.h"
#include "display/navigation/navigation_collector.h"
#include "display/navigation/navigation_surface.h"
#include "display/physics/colliders.h"
#include "engine/scene/scene.h"
#include "project/common.h"
#include "project/scene/scene_manager.h"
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
  // The lawn has the same collider but keeps its layer, so a mark on it would mean that the
  // collider alone decides.
  wall->SetLayer(9), gate->SetLayer(9);
  // Marking has to reach inactive children too: the wall is switched off before the call and still
  // expects its modifier.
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
  // The width of -4 should come out as 4 about the same center; the height of 6 is already well
  // formed.
  const Bounds inverted{{1, 2, 0}, {-4, 6, 0}};
  for (const auto& [mode, expected] :
       {std::pair{CollectObjects::All, Bounds{{1, 2, 0}, {4, 6, 0}}}, {CollectObjects::Volume, inverted}}) {
    surface->collectObjects = mode;
    // A fresh state for each mode, because the call writes into it: reused, it would hand the
    // corrected width of 4 to the volume case, which expects -4.
    NavigationBuildState state{inverted};
    collector->CalculateWorldBounds(surface, {}, state);
    EXPECT_EQ(state.worldBounds.center, expected.center);
    EXPECT_EQ(state.worldBounds.size, expected.size);
  }
}

// The current scene, and the flags of the rebuild triggers, are the process's.
class NavigationHelpersInItsOwnProcess : public EngineTest {
 protected:
  ~NavigationHelpersInItsOwnProcess() override { SceneManager::SetCurrentScene(0); }

  // Moves the object before returning it, so components added by the caller start out in the right
  // scene.
  static Ptr<SceneObject> CreateIn(const Ptr<Scene>& scene, std::string name) {
    const Ptr<SceneObject> object = SceneObject::Create(std::move(name));
    object->MoveToScene(scene);
    return object;
  }
};

TEST_F(NavigationHelpersInItsOwnProcess, AModifierCountsOnlyWhileItsSceneIsCurrent) {
  const Ptr<Scene> island = Scene::Create("island"), cave = Scene::Create("cave");
  SceneManager::SetCurrentScene(island->Handle());
  const Ptr<NavMeshModifier> shore = CreateIn(island, "Shore")->AddComponent<NavMeshModifier>();
  const Ptr<NavMeshModifier> wall = CreateIn(cave, "Wall")->AddComponent<NavMeshModifier>();
  EXPECT_TRUE(shore->Enabled() && !wall->Enabled());

  SceneManager::SetCurrentScene(cave->Handle());
  // No frame is stepped after this, so both modifiers must have switched by the time the call
  // returns.
  SceneManager::SceneChange();
  EXPECT_TRUE(!shore->Enabled() && wall->Enabled());
}

// A mover rebuilds its own scene's surface once it has stood still for two frames running; moving again in between
// starts the wait afresh.
TEST_F(NavigationHelpersInItsOwnProcess, ASurfaceIsRebuiltOnceWhatShapesItHasStoodStillTwoFrames) {
  const Ptr<Scene> island = Scene::Create("island"), cave = Scene::Create("cave");
  const Ptr<NavigationSurface> caveFloor = CreateIn(cave, "Floor")->AddComponent<NavigationSurface>();
  const Ptr<NavigationSurface> ground = CreateIn(island, "Ground")->AddComponent<NavigationSurface>();
  CreateIn(island, "Sand")->AddComponent<BoxCollider>()->SetSize({20, 10});
  const Ptr<SceneObject> rock = CreateIn(island, "Rock");
  rock->AddComponent(*TypeRegistry::Find("Project.Runtime.Scene.NavMeshSurfaceRebuildForPositionChanged"));
  StepFrames(3);
  ASSERT_FALSE(ground->hideEditorLogs) << "nothing has moved";

  // One entry a frame: whether the rock moves in it.
  std::string rebuilt;
  // Frame 2 is still, but the move in frame 3 discards it; frames 4 and 5 are the two still ones,
  // hence the 'y' in fifth place.
  for (const bool moves : {true, false, true, false, false, false, false}) {
    if (moves) rock->GetTransform()->SetPosition(rock->GetTransform()->Position() + Vec3{1, 0, 0});
    StepFrames(1);
    // Clearing the flag on each read ties a 'y' to the frame that set it.
    rebuilt += std::exchange(ground->hideEditorLogs, false) ? 'y' : '-';
  }
  EXPECT_EQ(rebuilt, "----y--");
  EXPECT_FALSE(caveFloor->hideEditorLogs);
  // The build may outlast the frames above, so the test waits for its end.
  ASSERT_TRUE(StepUntil([&] { return !ground->IsBuilding(); }));
}

}  // namespace
}  // namespace project
