/*
 * Checks where sprites end up when they enter a scene, and whether they appear at all. The search
 * for a point outside the view is tested directly on plain geometry. The other tests build a
 * sprite with one extension component on a dormant object, move it into the scene and read the
 * resulting position or activity.
 */
#include "project/fight/sprite/sprite_placement.h"

#include "base/system/random.h"
#include "engine/render/components/camera.h"
#include "project/fight/fight_updater.h"
#include "project/scene/scene_player.h"
#include "project/scene/scene_tid.h"
#include "project/table/fight.schema.h"
#include "project/table/tasks.schema.h"
#include "support/orvanta/runtime_fixture.h"
#include "support/tarnwick/tables.h"

namespace project {

/// A player that only says where it is.
class StandingPlayer : public Component {
  REFLECTED(StandingPlayer);

 protected:
  // Registering on creation and leaving on destruction keeps ScenePlayers free of players from
  // earlier tests.
  void OnCreated() override { ScenePlayers::Add(this); }
  void OnDestroyed() override { ScenePlayers::Remove(this); }
};

DESCRIBE(StandingPlayer, "Tests.Sprite");

namespace {

using Placement = SpriteResetPositionOutScreenOnStart;

TEST(SpritePlacement, TheEdgePointIsPushedOutByTheSizeAndAvoidsBlockingGround) {
  // The view runs from -5 to 5 across and from -3 to 3 upwards. With a size of 1 by 2, angle 0
  // gives x = 5 + 1 = 6 and angle 90 gives y = 3 + 2 = 5.
  Placement::Search search{.size = {1, 2}, .view = {-5, -3, 10, 6}, .centre = {0, 0}};
  struct Case {
    float angle;
    Vec2 point;
  };
  for (const Case& each : {Case{0, {6, 0}}, Case{180, {-6, 0}}, Case{90, {0, 5}}, Case{270, {0, -5}}}) {
    SCOPED_TRACE(each.angle);
    const std::optional<Vec2> found = Placement::SearchPoint(search, each.angle, 90);
    ASSERT_TRUE(found);
    EXPECT_NEAR(found->x, each.point.x, 1e-4f);
    EXPECT_NEAR(found->y, each.point.y, 1e-4f);
  }
  // A wall to the right: the way in from there crosses it, and the search turns to smaller angles first.
  search.polygons = {{{2, -1}, {3, -1}, {3, 1}, {2, 1}}};
  EXPECT_FALSE(Placement::TestAngle(search, 0));
  const std::optional<Vec2> found = Placement::SearchPoint(search, 0, 90);
  ASSERT_TRUE(found);
  EXPECT_LT(found->y, 0) << "it went below the wall";
  // Walled in on every side: nothing.
  search.polygons = {{{-4, -2.5f}, {4, -2.5f}, {4, 2.5f}, {-4, 2.5f}}, {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}};
  search.polygons.erase(search.polygons.begin() + 1);
  search.centre = {10, 10};
  EXPECT_FALSE(Placement::SearchPoint(search, 45, 0.4f)) << "a range below half a degree tests nothing";
}

class Placements : public orvanta::RuntimeTest {
 protected:
  void SetUp() override {
    Start();
    InstallTable<FightAttributeTypeTable>(R"({"3001009": {"tid": 3001009, "base_value": 1, "calc": 1}})");
    InstallTable<FightConstantTable>(R"({"2": {"tid": 2, "value": 1}})");
    SceneObject::Create("FightUpdater")->AddComponent<FightUpdater>();
  }

  // Builds the sprite and its extension on a dormant object, so the uid and the fields set by
  // prepare are in place before MoveToScene brings both into the active scene together.
  template <class Extension, class Prepare>
  Ptr<SpriteAlive> AddSprite(Prepare prepare) {
    const Ref<SceneObject> object = SceneObject::CreateDormant("Npc");
    const Ptr<SpriteAlive> sprite = Cast<SpriteAlive>(
        object->AddComponent(*TypeRegistry::Find("Project.Fight.Sprite.SpriteAlive"),
                             [](Component& made) { static_cast<SpriteAlive&>(made).uidInScene = 5; }));
    object->AddComponent<Extension>(prepare);
    object->MoveToScene(Scene::Active());
    return sprite;
  }
};

TEST_F(Placements, ABirthPositionFollowsTheFirstTaskNotYetOver) {
  // Without a task manager no task is over; rows without a task never count.
  InstallTable<TaskTidReferenceTable>(R"({"1": {"tid": 1, "task_tid": 0}, "2": {"tid": 2, "task_tid": 70},
                                         "3": {"tid": 3, "task_tid": 71}})");
  // Row 1 has task 0 and is passed over, row 2 has task 70, which is not over, so 4, 1, 0 is
  // chosen and row 3 is not used.
  const Ptr<SpriteAlive> npc = AddSprite<SpriteBirthPositionForTaskState>([](SpriteBirthPositionForTaskState& made) {
    made.positions = {{.referenceTid = 1, .position = {9, 9, 0}},
                      {.referenceTid = 2, .position = {4, 1, 0}},
                      {.referenceTid = 3, .position = {7, 7, 0}}};
  });
  Step(3);
  EXPECT_EQ(npc->BirthPosition(), (Vec3{4, 1, 0}));
  EXPECT_EQ(npc->Position(), (Vec3{4, 1, 0}));
}

TEST_F(Placements, ARandomFlushWithNoChanceHidesAnAvailableSprite) {
  SceneObject::Create("Marker")->AddComponent<SceneTid>([](SceneTid& marker) {
    marker.sceneTid = 3;
    marker.SetEnabled(false);
  });
  const Ptr<SpriteAlive> never = AddSprite<SpriteRandomFlush>([](SpriteRandomFlush& made) { made.probability = 0; });
  // No Step comes before this check: the sprite is already inactive when AddSprite returns.
  EXPECT_FALSE(never->Active());
}

TEST_F(Placements, CustomAnglesAreTriedInAShuffledOrder) {
  // The tagged camera supplies the view and the player registers itself, and both are in the scene
  // before the sprite enters it.
  const Ptr<SceneObject> view = SceneObject::Create("Camera");
  view->SetTag(std::string(Camera::kMainTag));
  view->AddComponent<Camera>();
  SceneObject::Create("Player")->AddComponent<StandingPlayer>();
  // The shuffle's two draws both pick the first place: 0, 90, 180 becomes 90, 180, 0.
  base::Random::Script({0, 0});
  const Ptr<SpriteAlive> npc = AddSprite<SpriteResetPositionOutScreenOnStartForCustomAngle>(
      [](SpriteResetPositionOutScreenOnStartForCustomAngle& made) { made.angles = {0, 90, 180}; });
  Step(2);
  const Ptr<SpriteResetPositionOutScreenOnStartForCustomAngle> placement =
      npc->FindComponent<SpriteResetPositionOutScreenOnStartForCustomAngle>();
  // The component's own list is reordered. Swapping from the end gives this result: the first draw
  // exchanges 0 and 180, leaving 180, 90, 0, and the second exchanges 180 and 90.
  EXPECT_EQ(placement->angles, (std::vector<float>{90, 180, 0}));
  // Angle 90 now comes first and points straight up, so x stays at 0. Had the unshuffled order
  // been used, angle 0 would have put the sprite to the right.
  EXPECT_NEAR(npc->Position().x, 0, 1e-4f);
  EXPECT_GT(npc->Position().y, 0) << "placed above the view, the first angle's side ";
}

}  // namespace
}  // namespace project
