/*
 * Moves a leader about and checks when the follow queue makes its follower walk, stop, jump, turn
 * and run an animation. SetUp makes both sprites anew for each test and joins them by a queue;
 * tests move the leader through Lead, which steps the engine so that the trail can grow, and then
 * let time pass. The follower walks at 2.5 units a second, so a wait must cover the length of the
 * trail divided by that speed.
 */
#include "display/animation/animator.h"
#include "display/animation/animator_controller.h"
#include "display/render/components/camera.h"
#include "engine/assets/assets.h"
#include "engine/scene/transform.h"
#include "project/common.h"
#include "project/fight/sprite/fight_updater.h"
#include "project/fight/sprite/sprite_alive.h"
#include "rules/table/fight.schema.h"
#include "rules/table/sprites.schema.h"
#include "support/binding/binding_test.h"
#include "support/engine/temp_content.h"
#include "support/orvanta/runtime_fixture.h"
#include "support/project/fight_stage.h"
#include "support/rules/fight_attribute_types.h"
#include "support/tarnwick/tables.h"

namespace project {

/// A follower of velocity 2.5.
class QueueSprite : public SpriteAlive {
  REFLECTED(QueueSprite);

 public:
  // Both sprites take their attributes from row 40 of the table installed in SetUp, so the two
  // numbers have to agree.
  int64_t FightAttributeTid() const override { return 40; }
};
DESCRIBE(QueueSprite, "Tests.Sprite");

namespace {

class FollowQueue : public orvanta::RuntimeTest {
 protected:
  void SetUp() override {
    Start<>();
    // The tables go in before the sprites are made, because a sprite's fight is made when its
    // object first wakes.
    InstallTable<FightAttributeTypeTable>(R"({"1002001": {"tid": 1002001, "base_value": 100, "calc": 1},
      "3001009": {"tid": 3001009, "base_value": 3, "calc": 1}})");
    CompleteFightAttributeTypes();
    InstallTable<FightConstantTable>(R"({"1": {"tid": 1, "value": 2}, "2": {"tid": 2, "value": 1.5}})");
    InstallTable<FightAttributeTable>(R"({"40": {"tid": 40, "attributes": [1002001], "values": [250]}})");
    AddFightStage();
    follower = SceneObject::Create("Follower")->AddComponent<QueueSprite>();
    leader = SceneObject::Create("Leader")->AddComponent<QueueSprite>();
    // The queue is made by its registered name and its fields are set by name, so a renamed type
    // or field shows up when the test runs, not when it compiles.
    binding::AddComponentByName(
        "Project.Runtime.Function.SpriteFollowQueue",
        {{"sprite", Any(Weak<Component>(follower))}, {"targetSprite", Any(Weak<Component>(leader))}},
        follower->Owner());
  }

  // Puts the leader straight at a point, then runs a tenth of a second in which the queue can see
  // it there. Points half a unit apart mean a leader at 5 units a second, twice the follower's
  // speed, so the trail grows faster than it is walked.
  void Lead(Vec3 to) {
    leader->SetPosition(to);
    StepSeconds(0.1);
  }

