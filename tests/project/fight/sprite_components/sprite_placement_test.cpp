#include "project/fight/sprite_components/sprite_placement.h"
#include "project/common.h"

#include <set>

#include "base/system/clock.h"
#include "base/system/random.h"
#include "display/render/components/camera.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "project/fight/sprite/fight_updater.h"
#include "project/scene/scene_manager.h"
#include "project/scene/scene_player.h"
#include "project/scene/scene_tid.h"
#include "rules/table/fight.schema.h"
#include "rules/table/tasks.schema.h"
#include "support/orvanta/runtime_fixture.h"
#include "support/rules/fight_attribute_types.h"
#include "support/tarnwick/tables.h"

namespace project {

/// A player that only says where it is.
class StandingPlayer : public Component {
  REFLECTED(StandingPlayer);

 protected:
  void OnCreated() override { ScenePlayers::Add(this); }
  void OnDestroyed() override { ScenePlayers::Remove(this); }
};

DESCRIBE(StandingPlayer, "Tests.Sprite");

namespace {

using Placement = SpriteResetPositionOutScreenOnStart;

/// One tick of the clock that seeds the draws, in seconds.
constexpr double kTick = 100e-9;

TEST(SpritePlacement, TheEdgePointIsPushedOutByTheSizeAndAvoidsBlockingGround) {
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
    CompleteFightAttributeTypes();
    InstallTable<FightConstantTable>(R"({"2": {"tid": 2, "value": 1}})");
    SceneObject::Create("FightUpdater")->AddComponent<FightUpdater>();
  }

  template <class Extension, class Prepare>
  Ptr<SpriteAlive> AddSprite(Prepare prepare) {
    const Ref<SceneObject> object = SceneObject::CreateDormant("Npc");
    const Ptr<SpriteAlive> sprite = Cast<SpriteAlive>(
        object->AddComponent(*TypeRegistry::Find("Project.Fight.Sprite.SpriteAlive"),
                             [&](Component& made) { static_cast<SpriteAlive&>(made).uidInScene = m_NextUid++; }));
    object->AddComponent<Extension>(prepare);
    object->MoveToScene(Scene::Active());
    return sprite;
  }

 private:
  /// Each sprite's uid in its scene, one apart.
  int32_t m_NextUid = 5;
};

TEST_F(Placements, ABirthPositionFollowsTheFirstTaskNotYetOver) {
  // Without a task manager no task is over; rows without a task never count.
  InstallTable<TaskTidReferenceTable>(R"({"1": {"tid": 1, "task_tid": 0}, "2": {"tid": 2, "task_tid": 70},
                                         "3": {"tid": 3, "task_tid": 71}})");
  const Ptr<SpriteAlive> npc = AddSprite<SpriteBirthPositionForTaskState>([](SpriteBirthPositionForTaskState& made) {
    made.positions = {{.referenceTid = 1, .position = {9, 9, 0}},
                      {.referenceTid = 2, .position = {4, 1, 0}},
                      {.referenceTid = 3, .position = {7, 7, 0}}};
  });
  Step(3);
  EXPECT_EQ(npc->BirthPosition(), (Vec3{4, 1, 0}));
  EXPECT_EQ(npc->Position(), (Vec3{4, 1, 0}));

  // Once a task is over and no row is pending any more, the sprite is born where it was authored again.
  InstallTable<TaskTidReferenceTable>(R"({"1": {"tid": 1, "task_tid": 0}})");
  TaskHandleAutoComplete::TaskStateChangeEvent.Raise(nullptr, TaskState::Start, TaskState::Over);
  EXPECT_EQ(npc->BirthPosition(), (Vec3{0, 0, 0}));
}

// Woken before its sprite, the placement waits for the sprite's birth position and then places it all the same.
TEST_F(Placements, ATaskStatesBirthPositionWaitsForASpriteThatWakesAfterIt) {
  InstallTable<TaskTidReferenceTable>(R"({"2": {"tid": 2, "task_tid": 70}})");
  const Ref<SceneObject> object = SceneObject::CreateDormant("Npc");
  object->AddComponent<SpriteBirthPositionForTaskState>(
      [](SpriteBirthPositionForTaskState& made) { made.positions = {{.referenceTid = 2, .position = {4, 1, 0}}}; });
  const Ptr<SpriteAlive> npc =
      Cast<SpriteAlive>(object->AddComponent(*TypeRegistry::Find("Project.Fight.Sprite.SpriteAlive"),
                                             [](Component& made) { static_cast<SpriteAlive&>(made).uidInScene = 5; }));
  object->MoveToScene(Scene::Active());
  Step(3);
  EXPECT_EQ(npc->BirthPosition(), (Vec3{4, 1, 0}));
  EXPECT_EQ(npc->Position(), (Vec3{4, 1, 0}));
}

