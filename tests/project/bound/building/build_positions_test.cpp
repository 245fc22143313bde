#include "engine/scene/scene.h"
#include "project/common.h"
#include "project/isometric/display/ship_display.h"
#include "project/scene/scene_tid.h"
#include "support/binding/binding_test.h"
#include "support/project/scene_world.h"

namespace project {
namespace {

/// Shows one given object for one uid, as the display does once it has placed it.
class ShownMainShip : public ShipDisplayForIsometric {
  REFLECTED(ShownMainShip);

 public:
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
  const Ptr<SceneObject> marker = hero->GetScene()->Roots()[0];
  const auto display = SceneObject::Create("Ship display", marker)->AddComponent<ShownMainShip>();
  const Ptr<SceneObject> ship = SceneObject::Create("Ship", marker);
  ship->GetTransform()->SetPosition({3, 4, 0});  // shipAt
  display->Show(7, ship);
  display->SetMainShipEntityUid(7);

  const auto dropped = [] {
    const auto drop = binding::AddBound<binding::DataProvider>(
        "DDActuallyDropPosition", {{"dataProvider", binding::Given(Vector3::New(Vec3{10, 20, 0}))}});
    return Cast<Vector3>(drop->Value())->Value();
  };
  const Vec3 dropAt{10, 20, 0}, shipAt{3, 4, 0};
  EXPECT_EQ(dropped(), dropAt - sceneOffset - shipAt);
  SetProperty<Boolean>(DynamicPropertyCode::G_GLOBAL_PLAYER_IN_BOARD, false);
  EXPECT_EQ(dropped(), dropAt - sceneOffset) << "ashore the ship is no frame";
}

// The frame is that of the player's scene, though another scene's marker came first.
TEST_F(BuildPositions, TheShipFrameIsThatOfThePlayersScene) {
  const Ref<SceneObject> elsewhere = SceneObject::CreateDormant("Marker");
  elsewhere->AddComponent<SceneTid>([](SceneTid& made) { made.sceneTid = kEmpty; });
  elsewhere->MoveToScene(Scene::Create("elsewhere.scene"));
  Boot();
  Settle(SceneCode::SHIP);
  const Ptr<Component> hero = PlayerOf("ship.scene");
  ASSERT_TRUE(hero);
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

}  // namespace
}  // namespace project
