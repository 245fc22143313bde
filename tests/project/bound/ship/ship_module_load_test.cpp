/*
 * Tests how a newly built module is loaded and joined to the ship. The first cases check the rule
 * for when two connectors take each other, the next place hand-made modules with
 * CalculateShipPosition, and the last run the loader through an event listener and poll LastShip.
 * That last module is static state, which GetLastShipPosition and the bound position provider both
 * follow. The fixture supplies the tables, the crate template and a current scene that all the
 * placing and loading cases share.
 */
#include "binding/provider/storage/storage.h"
#include "display/animation/animator.h"
#include "display/render/components/camera.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "project/bound/camera/camera_bounds.h"
#include "project/bound/ship/ship_module_template_load.h"
#include "project/common.h"
#include "project/fight/sprite/sprite_base.h"
#include "project/isometric/build/footprint_grid.h"
#include "project/isometric/display/build_connector_for_isometric.h"
#include "project/isometric/display/illegal_area.h"
#include "project/scene/scene_manager.h"
#include "support/binding/binding_test.h"
#include "support/engine/temp_content.h"
#include "support/rules/feature_test.h"

namespace project {
namespace {

using binding::AddBound;
using binding::Given;

// An offset of (dx, dy) cells is (dx, 0.5 * dy) in the world.
constexpr Vec2 kCell{1, 0.5f};
using Direction = BuildConnectorForIsometric::Direction;

// The width that must agree is x for Up and Down but y for Left and Right. Joined cells lie on a
// diagonal: dx is minus dy for Up and Down and equals dy for Left and Right, so (4, 4) passes
// where (4, -4) does not.
TEST(ShipJoints, AConnectorIsTakenOnlyByOneOfEqualWidthFacingItFromTheNextCells) {
  struct Case {
    Direction mine, theirs;
    Vec2i mySize, theirSize, offset;  // my cell less theirs
    bool occupied;
  };
  // In the first row both widths are 2 and dy is -1, minus my height of 1, so the connector is
  // taken. In the fifth their height of 3 asks for dy 3; the sixth has the same sizes with dy 1
  // and fails.
  const Case cases[] = {
      {Direction::Up, Direction::Down, {2, 1}, {2, 3}, {1, -1}, true},
      {Direction::Up, Direction::Down, {2, 1}, {3, 1}, {1, -1}, false},  // another width
      {Direction::Up, Direction::Up, {2, 1}, {2, 1}, {1, -1}, false},    // facing the same way
      {Direction::Up, Direction::Down, {2, 2}, {2, 1}, {1, -1}, false},  // dy must be minus my height
      {Direction::Down, Direction::Up, {2, 1}, {2, 3}, {-3, 3}, true},   // dy is their height
      {Direction::Down, Direction::Up, {2, 1}, {2, 3}, {-1, 1}, false},
      {Direction::Left, Direction::Right, {1, 2}, {4, 2}, {4, 4}, true},  // dx is their width
      {Direction::Left, Direction::Right, {1, 2}, {4, 2}, {4, -4}, false},
      {Direction::Right, Direction::Left, {3, 2}, {1, 2}, {-3, -3}, true},  // dx is minus my width
      {Direction::Right, Direction::Left, {3, 2}, {1, 5}, {-3, -3}, false},
  };
  for (const Case& each : cases) {
    EXPECT_EQ(DRShipModuleTemplateBuildLoad::IsOccupied(static_cast<int32_t>(each.mine), each.mySize,
                                                        static_cast<int32_t>(each.theirs), each.theirSize, each.offset),
              each.occupied)
        << static_cast<int>(each.mine) << " " << each.offset.x << "," << each.offset.y;
  }
}

class ShipModules : public logic::FeatureTest {
 protected:
  void SetUp() override {
    StartFeature("", R"(
table ShipInfoTable
  Sloop = 1
  Crate = 2
table ShipMainInfoTable
  Sloop  level=1
table ShipModuleInfoTable
  Crate  template_for_build="crate"
table ShipConnectorInfoTable
  SloopTop = 41  ship=Sloop
)");
    // The child starts with m_AllowCheckInView on, so the load test can tell that the loader
    // switched it off.
    content.Write("crate.template", R"({"components": {"DPStorageForBool": {},
        "ShipMultipleGridForIsometric": {"gridSize": [1, 0.5], "size": [2, 2]},
        "BuildGridIllegalAreaForShip": {"statusStorage": "."}},
      "children": {"Look": {"components": {"SpriteBase": {"m_AllowCheckInView": true}, "Animator": {}}}}})");
    LogIn();
    const Ptr<SceneObject> here = SceneObject::Create("Here");
    SceneManager::SetCurrentScene(here->GetScene()->Handle());
  }
  void TearDown() override {
    // The current scene is static and would outlast this test, so it is cleared before the base
    // class takes the rest down.
    SceneManager::SetCurrentScene(0);
    FeatureTest::TearDown();
  }
  // The position is in world coordinates, and a null parent makes a connector that stands alone,
  // as the ship's points do here. Every connector made this way is two wide and one high.
  Ptr<BuildConnectorForIsometric> Connector(Ptr<SceneObject> parent, int64_t tid, Direction direction, Vec3 at) {
    const Ptr<SceneObject> object = SceneObject::Create("Connector", parent);
    object->GetTransform()->SetPosition(at);
    return object->AddComponent<BuildConnectorForIsometric>([&](BuildConnectorForIsometric& made) {
      made.connectTid = tid;
      made.gridSize = kCell;
      made.size = {2, 1};
      made.direction = direction;
    });
  }
  /// A two-by-two module with a connector at its bottom vertex, facing that way.
  Ptr<SceneObject> Module(Direction facing) {
    const Ptr<SceneObject> module = SceneObject::Create("Module");
    const Ptr<SceneObject> hull = SceneObject::Create("Hull", module);
    hull->AddComponent<ShipMultipleGridForIsometric>([](ShipMultipleGridForIsometric& made) {
      made.gridSize = kCell;
      made.size = {2, 2};
    });
    hull->AddComponent<BuildGridIllegalAreaForShip>(
        [](auto& made) { made.statusStorage = AddBound<binding::DPStorage>("DPStorageForBool"); });
    // The connector lies at the module's own origin, so a position expected of the module is also
    // that of its connector. Tid 0 has no row in the connector table, unlike 41.
    Connector(module, 0, facing, {});
    return module;
  }

