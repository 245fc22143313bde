/*
 * Following is tested on two levels. The plain fixture builds a follower without a player and
 * checks state changes, pausing during talk, facing and the catch-up calculation directly. The
 * ground fixture adds a built navigation surface, an agent and a named player, then advances
 * physics, fight logic and the scene together so that real walks take place. In both, two fight
 * abilities show what the follower decided: ability 5 fires while it walks and ability 6 when it
 * idles. Abilities are ended by hand where a test must tell a continuing one from one fired again.
 */
#include "project/fight/sprite_kinds/sprite_follow.h"
#include "project/common.h"

#include "display/navigation/navigation_surface.h"
#include "display/physics/colliders.h"
#include "display/physics/physics.h"
#include "display/physics/physics_body.h"
#include "engine/assets/template.h"
#include "fight_scene/ability/ability.h"
#include "project/behaviour/task_fixture.h"
#include "project/talk_window/talk_controller.h"
#include "rules/table/talks.schema.h"

namespace project {
/// Follows the player that the test names, in place of the scene manager's.
class FollowForTest : public SpriteFollow {
  REFLECTED(FollowForTest);

 public:
  // Held weakly, so the fixture's own pointer is what keeps the player available; Player returns
  // whatever this reference still yields.
  Weak<SpriteBase> player;

 protected:
  Ptr<SpriteBase> Player() const override { return player.Get(); }
};
DESCRIBE(FollowForTest, "Tests.Follow");

namespace {

using behaviour::Ability;

// Shares the two abilities between the helpers and the tests. Whichever helper builds the
// character must assign both before a test reads their fire state.
class Following : public behaviour::TaskTest {
 protected:
  Ptr<SpriteFollow> Follower() {
    const Ptr<SceneObject> object = SceneObject::Create("npc");
    object->AddComponent<CircleCollider>();
    object->AddComponent<PhysicsBody>()->SetType(BodyType::Kinematic);
    const Ptr<SpriteNpc> npc = object->AddComponent<SpriteNpc>();
    // The move effect comes first and the endless one second. The endless effect keeps the ability
    // firing after the move has ended, so a walk has to be ended by the follower and not by
    // arrival.
    walk =
        AddAbility(npc, 5, {"Fight.Effect.FightEffectMoveToTargetPositionByLine", "Fight.Effect.FightEffectForever"});
    idle = AddAbility(npc, 6, {"Fight.Effect.FightEffectForever"});
    return npc->Owner()->AddComponent<SpriteFollow>([](SpriteFollow& made) {
      made.moveAbilityId = 5;
      made.defaultAbilityId = 6;
    });
  }

  Ptr<Ability> walk, idle;
};

/// A follower and its player on walkable ground 20 by 10 round the origin, on the line y = 0.5.
class FollowingOnGround : public Following {
 protected:
  // The surface must finish building before a character is placed, because the follower asks it
  // for paths. The ground box spans x from -10 to 10 and y from -5 to 5, less a margin for the
  // agent radius of 0.5.
  void SetUp() override {
    Following::SetUp();
    m_Content.Write("meadow.template", R"({"components": {
        "NavigationSurface": {"collectObjects": "Children", "agentRadius": 0.5}}, "children": {
        "Ground": {"components": {"BoxCollider": {"size": [20, 10]}}}}})");
    const Ptr<display::NavigationSurface> surface =
        engine::Assets::Require<Template>("meadow")->Instantiate()->FindComponent<display::NavigationSurface>();
    const Ref<Operation> build = surface->BuildAsync();
    ASSERT_TRUE(StepUntil([&] { return build->IsDone(); }));
    player = SceneObject::Create("player")->AddComponent<SpriteBase>();
  }