/// Each entry draws the chance from a new generator seeded with the local time's ticks modulo 2147483647.
TEST_F(Placements, ARandomFlushShowsAnAvailableSpriteWhenTheTicksRollBelowItsChance) {
  SceneObject::Create("Marker")->AddComponent<SceneTid>([](SceneTid& marker) {
    marker.sceneTid = 3;
    marker.SetEnabled(false);
  });
  const auto flush = [&](uint32_t probability) {
    return AddSprite<SpriteRandomFlush>([&](SpriteRandomFlush& made) { made.probability = probability; })->Active();
  };
  EXPECT_FALSE(flush(0));
  EXPECT_TRUE(flush(10000));
  Random::Shared().Seed(7);  // plays no part
  std::set<bool> seen;
  for (int tick = 0; tick < 12; ++tick) {
    Clock::Advance(kTick);
    const bool below = Random(static_cast<uint64_t>(Clock::LocalTicks() % 2147483647)).Int32(0, 10000) < 5000;
    EXPECT_EQ(flush(5000), below) << tick;
    EXPECT_EQ(flush(5000), below) << "two entries in one tick draw alike";
    seen.insert(below);
  }
  EXPECT_EQ(seen.size(), 2u);
  // A change of scene draws again, and a sprite that is down comes back.
  const Ptr<SpriteAlive> down = AddSprite<SpriteRandomFlush>([](SpriteRandomFlush& made) { made.probability = 10000; });
  down->SetActive(false);
  SceneManager::SceneChange.Raise();
  EXPECT_TRUE(down->Active());
}

/// Only the marker of its own scene says where a flush stands: with none there, the sprite is left as it is.
TEST_F(Placements, ARandomFlushWithoutAMarkerInItsSceneLeavesItsSprite) {
  const Ptr<Scene> here = Scene::Active();
  const Ref<SceneObject> elsewhere = SceneObject::CreateDormant("Elsewhere");
  elsewhere->MoveToScene(Scene::Create("elsewhere"));
  elsewhere->AddComponent<SceneTid>([](SceneTid& marker) { marker.sceneTid = 3; });
  Scene::SetActive(here);
  const auto sprite = AddSprite<SpriteRandomFlush>([](SpriteRandomFlush& made) { made.probability = 0; });
  EXPECT_TRUE(sprite->Active()) << "not hidden by another scene's draw";
}

/// The custom angles are shuffled fairly by one generator seeded with the ticks of the first frame, and the first of
/// them that leads in from outside the view places the sprite.
TEST_F(Placements, CustomAnglesAreTriedInAShuffledOrder) {
  const Ptr<SceneObject> view = SceneObject::Create("Camera");
  view->SetTag(std::string(Camera::kMainTag));
  view->AddComponent<Camera>();
  SceneObject::Create("Player")->AddComponent<StandingPlayer>();
  Random::Shared().Seed(7);  // plays no part
  std::set<std::vector<float>> orders;
  for (int run = 0; run < 8; ++run) {
    SCOPED_TRACE(run);
    Clock::Advance(kTick);
    const auto add = [&] {
      return AddSprite<SpriteResetPositionOutScreenOnStartForCustomAngle>(
          [](SpriteResetPositionOutScreenOnStartForCustomAngle& made) { made.angles = {0, 90, 180, 270}; });
    };
    const Ptr<SpriteAlive> npc = add(), twin = add();
    Step();
    std::vector<float> expected{0, 90, 180, 270};
    Random(static_cast<uint64_t>(Clock::LocalTicks() % 2147483647)).Shuffle(expected);
    Step();
    const auto angles = [](const Ptr<SpriteAlive>& sprite) {
      return sprite->FindComponent<SpriteResetPositionOutScreenOnStartForCustomAngle>()->angles;
    };
    EXPECT_EQ(angles(npc), expected);
    EXPECT_EQ(angles(twin), expected) << "two shuffles in one tick come out alike";
    orders.insert(expected);
    const Vec2 way = Vec2::FromDegrees(expected[0]);
    const Vec3 at = npc->Position();
    EXPECT_GT(at.x * way.x + at.y * way.y, 0) << "placed on the first angle's side";
    EXPECT_NEAR(at.x * way.y - at.y * way.x, 0, 1e-3f) << "along the first angle";
  }
  EXPECT_GT(orders.size(), 1u);
}

/// The angle is drawn in [0, 360) by a new generator seeded with the ticks of the frame that places the sprite; with
/// nothing in the way the sprite stands outside the view along it.
TEST_F(Placements, AnOffScreenSpriteStandsAlongTheAngleThatTheTicksDraw) {
  const Ptr<SceneObject> view = SceneObject::Create("Camera");
  view->SetTag(std::string(Camera::kMainTag));
  view->AddComponent<Camera>();
  SceneObject::Create("Player")->AddComponent<StandingPlayer>();
  Random::Shared().Seed(7);  // plays no part
  std::set<int32_t> angles;
  for (int run = 0; run < 6; ++run) {
    SCOPED_TRACE(run);
    Clock::Advance(kTick);
    const Ptr<SpriteAlive> npc = AddSprite<SpriteResetPositionOutScreenOnStart>([](auto&) {});
    Step();
    const int32_t angle = Random(static_cast<uint64_t>(Clock::LocalTicks() % 2147483647)).Int32(0, 360);
    angles.insert(angle);
    const Vec2 way = Vec2::FromDegrees(static_cast<float>(angle));
    const Vec3 at = npc->Position();
    EXPECT_GT(at.x * way.x + at.y * way.y, 0);
    const float across = (at.x * way.y - at.y * way.x) / Vec2{at.x, at.y}.Length();
    EXPECT_NEAR(across, 0, 1e-4f);
  }
  EXPECT_GT(angles.size(), 1u);
}

}  // namespace
}  // namespace project