  engine::TempContent content;
};

TEST_F(ShipModules, ANewModuleJoinsAFreeShipConnectorThroughOneFacingItAndTheCameraFollows) {
  const Ptr<SceneObject> view = SceneObject::Create("Camera");
  view->SetTag(std::string(Camera::kMainTag));
  view->GetTransform()->SetPosition({5, 5, -10});
  view->AddComponent<Camera>();
  Connector(nullptr, 41, Direction::Up, {0, 0, 0});
  Step();
  // Counting starts before the failed attempt, so a total of 1 also shows that a module without a
  // fitting connector does not stop the movers.
  int stops = 0;
  const Subscription stopping = CameraCommon::StopMoveEvent.Subscribe([&] { ++stops; });

  const Ptr<SceneObject> wrongWay = Module(Direction::Up);
  Step();
  // Moved off first, so that ending up at (5, 5) can only come from the call.
  wrongWay->GetTransform()->SetPosition({7, 7, 0});
  DRShipModuleTemplateBuildLoad::CalculateShipPosition(wrongWay);
  EXPECT_EQ(view->GetTransform()->Position(), (Vec3{5, 5, -10})) << "no connector of it faces down";
  const Vec3 placed = wrongWay->GetTransform()->Position();
  EXPECT_NEAR(placed.x, 5, 1e-4) << "it waits in the middle of the screen";
  EXPECT_NEAR(placed.y, 5, 1e-4);
  DestroyNow(wrongWay);

  const Ptr<SceneObject> module = Module(Direction::Down);
  Step();
  DRShipModuleTemplateBuildLoad::CalculateShipPosition(module);
  // Up, by the new connector's height of 1: (0 - 1 * 1, 0 + 0.5 * 1).
  EXPECT_EQ(module->GetTransform()->Position(), (Vec3{-1, 0.5f, 0}));
  // The camera takes the module's x and y and keeps its own z of -10.
  EXPECT_EQ(view->GetTransform()->Position(), (Vec3{-1, 0.5f, -10}));
  EXPECT_EQ(stops, 1) << "the camera's movers stop";
  // The module's connector goes with it, so below the first place is refused because of the
  // footprint of Other and not because of a joint.
  DestroyNow(module);

  // A second free connector further from the camera takes the module once another one stands on the first place.
  Connector(nullptr, 41, Direction::Up, {10, 0, 0});
  const Ptr<SceneObject> other = SceneObject::Create("Other");
  other->GetTransform()->SetPosition({-1, 0.5f, 0});
  other->AddComponent<ShipMultipleGridForIsometric>([](ShipMultipleGridForIsometric& made) {
    made.gridSize = kCell;
    made.size = {2, 2};
  });
  const Ptr<SceneObject> next = Module(Direction::Down);
  Step();
  DRShipModuleTemplateBuildLoad::CalculateShipPosition(next);
  // The same step as before, now from the connector at x 10: (10 - 1, 0 + 0.5).
  EXPECT_EQ(next->GetTransform()->Position(), (Vec3{9, 0.5f, 0}));
}

