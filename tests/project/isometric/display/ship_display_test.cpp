#include "project/isometric/display/ship_display.h"
#include "engine/scene/transform.h"
#include "project/common.h"
#include "project/isometric/build/footprint_grid.h"
#include "project/scene/scene_tid.h"
#include "support/engine/engine_test.h"
#include "support/orvanta/deferred_calls.h"

namespace project {
namespace {

/// Shows one given object for one uid, as the display does once it has placed it.
class ShownShip : public ShipDisplayForIsometric {
  REFLECTED(ShownShip);

 public:
  void Show(Uid uid, Ptr<SceneObject> ship) { m_EntityMap.Add(uid, ship); }
};

DESCRIBE(ShownShip, "Test");

class ShipDisplaySurface : public EngineTest {
 protected:
  ShipDisplaySurface() { orvanta::ServeDeferredCalls(); }
};

// Its first population comes at the end of the frame after it starts; with no logic running there is nothing to show,
// and no bridge to wait for.
TEST_F(ShipDisplaySurface, WithNoLogicRunningADisplayPopulatesWithNothingToWaitFor) {
  const Ptr<ShipDisplayForIsometric> display =
      SceneObject::Create("Ship display")->AddComponent<ShipDisplayForIsometric>();
  StepFrames(1);
  EXPECT_FALSE(display->ConnectingBridgeLoadOver()) << "not populated yet";
  StepFrames(2);
  EXPECT_TRUE(display->ConnectingBridgeLoadOver());
  EXPECT_TRUE(display->EntityMap().Empty());
}

TEST_F(ShipDisplaySurface, AShipStandsAtTheMiddleCellOfItsFootprint) {
  struct Case {
    Vec2i size;
    Vec3 expected;
  };
  // From a grid at (10, 0) of cells (1, 0.5): the middle cell is (size / 2) cells along each axis, truncated.
  for (const Case& each :
       {Case{{1, 1}, {10, 0, 0}}, Case{{3, 2}, {10, 1, 0}}, Case{{4, 1}, {12, 1, 0}}, Case{{1, 5}, {8, 1, 0}}}) {
    const Ptr<SceneObject> ship = SceneObject::Create("Ship");
    const Ptr<SceneObject> grid = SceneObject::Create("Grid", ship);
    grid->GetTransform()->SetPosition({10, 0, 0});
    grid->AddComponent<BuildMultipleGridForIsometric>()->size = {9, 9};  // a building's footprint on board
    grid->AddComponent<ShipMultipleGridForIsometric>([&](ShipMultipleGridForIsometric& footprint) {
      footprint.gridSize = {1, 0.5f};
      footprint.size = each.size;
    });
    grid->SetActive(false);
    EXPECT_EQ(ShipDisplayForIsometric::GetShipPosition(ship), each.expected) << each.size.x << "x" << each.size.y;
  }
}

TEST_F(ShipDisplaySurface, AShipDisplayAnswersOnlyForShipsItShows) {
  const Ptr<SceneObject> marker = SceneObject::Create("Marker");
  marker->AddComponent<SceneTid>();
  const auto display = SceneObject::Create("Ship display")->AddComponent<ShownShip>();
  SceneObject::Create("Other")->AddComponent<ShownShip>([](ShownShip& other) { other.onlyBase = true; });
  ASSERT_EQ(ShipDisplayForIsometric::Instances().size(), 1u) << "another player's ship is not listed";
  EXPECT_TRUE(Same(marker->FindComponent<SceneTid>()->ShipDisplay(), display)) << "paired with its scene's marker";

  const Ptr<SceneObject> ship = SceneObject::Create("Ship");
  ship->GetTransform()->SetPosition({3, 4, 0});
  display->Show(7, ship);
  Vec3 at{1, 1, 1};
  EXPECT_FALSE(display->GetPosition(8, at));
  EXPECT_EQ(at, Vec3{});
  EXPECT_TRUE(display->GetPosition(7, at));
  EXPECT_EQ(at, (Vec3{3, 4, 0}));
  DestroyNow(ship);
  EXPECT_FALSE(display->GetPosition(7, at));
}

// A scene's marker that comes after the display looks for it, and must not take another scene's: that scene would
// then count as showing the ship.
TEST_F(ShipDisplaySurface, ALaterMarkerPairsOnlyWithADisplayOfItsOwnScene) {
  const auto display = SceneObject::Create("Ship display")->AddComponent<ShipDisplayForIsometric>();
  const Ref<SceneObject> cave = SceneObject::CreateDormant("Cave marker");
  const Ptr<SceneTid> caveMarker = cave->AddComponent<SceneTid>();
  cave->MoveToScene(Scene::Create("cave.scene"));
  EXPECT_FALSE(caveMarker->ShipDisplay());
  const Ref<SceneObject> deck = SceneObject::CreateDormant("Marker");
  const Ptr<SceneTid> marker = deck->AddComponent<SceneTid>();
  deck->MoveToScene(display->GetScene());
  EXPECT_TRUE(Same(marker->ShipDisplay(), display));
}

TEST_F(ShipDisplaySurface, ASceneFindsItsMainShipThroughItsMarker) {
  const Ptr<SceneObject> marker = SceneObject::Create("Marker");
  const Ptr<SceneTid> tid = marker->AddComponent<SceneTid>();
  const auto display = SceneObject::Create("Ship display")->AddComponent<ShownShip>();
  const Ptr<SceneObject> ship = SceneObject::Create("Ship");
  ship->GetTransform()->SetPosition({3, 4, 0});
  display->Show(7, ship);
  ASSERT_NE(SceneTid::MainShipPositionOf, nullptr);

  Vec3 at;
  EXPECT_FALSE(SceneTid::MainShipPositionOf(tid->ShipDisplay(), at)) << "before the main ship is known";
  display->SetMainShipEntityUid(7);
  EXPECT_TRUE(SceneTid::MainShipPositionOf(tid->ShipDisplay(), at));
  EXPECT_EQ(at, (Vec3{3, 4, 0}));
  EXPECT_FALSE(SceneTid::MainShipPositionOf(tid, at)) << "not a ship display";
}

}  // namespace
}  // namespace project
