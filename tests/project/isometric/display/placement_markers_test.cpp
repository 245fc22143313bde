#include "project/isometric/display/placement_markers.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "project/common.h"
#include "project/isometric/display/building_display.h"
#include "support/orvanta/runtime_fixture.h"
#include "support/project/scene_world.h"

namespace project {

/// A building display that loads nothing of its own: it holds what the markers put in its map.
class MarkedBuildings : public BuildDisplayForIsometric {
  REFLECTED(MarkedBuildings);

 protected:
  void Start() override {}
};

DESCRIBE(MarkedBuildings, "Test");

namespace {

class PlacementMarkers : public RuntimeTest {
 protected:
  void SetUp() override { Start(); }
};

TEST_F(PlacementMarkers, ATurnedOverObjectShiftsByTheOffsetAndBackAtTheNextTurn) {
  const Ptr<SceneObject> object = SceneObject::Create("House");
  object->GetTransform()->SetLocalPosition({1, 1, 0});
  const auto overturn = object->AddComponent<BuildRenderOverturnOffset>([&](BuildRenderOverturnOffset& each) {
    each.buildGrid = object->GetTransform();
    each.offset = {0.5f, 0.25f};
  });
  Step();
  EXPECT_EQ(object->GetTransform()->LocalPosition(), (Vec3{1, 1, 0})) << "no turn yet";
  object->GetTransform()->SetLocalScale({1, 1.000001f, 1});
  Step();
  EXPECT_EQ(object->GetTransform()->LocalPosition(), (Vec3{1, 1, 0})) << "below the tolerance";
  object->GetTransform()->SetLocalScale({-1, 1, 1});
  Step();
  EXPECT_EQ(object->GetTransform()->LocalPosition(), (Vec3{1.5f, 1.25f, 0}));
  object->GetTransform()->SetLocalScale({1, 1, 1});
  Step();
  EXPECT_EQ(object->GetTransform()->LocalPosition(), (Vec3{1, 1, 0}));
  EXPECT_EQ(overturn->offset, (Vec2{0.5f, 0.25f})) << "its authored sign again";

  overturn->buildGrid = nullptr;
  object->GetTransform()->SetLocalScale({-1, 1, 1});
  Step();
  EXPECT_EQ(object->GetTransform()->LocalPosition(), (Vec3{1, 1, 0})) << "without a grid, turns are ignored";
}

/// The player aboard, the ship scene's display, and another display outside the player's scene that was there first.
class PlacementMarkersAboard : public SceneWorldTest {
 protected:
  static constexpr Tid kHut = 13313;

  void SetUp() override {
    SceneWorldTest::SetUp();
    WritePlayerScene("ship", SceneCode::SHIP, R"(, "Buildings": {"components": {"MarkedBuildings": {}}})");
    elsewhere = SceneObject::Create("Elsewhere")->AddComponent<MarkedBuildings>();
    Boot();
    Settle(SceneCode::SHIP);
    const Ptr<Component> player = Manager()->GetPlayer();
    ASSERT_TRUE(player);
    aboard = BuildDisplayForIsometric::InScene(player->GetScene()->Handle());
    ASSERT_TRUE(aboard);
    ASSERT_FALSE(Same(aboard, elsewhere));
  }
  /// A marker at `at` for the hut of that index.
  void Mark(int64_t index, Vec3 at) {
    const Ptr<SceneObject> marker = SceneObject::Create(Format("Marker{0}", index));
    marker->GetTransform()->SetPosition(at);
    marker->AddComponent<BuildPositionSetting>([&](BuildPositionSetting& made) {
      made.targetTransform = marker->GetTransform();
      made.entityTid = kHut;
      made.entityIndex = index;
    });
  }
  void AddHut(Uid uid, int64_t index) {
    CommitOnWorker([&] { TarnwickManager::Instance()->AddEntity(Entity::New(uid, kHut, index, 0)); });
  }

  Ptr<MarkedBuildings> elsewhere;
  Ptr<BuildDisplayForIsometric> aboard;
};

// A marker finds its entity whether the entity is there before it or comes later, and tells only the display of the
// player's scene where the building stands.
TEST_F(PlacementMarkersAboard, AMarkerPutsItsPositionInTheDisplayOfThePlayersSceneUnderItsEntitysUid) {
  AddHut(61, 1);
  Mark(1, {4, 2, 0});
  Mark(2, {-3, 5, 0});
  Step(2);
  const Vec3* first = aboard->EntityPositionMap().Find(61);
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, (Vec3{4, 2, 0}));
  EXPECT_FALSE(aboard->EntityPositionMap().Find(62)) << "no entity of index 2 yet";
  AddHut(62, 2);
  Step(2);
  const Vec3* second = aboard->EntityPositionMap().Find(62);
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, (Vec3{-3, 5, 0}));
  EXPECT_FALSE(elsewhere->EntityPositionMap().Find(61)) << "another scene's display";
  EXPECT_FALSE(elsewhere->EntityPositionMap().Find(62));
}

// Only a display of the player's scene takes the position, and one that comes later still gets it.
TEST_F(PlacementMarkersAboard, AMarkerTriesEachFrameUntilThePlayersSceneHasADisplay) {
  DestroyNow(aboard->Owner());
  AddHut(61, 1);
  Mark(1, {4, 2, 0});
  Step(3);
  EXPECT_FALSE(elsewhere->EntityPositionMap().Find(61)) << "another scene's display";
  const Ptr<SceneObject> later = SceneObject::Create("Later");
  later->MoveToScene(Manager()->GetPlayer()->GetScene());
  const Ptr<MarkedBuildings> display = later->AddComponent<MarkedBuildings>();
  Step(2);
  const Vec3* found = display->EntityPositionMap().Find(61);
  ASSERT_TRUE(found);
  EXPECT_EQ(*found, (Vec3{4, 2, 0}));
}

}  // namespace
}  // namespace project