// The module steps off the ship's connector by the new connector's size, along the way that connector faces.
TEST_F(ShipModules, ANewModuleJoinsAShipConnectorFacingAnyWayThroughOneFacingBack) {
  struct Case {
    Direction ship, module;
    Vec3 placed;
  };
  // Each step is the size times the cell, so a width of 2 gives (2 * 1, 2 * 0.5), with both signs
  // turned for Left.
  const Case cases[] = {
      {Direction::Down, Direction::Up, {1, -0.5f, 0}},   // by its height of 1
      {Direction::Left, Direction::Right, {-2, -1, 0}},  // by its width of 2
      {Direction::Right, Direction::Left, {2, 1, 0}},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(static_cast<int>(each.ship));
    const Ptr<BuildConnectorForIsometric> joint = Connector(nullptr, 41, each.ship, {0, 0, 0});
    const Ptr<SceneObject> wrongWay = Module(each.ship);
    Step();
    wrongWay->GetTransform()->SetPosition({7, 7, 0});
    DRShipModuleTemplateBuildLoad::CalculateShipPosition(wrongWay);
    // This test has no camera, so the fallback is the origin and not the middle of a screen.
    EXPECT_EQ(wrongWay->GetTransform()->Position(), Vec3{}) << "facing the same way, it waits at the origin";
    DestroyNow(wrongWay);
    const Ptr<SceneObject> module = Module(each.module);
    Step();
    DRShipModuleTemplateBuildLoad::CalculateShipPosition(module);
    EXPECT_EQ(module->GetTransform()->Position(), each.placed);
    DestroyNow(module);
    // Left in place, this joint would give the next case a second ship connector to choose from.
    DestroyNow(joint->Owner());
  }
}

TEST_F(ShipModules, AShipConnectorThatAModuleAlreadyJoinsTakesNoOther) {
  Connector(nullptr, 41, Direction::Up, {0, 0, 0});
  // In cells, the first connector less this one is (1, -1). Their widths are both 2 and the first
  // one's height is 1, so the two take each other and only the connector at x 10 is left for a
  // module facing down.
  Connector(nullptr, 41, Direction::Down, {-1, 0.5f, 0});  // a module's, joined to it from the next cells
  Connector(nullptr, 41, Direction::Up, {10, 0, 0});
  const Ptr<SceneObject> module = Module(Direction::Down);
  Step();
  DRShipModuleTemplateBuildLoad::CalculateShipPosition(module);
  EXPECT_EQ(module->GetTransform()->Position(), (Vec3{9, 0.5f, 0})) << "the nearer connector is taken";
}