  /// The follower at x, following, and the player at x.
  Ptr<FollowForTest> Place(float at, float playerAt) {
    const Ptr<SceneObject> object = SceneObject::Create("npc");
    object->GetTransform()->SetPosition({at, 0.5f, 0});
    object->AddComponent<CircleCollider>()->SetRadius(0.2f);
    object->AddComponent<PhysicsBody>()->SetType(BodyType::Kinematic);
    // The agent sits on a child and does not write its own position, so it supplies paths while
    // the move ability is what carries the character.
    SceneObject::Create("agent", object)->AddComponent<display::NavigationAgent>()->updatePosition = false;
    npc = object->AddComponent<SpriteNpc>();
    walk =
        AddAbility(npc, 5, {"Fight.Effect.FightEffectMoveToTargetPositionByLine", "Fight.Effect.FightEffectForever"});
    idle = AddAbility(npc, 6, {"Fight.Effect.FightEffectForever"});
    // A fixed velocity takes the fight attributes out of the result: 5 over a physics step of 0.02
    // is 0.1 units a frame.
    npc->Fight()->MoveVelocityGetter = [](const fight::AttributeMap&) { return 5.0f; };
    player->GetTransform()->SetPosition({playerAt, 0.5f, 0});
    return object->AddComponent<FollowForTest>([&](FollowForTest& made) {
      made.moveAbilityId = 5;
      made.defaultAbilityId = 6;
      made.state = true;
      made.player = player;
    });
  }
  // One frame is a physics step, then the fight update, then the scene step. Tests on the ground
  // use this instead of a bare Step, which would not run the first two here.
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      Physics::Step(0.02f);
      npc->Fight()->Update();
      Step();
    }
  }

  Ptr<SpriteBase> player;
  Ptr<SpriteNpc> npc;
};

TEST_F(FollowingOnGround, ACharacterJustAtItsDistanceStaysAndIdles) {
  // From -5 to -2 is exactly 3 units, so this pins the boundary: a gap equal to the distance
  // counts as near enough.
  Place(-5, -2);
  Frames(5);
  EXPECT_FALSE(walk->FireState());
  EXPECT_TRUE(idle->FireState());
  EXPECT_EQ(npc->Position(), (Vec3{-5, 0.5f, 0}));
  // Ending the idle by hand shows whether the follower fires it again; while it has not walked in
  // between, it must not.
  idle->Over();
  Frames(3);
  EXPECT_FALSE(idle->FireState()) << "it idles once while it stays";
}

TEST_F(FollowingOnGround, ACharacterOffTheWalkableGroundFindsNoPathAndStays) {
  // At x = 30 the character is 20 units past the edge of the ground, too far away to be taken as
  // standing on it.
  const Ptr<FollowForTest> follow = Place(30, 0);
  Frames(5);
  EXPECT_FALSE(follow->CalculatePath());
  EXPECT_FALSE(walk->FireState());
  EXPECT_EQ(npc->Position(), (Vec3{30, 0.5f, 0}));
}

TEST_F(FollowingOnGround, ACharacterWalksToThePlayerFacingItAndIdlesOnceNear) {
  const Ptr<FollowForTest> follow = Place(-5, 6);
  // The character starts out mirrored, so the later scale of 1 can only come from the walk turning
  // it toward the player on the right.
  follow->GetTransform()->SetLocalScale({-1, 1, 1});
  Frames(3);
  EXPECT_TRUE(walk->FireState());
  EXPECT_FALSE(idle->FireState());
  EXPECT_GT(npc->Position().x, -5);
  EXPECT_EQ(follow->GetTransform()->LocalScale().x, 1) << "faces the way it walks";
  int halts = 0;
  // A frame where neither ability fires would mean the walk was dropped and had to be restarted.
  // The count is taken on each frame up to the first idle.
  ASSERT_TRUE(StepUntil([&] {
    Frames(1);
    halts += !walk->FireState() && !idle->FireState();
    return idle->FireState();
  }));
  EXPECT_EQ(halts, 0) << "one walk, never stopped and started again on the way";
  EXPECT_FALSE(walk->FireState());
  EXPECT_LE(std::abs(npc->Position().x - 6), 3.01f);
  EXPECT_GT(6 - npc->Position().x, 1) << "stops at its distance, not on the player";
}

TEST_F(FollowingOnGround, AWalkGoesOnWithoutAStopWhileThePlayerMovesAway) {
  Place(-8, 0);
  Frames(2);
  ASSERT_TRUE(walk->FireState());
  // The player moves 0.1 a frame, the same pace as the walk, so the gap of about 8 never shrinks
  // to the stopping distance. After 40 frames the follower has covered about 4 units, from -8 to
  // near -4.
  for (int frame = 0; frame < 40; ++frame) {
    player->GetTransform()->SetPosition({0.1f * static_cast<float>(frame), 0.5f, 0});
    Frames(1);
    EXPECT_TRUE(walk->FireState()) << "frame " << frame;
  }
  EXPECT_GT(npc->Position().x, -5);
}