  Ptr<QueueSprite> follower, leader;
};

TEST_F(FollowQueue, TheFollowerWalksTheTrailStopsNearItsEndAndJumpsWhenLeftFarBehind) {
  Step();
  Lead({0.5f, 0, 0});
  Lead({1, 0, 0});
  EXPECT_EQ(follower->Position(), Vec3{}) << "two points or fewer: it stands";
  Lead({1.5f, 0, 0});
  Lead({2, 0, 0});
  StepSeconds(0.2);
  EXPECT_GT(follower->Position().x, 0.f) << "three points: it walks toward the first";
  // Two units at 2.5 a second take 0.8 seconds, so after three the follower has come to its stop
  // and the gap no longer depends on timing.
  StepSeconds(3);
  const float stopped = follower->Position().x;
  EXPECT_GT(2 - stopped, 0.35f) << "two points of the trail stay ahead of it";
  StepSeconds(1);
  // Exact equality holds only if a stopped follower is not moved at all, not even by a tiny
  // correction.
  EXPECT_EQ(follower->Position().x, stopped) << "a still leader: the follower stops";

  Lead({2.5f, 0, 0});
  // From x = -20 any point of the trail is over 10 away, so a single step has to land exactly on
  // 2.5; walking could not cover that distance.
  follower->SetPosition({-20, 0, 0});
  Step();
  EXPECT_EQ(follower->Position(), (Vec3{2.5f, 0, 0})) << "its next point more than 10 away: put on the leader";
}

// It faces the way it walks: left by a negative scale, and right when it walks straight up.
TEST_F(FollowQueue, TheFollowerFacesLeftOnlyWhileItWalksLeft) {
  Step();
  for (const float y : {0.5f, 1.0f, 1.5f, 2.0f}) Lead({0, y, 0});
  StepSeconds(0.2);
  ASSERT_GT(follower->Position().y, 0.f);
  EXPECT_GT(follower->GetTransform()->LocalScale().x, 0) << "straight up";
  // The leader turns the corner at (0, 2). The upward leg alone takes the follower 0.8 seconds, so
  // it needs the extra second below to reach the leftward part before its scale is read.
  for (const float x : {-0.5f, -1.0f, -1.5f, -2.0f}) Lead({x, 2, 0});
  StepSeconds(1);
  EXPECT_LT(follower->GetTransform()->LocalScale().x, 0) << "leftward";
}

// The animator's flag runs while the follower walks, and stops when it stands or the queue is switched off.
TEST_F(FollowQueue, TheAnimatorRunsOnlyWhileTheFollowerWalks) {
  const engine::TempContent content;
  content.Write("walk.controller", R"({"parameters": {"run": "Bool"},
    "layers": {"Base": {"states": {"Still": {"clip": {"length": 1}}}}}})");
  const Ptr<QueueSprite> walker = SceneObject::Create("Walker")->AddComponent<QueueSprite>();
  const Ptr<Animator> animator = walker->Owner()->AddComponent<Animator>();
  animator->SetController(Assets::Require<AnimatorController>("walk"));
  // The queue sits on an object of its own, so disabling it later leaves the walker and its
  // animator enabled. The parameter name must match the Bool declared in the controller written
  // above.
  const Ptr<Component> queue = binding::AddComponentByName("Project.Runtime.Function.SpriteFollowQueue",
                                                           {{"sprite", Any(Weak<Component>(walker))},
                                                            {"targetSprite", Any(Weak<Component>(leader))},
                                                            {"animator", Any(Weak<Animator>(animator))},
                                                            {"isRunning", Any(std::string("run"))}},
                                                           SceneObject::Create("Queue"));
  Step();
  for (const float x : {1.f, 2.f, 3.f, 4.f}) Lead({x, 0, 0});
  ASSERT_GT(walker->Position().x, 0.f);
  EXPECT_TRUE(animator->GetBool("run"));
  queue->SetEnabled(false);
  // No step comes between the two lines, so the flag has to fall during the disabling itself.
  EXPECT_FALSE(animator->GetBool("run")) << "switched off";

  queue->SetEnabled(true);
  for (const float x : {5.f, 6.f, 7.f, 8.f}) Lead({x, 0, 0});
  EXPECT_TRUE(animator->GetBool("run"));
  // The walker is at most 8 units behind, or 3.2 seconds of walking, so four seconds bring it to
  // its stop.
  StepSeconds(4);
  EXPECT_FALSE(animator->GetBool("run")) << "stopped behind the leader";
}

TEST_F(FollowQueue, AFollowerThatIsNotAwakeYetStandsUntilItWakes) {
  const Ptr<SceneObject> asleep = SceneObject::Create("Asleep");
  // Deactivated before the sprite is added, so that adding it does not wake it.
  asleep->SetActive(false);
  const Ptr<QueueSprite> late = asleep->AddComponent<QueueSprite>();
  ASSERT_FALSE(late->Fight()) << "its fight is made when its object first wakes";
  // This queue is on an active object and runs while its sprite sleeps, which is the case under
  // test.
  binding::AddComponentByName("Project.Runtime.Function.SpriteFollowQueue",
                              {{"sprite", Any(Weak<Component>(late))}, {"targetSprite", Any(Weak<Component>(leader))}},
                              SceneObject::Create("Queue"));
  Step();
  for (const float x : {0.5f, 1.f, 1.5f, 2.f}) Lead({x, 0, 0});
  StepSeconds(0.5);
  EXPECT_EQ(late->Position(), Vec3{}) << "no fight to walk with";

  asleep->SetActive(true);
  // The leader stays within 10 of the origin, so the sprite gets there by walking and not by the
  // jump.
  for (const float x : {2.5f, 3.f, 3.5f, 4.f}) Lead({x, 0, 0});
  StepSeconds(0.5);
  EXPECT_GT(late->Position().x, 0.f) << "awake, it takes the trail";
}

}  // namespace
}  // namespace project