// A load locks out the next one. Switching the status off and on again does not lift that lock,
// but a change of the count does.
TEST_F(ShipModules, OneLoadStartsInFiveSecondsUnlessTheCountChanges) {
  const Ref<Int64> count = Int64::New(0);
  const Ref<Boolean> status = Boolean::New(true);
  const auto loader =
      AddBound<DataRenderer>("DRShipModuleTemplateBuildLoad", {{"statusDataProvider", Given(status)},
                                                               {"dataProvider", Given(Int64::New(Id("Crate")))},
                                                               {"countDataProvider", Given(count)}});
  AddBound<Component>("RTEventListener", {{"dataRenderer", Ptr<Component>(loader)}});
  EXPECT_EQ(DRShipModuleTemplateBuildLoad::GetLastShipPosition(), Vec3{}) << "before any module";
  // Every module that arrives becomes the last one.
  int arrivals = 0;
  Weak<SceneObject> last;
  const auto arrived = [&] {
    // Sees only the module that is last at the moment of the call, so it has to be polled while
    // stepping: two arrivals between calls would count as one.
    if (const Ptr<SceneObject> now = DRShipModuleTemplateBuildLoad::LastShip(); now && !Same(now, last)) {
      last = now;
      ++arrivals;
    }
    return arrivals;
  };
  // Each value is settled by itself, so the loader meets the status as false before it turns true
  // again.
  const auto allowAgain = [&] {
    OnWorker([&] { status->SetValue(false); });
    Settle();
    OnWorker([&] { status->SetValue(true); });
    Settle();
  };
  ASSERT_TRUE(StepUntil([&] { return arrived() == 1; })) << "the first when it starts listening";
  // Held by the player's finger, it is drawn wherever it goes and stands still.
  const Ptr<SceneObject> look = DRShipModuleTemplateBuildLoad::LastShip()->FindChild("Look");
  // The template had this on, so the loader must have changed it on the loaded object.
  EXPECT_FALSE(look->FindComponent<SpriteBase>()->AllowCheckInView());
  EXPECT_TRUE(look->FindComponent<SpriteBase>()->Visible());
  EXPECT_FALSE(look->FindComponent<Animator>()->Enabled());
  allowAgain();
  // Polled after each frame, so a second module arriving in any of the five would be counted.
  for (int i = 0; i < 5; ++i) StepFrames(1), arrived();
  EXPECT_EQ(arrivals, 1) << "one load";
  // The count goes from 0 to 1 before the status is switched, so the switch finds the lock already
  // released.
  OnWorker([&] { count->SetValue(1); });
  Settle();
  allowAgain();
  ASSERT_TRUE(StepUntil([&] { return arrived() == 2; })) << "the count released the lock";
  DestroyNow(DRShipModuleTemplateBuildLoad::LastShip());
  // The zero vector stands for having no module, so the position alone cannot tell that from a
  // module at the origin.
  EXPECT_EQ(DRShipModuleTemplateBuildLoad::GetLastShipPosition(), Vec3{}) << "gone";
}

TEST_F(ShipModules, TheLastModuleLoadedIsFollowedWhereverItIsMoved) {
  const auto loader =
      AddBound<DataRenderer>("DRShipModuleTemplateBuildLoad", {{"statusDataProvider", Given(Boolean::New(true))},
                                                               {"dataProvider", Given(Int64::New(Id("Crate")))},
                                                               {"countDataProvider", Given(Int64::New(0))}});
  AddBound<Component>("RTEventListener", {{"dataRenderer", Ptr<Component>(loader)}});
  // Bound before the module has arrived, so the provider has to pick it up later without being
  // bound again.
  const Ptr<DataProvider> where = AddBound("DPShipPositionByLastBuild");
  EXPECT_EQ(binding::Shown<Vector3>(where), Vec3{}) << "before any module";
  ASSERT_TRUE(StepUntil([] { return bool(DRShipModuleTemplateBuildLoad::LastShip()); }));
  DRShipModuleTemplateBuildLoad::LastShip()->GetTransform()->SetPosition({4, 2, 0});
  StepFrames(1);
  EXPECT_EQ(binding::Shown<Vector3>(where), (Vec3{4, 2, 0}));
  // A second move shows that the position is read anew and not kept from the first time the module
  // was seen.
  DRShipModuleTemplateBuildLoad::LastShip()->GetTransform()->SetPosition({5, 1, 0});
  StepFrames(1);
  EXPECT_EQ(binding::Shown<Vector3>(where), (Vec3{5, 1, 0}));
}

}  // namespace
}  // namespace project