// A walk stopped short of its corner by something else, while its ability goes on, is taken up again.
TEST_F(FollowingOnGround, AWalkStoppedShortIsTakenUpAgain) {
  Place(-8, 0);
  Frames(2);
  ASSERT_TRUE(walk->FireState());
  // Ends just the move effect, the first in the list. The endless effect keeps the ability firing,
  // so the fire state alone would not show that the character stands still.
  walk->Effects().front()->Over();
  Frames(1);
  const float stopped = npc->Position().x;
  Frames(10);
  // Ten frames at 0.1 cover about 1 unit, so half of that leaves room for a frame spent on
  // resuming.
  EXPECT_GT(npc->Position().x, stopped + 0.5f);
}

TEST_F(FollowingOnGround, ATalkWithItHoldsItAndItIdlesOnlyOnceTheWindowCloses) {
  InstallTable<NpcTalkTable>(R"({"71": {"tid": 71, "sprite": 3101}})");
  const Ptr<TalkController> window = SceneObject::Create("talk")->AddComponent<TalkController>();
  window->EnterNPCActivatedTalk(71);
  // The player is 1 unit away, inside the stopping distance, so only the talk can be what holds
  // back the idle.
  const Ptr<FollowForTest> follow = Place(-5, -4);
  npc->spriteId = 3101;
  Frames(3);
  EXPECT_TRUE(follow->Pause());
  EXPECT_FALSE(idle->FireState()) << "near enough, but talking";
  window->Owner()->SetActive(false);
  Frames(2);
  EXPECT_FALSE(follow->Pause());
  EXPECT_TRUE(idle->FireState());
}

TEST_F(FollowingOnGround, ACharacterFarBehindIsPutOnItsPathAtTheLongestDistanceAndWalksOn) {
  // The gap is 18 and the longest distance 15, so the character lands at 9 - 15 = -6 within a
  // single frame, far more than a walk could cover.
  Place(-9, 9);
  Frames(1);
  EXPECT_NEAR(npc->Position().x, -6, 0.05f);
  EXPECT_NEAR(npc->Position().y, 0.5f, 0.05f);
  Frames(2);
  EXPECT_TRUE(walk->FireState());
  EXPECT_GT(npc->Position().x, -6);
}

TEST_F(Following, ACharacterThatFellBehindLandsOnItsPathAtTheLongestDistance) {
  // An empty landed value means the character stays where it is. Corners run from the character
  // toward the player.
  struct Case {
    std::vector<Vec3> corners;
    Vec3 player;
    std::optional<Vec3> landed;
  };
  const Case cases[] = {
      // From the far corner to the near one, the distance to the player reaches 15 at x = 5.
      {{{0, 0, 3}, {10, 0, 0}, {18, 0, 0}}, {20, 0, 0}, Vec3{5, 0, 0}},
      // Only the first corner is far enough: between it and the one after it, by the share of the distance.
      {{{-30, 0, 0}, {0, 10, 0}}, {0, 0, 0}, Vec3{-7.5f, 7.5f, 0}},
      // A corner exactly that far is where it lands.
      {{{0, 15, 0}}, {0, 0, 0}, Vec3{0, 15, 0}},
      // None far enough: nothing moves.
      {{{0, 0, 0}, {5, 0, 0}}, {10, 0, 0}, std::nullopt},
      {{}, {10, 0, 0}, std::nullopt},
  };
  for (const Case& each : cases) {
    // In the second case the corners are 30 and 10 from the player, so 15 lies (30 - 15) / (30 -
    // 10) = 0.75 along the segment, at -7.5, 7.5. The share is taken from the distances, so that
    // point is itself only about 10.6 away. The 3 in the first case's z must not reach the result.
    const std::optional<Vec3> landed = SpriteFollow::CatchUpPosition(each.corners, each.player, 15);
    ASSERT_EQ(landed.has_value(), each.landed.has_value());
    if (!landed) continue;
    EXPECT_NEAR(landed->x, each.landed->x, 1e-4);
    EXPECT_NEAR(landed->y, each.landed->y, 1e-4);
    EXPECT_EQ(landed->z, 0);
  }
}

