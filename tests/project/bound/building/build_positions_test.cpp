/*
 * Positions told relative to a moving frame are compared with sums done by hand. The ship tests
 * boot the ship scene, hang a display under its first root, enter a ship at (3, 4, 0) and name its
 * uid as the main ship; a drop point or building must then come out less the scene's offset and
 * less the ship's position. The entity test logs in with entities at known places and expects an
 * object's position less that of its entity.
 */
#include "engine/scene/scene.h"
#include "project/common.h"
#include "project/isometric/display/building_display.h"
#include "project/isometric/display/ship_display.h"
#include "project/scene/scene_tid.h"
#include "rules/logic/properties.schema.h"
#include "support/binding/binding_test.h"
#include "support/project/scene_world.h"
#include "support/project/singleton_fixture.h"

namespace project {
namespace {

/// Shows one given object for one uid, as the display does once it has placed it.
class ShownMainShip : public ShipDisplayForIsometric {
  REFLECTED(ShownMainShip);

 public:
  // Fills the inherited map directly, so no ship has to be built from an entity. The map alone
  // does not say which ship is the main one: the tests pass the same uid to SetMainShipEntityUid
  // afterwards.
  void Show(Uid uid, Ptr<SceneObject> ship) { m_EntityMap.Add(uid, ship); }
};
DESCRIBE(ShownMainShip, "Test");

using BuildPositions = SceneWorldTest;

TEST_F(BuildPositions, ADropAboardIsInTheMainShipsFrameAndAshoreOnlyInTheScenes) {
  Boot();
  Settle(SceneCode::SHIP);
  const Ptr<Component> hero = PlayerOf("ship.scene");
  ASSERT_TRUE(hero);
  const Vec3 sceneOffset = Manager()->GetOffset(hero->GetScene()->Handle());
  // Parenting to a root of the hero's scene puts the display and the ship in that scene, which is
  // the one whose offset is subtracted.
  const Ptr<SceneObject> marker = hero->GetScene()->Roots()[0];
  const auto display = SceneObject::Create("Ship display", marker)->AddComponent<ShownMainShip>();
  const Ptr<SceneObject> ship = SceneObject::Create("Ship", marker);
  ship->GetTransform()->SetPosition({3, 4, 0});  // shipAt
  display->Show(7, ship);
  display->SetMainShipEntityUid(7);

  // Each call binds a new provider, so the second reading is worked out after the property has
  // changed and does not depend on the first provider noticing.
  const auto dropped = [] {
    const auto drop = binding::AddBound<binding::DataProvider>(
        "DDActuallyDropPosition", {{"dataProvider", binding::Given(Vector3::New(Vec3{10, 20, 0}))}});
    return Cast<Vector3>(drop->Value())->Value();
  };
  const Vec3 dropAt{10, 20, 0}, shipAt{3, 4, 0};
  // Without the scene's offset this is (10 - 3, 20 - 4, 0) = (7, 16, 0).
  EXPECT_EQ(dropped(), dropAt - sceneOffset - shipAt);
  SetProperty<Boolean>(DynamicPropertyCode::G_GLOBAL_PLAYER_IN_BOARD, false);
  EXPECT_EQ(dropped(), dropAt - sceneOffset) << "ashore the ship is no frame";
}

TEST_F(BuildPositions, ABuildingIsInThePlayersFrameFromItsScenesDisplayAndAtZeroWithoutIt) {
  Boot();
  Settle(SceneCode::SHIP);
  const Ptr<Component> hero = PlayerOf("ship.scene");
  ASSERT_TRUE(hero);
  const Vec3 sceneOffset = Manager()->GetOffset(hero->GetScene()->Handle());
  const Ptr<SceneObject> marker = hero->GetScene()->Roots()[0];
  const auto ships = SceneObject::Create("Ship display", marker)->AddComponent<ShownMainShip>();
  const Ptr<SceneObject> ship = SceneObject::Create("Ship", marker);
  ship->GetTransform()->SetPosition({3, 4, 0});
  ships->Show(7, ship);
  ships->SetMainShipEntityUid(7);
  const auto buildings = SceneObject::Create("Building display", marker)->AddComponent<BuildDisplayForIsometric>();
  Step();
  // The position goes straight into the display's map; no building object exists for uid 20.
  buildings->EntityPositionMap().Set(20, Vec3{10, 20, 0});
  const auto at = [](Uid uid) {
    const auto position = binding::AddBound<binding::DataProvider>(
        "DPBuildPositionForGlobal", {{"uidDataProvider", binding::Given(Int64::New(uid))}});
    return Cast<Vector3>(position->Value())->Value();
  };
  EXPECT_EQ(at(20), Vec3(10, 20, 0) - sceneOffset - Vec3(3, 4, 0));
  // A uid without an entry gives a zero vector and not a missing value, so the Cast and Value
  // calls in the lambda still have an object to read.
  EXPECT_EQ(at(21), Vec3{}) << "not on the display";
  // The map still holds uid 20, but its display is no longer in the player's scene, so the lookup
  // must go by scene and not take whichever display exists.
  buildings->Owner()->MoveToScene(Scene::Create("elsewhere.scene"));
  EXPECT_EQ(at(20), Vec3{}) << "a display of another scene";
}

// The frame is that of the player's scene, though another scene's marker came first.
TEST_F(BuildPositions, TheShipFrameIsThatOfThePlayersScene) {
  // Made before Boot so that its SceneTid registers ahead of the one in the ship scene.
  const Ref<SceneObject> elsewhere = SceneObject::CreateDormant("Marker");
  elsewhere->AddComponent<SceneTid>([](SceneTid& made) { made.sceneTid = kEmpty; });
  elsewhere->MoveToScene(Scene::Create("elsewhere.scene"));
  Boot();
  Settle(SceneCode::SHIP);
  const Ptr<Component> hero = PlayerOf("ship.scene");
  ASSERT_TRUE(hero);
  // Guards the premise: if the other marker were not first, the test would pass even for code that
  // simply takes the first instance.
  ASSERT_TRUE(Same(SceneTid::Instances().front(), elsewhere->FindComponent<SceneTid>()));
  const Vec3 sceneOffset = Manager()->GetOffset(hero->GetScene()->Handle());
  const Ptr<SceneObject> marker = hero->GetScene()->Roots()[0];
  const auto display = SceneObject::Create("Ship display", marker)->AddComponent<ShownMainShip>();
  const Ptr<SceneObject> ship = SceneObject::Create("Ship", marker);
  ship->GetTransform()->SetPosition({3, 4, 0});
  display->Show(7, ship);
  display->SetMainShipEntityUid(7);
  const auto drop = binding::AddBound<binding::DataProvider>(
      "DDActuallyDropPosition", {{"dataProvider", binding::Given(Vector3::New(Vec3{10, 20, 0}))}});
  EXPECT_EQ(Cast<Vector3>(drop->Value())->Value(), Vec3(10, 20, 0) - sceneOffset - Vec3(3, 4, 0));
}

using EntityPositions = SingletonTest;

// Off any ship display, an object's position is told from its entity's place in the scene.
TEST_F(EntityPositions, AnObjectIsToldFromItsEntityFollowsItsOwnMovesAndHasNoneWithoutIt) {
  StartSingletons("");
  // Entity 10 stands at (1, 2, 0), so an object at (7, 8, 0) is told as (6, 6, 0), and after its
  // move to (9, 9, 0) as (8, 7, 0).
  LoggedInEntity(10, 5, {{logic::DynamicPropertyCode::POSITION_IN_SCENE, Vector3::New(Vec3{1, 2, 0})}});
  LoggedInEntity(11, 5);  // placed nowhere: at the origin
  LogIn();
  Step(2);
  const auto placed = [](Ref<Int64> uid, bool allowBuildNotExist) {
    const Ptr<SceneObject> object = SceneObject::Create("Mark");
    object->GetTransform()->SetPosition({7, 8, 0});
    return binding::AddBound<binding::DataProvider>(
        "Project.Tarnwick.DataProvider.DPBuildPosition",
        {{"uidDataProvider", binding::Given(uid)}, {"allowBuildNotExist", allowBuildNotExist}}, object);
  };
  const Ref<Int64> uid = Int64::New(10);
  const Ptr<binding::DataProvider> position = placed(uid, false);
  EXPECT_EQ(Shown<Vector3>(position), Vec3(6, 6, 0));
  position->Owner()->GetTransform()->SetPosition({9, 9, 0});
  Step();
  EXPECT_EQ(Shown<Vector3>(position), Vec3(8, 7, 0)) << "it follows its own object";
  // The Int64 handed to the provider is changed in place, so the same provider has to hear the new
  // uid. Entity 11 is at the origin, which leaves the object's own (9, 9, 0).
  uid->SetValue(int64_t{11});
  Settle();
  EXPECT_EQ(Shown<Vector3>(position), Vec3(9, 9, 0));
  // No entity 12 was logged in, and this provider was made with allowBuildNotExist false, so it
  // has no value at all.
  uid->SetValue(int64_t{12});
  Settle();
  EXPECT_FALSE(position->Value()) << "its entity gone";

  // For a missing entity the flag decides between no value and the object's own position, (7, 8,
  // 0), with nothing subtracted.
  struct Case {
    bool allowBuildNotExist;
    bool valued;
  };
  for (const Case each : {Case{false, false}, Case{true, true}}) {
    const Ptr<binding::DataProvider> absent = placed(Int64::New(12), each.allowBuildNotExist);
    EXPECT_EQ(bool(absent->Value()), each.valued) << each.allowBuildNotExist;
    if (each.valued) EXPECT_EQ(Shown<Vector3>(absent), Vec3(7, 8, 0));
  }
}

}  // namespace
}  // namespace project