TEST_F(Following, StoppingEndsTheWalkAndIdlesOncePerStop) {
  const Ptr<SpriteFollow> follow = Follower();
  follow->SetState(true);
  Step(1);  // takes its move ability; without a player it goes no further
  // Fired by hand because without a player the follower never starts a walk of its own; the stop
  // below needs one to end.
  walk->Fire(behaviour::NowMilliseconds());
  ASSERT_TRUE(walk->FireState());
  follow->SetState(true);  // unchanged: nothing
  EXPECT_TRUE(walk->FireState());
  follow->SetState(false);
  EXPECT_FALSE(walk->FireState());
  EXPECT_TRUE(idle->FireState());
  idle->Over();
  follow->SetState(false);  // unchanged: nothing
  EXPECT_FALSE(idle->FireState());
  // Turning the state on and off again counts as a new stop, which allows one more idle even
  // though no walk was fired in between.
  follow->SetState(true);
  follow->SetState(false);
  EXPECT_TRUE(idle->FireState()) << "idles again after a new stop";
}

TEST_F(Following, AWalkWithoutAMoveEffectIsReportedAndNothingMoves) {
  const Ptr<SpriteNpc> npc = AddSprite<SpriteNpc>("npc", {1, 2, 0});
  AddAbility(npc, 5, {"Fight.Effect.FightEffectForever"});
  const Ptr<SpriteFollow> follow = npc->Owner()->AddComponent<SpriteFollow>([](SpriteFollow& made) {
    made.moveAbilityId = 5;
    made.state = true;
  });
  Step(3);
  // Three steps give exactly one error, so the missing effect is reported once and not on every
  // frame.
  EXPECT_THAT(TakeErrors(), testing::ElementsAre(testing::HasSubstr("中没有移动到目标处效果！")));
  EXPECT_EQ(npc->Position(), (Vec3{1, 2, 0}));
  EXPECT_FALSE(follow->CalculatePath()) << "no player and no agent";
}

TEST_F(Following, ItPausesWhileTheTalkWindowShowsOneOfItsLines) {
  InstallTable<NpcTalkTable>(
      R"({"71": {"tid": 71, "sprite": 3101}, "72": {"tid": 72, "sprite": 3102}, "73": {"tid": 73, "sprite": 0}})");
  const Ptr<SpriteFollow> follow = Follower();
  follow->FindComponent<SpriteNpc>()->spriteId = 3101;
  follow->SetState(true);
  const Ptr<TalkController> window = SceneObject::Create("talk")->AddComponent<TalkController>();
  Step(1);
  EXPECT_FALSE(follow->Pause()) << "the window shows no line yet";

  window->EnterNPCActivatedTalk(71);
  Step(1);
  EXPECT_TRUE(follow->Pause());
  window->EnterNPCActivatedTalk(72);
  Step(1);
  EXPECT_FALSE(follow->Pause()) << "another character speaks";
  window->EnterNPCActivatedTalk(71);
  window->Owner()->SetActive(false);
  Step(1);
  EXPECT_FALSE(follow->Pause()) << "the window is closed";

  // A character without a sprite id is the speaker of a line that names none.
  follow->FindComponent<SpriteNpc>()->spriteId = 0;
  window->Owner()->SetActive(true);
  window->EnterNPCActivatedTalk(73);
  Step(1);
  EXPECT_TRUE(follow->Pause());
}

TEST_F(Following, ItFacesByTheSignOfTheDirection) {
  const Ptr<SpriteFollow> follow = Follower();
  follow->GetTransform()->SetLocalScale({2, 3, 1});
  // Only the sign of x matters: -0.5 sets the x scale to -1, dropping its former size of 2, while
  // y and z keep 3 and 1. A zero x counts as facing right.
  follow->CalcDirection({-0.5f, 4, 0});
  EXPECT_EQ(follow->GetTransform()->LocalScale(), (Vec3{-1, 3, 1}));
  follow->CalcDirection({0, -1, 0});
  EXPECT_EQ(follow->GetTransform()->LocalScale(), (Vec3{1, 3, 1}));
}

}  // namespace
}  // namespace project
