#include "fight_scene/ability/move_effects.h"
#include "fight_scene/common.h"

#include "display/physics/colliders.h"
#include "display/physics/physics.h"
#include "display/physics/physics_body.h"
#include "engine/frame/frame.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "fight_scene/ability/ability.h"
#include "fight_scene/component/barrier_prober_2d.h"
#include "fight_scene/fight.h"
#include "orvanta/time/time.h"
#include "support/orvanta/runtime_fixture.h"

namespace fight_scene::effect {
namespace {

class MoveEffectsTest : public orvanta::RuntimeTest {
 protected:
  void SetUp() override {
    Start();
    walker->AddComponent<CircleCollider>();
    walker->AddComponent<PhysicsBody>()->SetType(BodyType::Kinematic);
    fight->MoveVelocityGetter = [](const AttributeMap&) { return 5.0f; };
    fight->Initialize(walker, nullptr, nullptr);
  }

  template <class T = FightEffect>
  Ptr<T> Attach(std::string_view type) {
    auto ability = Make<container::Ability>();
    ability->id = 1;
    auto effect = Cast<FightEffect>(TypeRegistry::Create(type));
    effect->id = 2;
    ability->AddChild(effect);
    ability->AddToTarget(fight);
    ability->DoInitialize();
    return Cast<T>(effect);
  }

  /// Frames as the sprites drive them: physics, then the fight's update.
  void Run(int frames) {
    for (; frames > 0; --frames) {
      Physics::Step(0.02f);
      fight->Update();
      Step();
    }
  }

  /// With an anchor one unit behind it, to a goal at 3 that it faces left towards.
  void WalkPastTheGoal(FightEffectMover& mover) {
    mover.xDirection = static_cast<uint32_t>(Direction::Left);
    mover.SetAnchorOffset({-1, 0, 0});
    ASSERT_TRUE(mover.Fire(orvanta::Time::NowMillisecond()));
    Run(2);
    EXPECT_FLOAT_EQ(walker->GetTransform()->LocalScale().x, -1) << "walking right";
    for (int i = 0; i < 200 && mover.FireState(); ++i) Run(1);
    ASSERT_TRUE(mover.State());
    EXPECT_NEAR(walker->GetTransform()->Position().x, 4, 0.02);
    EXPECT_FLOAT_EQ(walker->GetTransform()->LocalScale().x, 1) << "turned to its goal";
  }

  /// A moving body, as a player's, whose own collider the probe does not meet.
  void AsAPlayer() {
    walker->FindComponent<PhysicsBody>()->SetType(BodyType::Dynamic);
    walker->FindComponent<CircleCollider>()->SetTrigger(true);
  }

  /// An upright wall `width` wide.
  static void Barrier(Vec2 at, float width, BodyType type) { Barrier(at, Vec2{width, 10}, type); }
  static Ptr<SceneObject> Barrier(Vec2 at, Vec2 size, BodyType type) {
    auto wall = SceneObject::Create("wall");
    wall->GetTransform()->SetPosition({at.x, at.y, 0});
    wall->AddComponent<BoxCollider>()->SetSize(size);
    wall->AddComponent<PhysicsBody>()->SetType(type);
    return wall;
  }

  static Ptr<SceneObject> ProbeObject() {
    for (Ptr<SceneObject> root : Scene::AllRoots())
      if (root->Name() == "障碍探测器") return root;
    return nullptr;
  }

  Ptr<SceneObject> walker = SceneObject::Create("walker");
  Ref<Fight> fight = Make<Fight>();
};

TEST_F(MoveEffectsTest, ALineMoverArrivesAndSaysSo) {
  auto goal = SceneObject::Create("goal");
  goal->GetTransform()->SetPosition({3, 0, 0});
  auto mover = Attach<FightEffectMoveToTarget>("Fight.Effect.FightEffectMoveToTargetByLine");
  mover->xDirection = static_cast<uint32_t>(Direction::Left);
  mover->SetTarget(goal);
  ASSERT_TRUE(mover->Fire(orvanta::Time::NowMillisecond()));
  EXPECT_FALSE(mover->State());
  for (int i = 0; i < 200 && mover->FireState(); ++i) Run(1);
  EXPECT_TRUE(mover->State());
  EXPECT_NEAR(walker->GetTransform()->Position().x, 3, 0.02);
  EXPECT_FLOAT_EQ(walker->GetTransform()->LocalScale().x, -1)
      << "faces left by default, so a goal to the right mirrors it";
  EXPECT_FALSE(mover->Target());
  EXPECT_FALSE(mover->Over()) << "it ended once";
  EXPECT_EQ(walker->FindComponent<PhysicsBody>()->Velocity(), Vec2{});
  Run(5);
  EXPECT_NEAR(walker->GetTransform()->Position().x, 3, 0.02) << "it stays where it arrived";
}

// One whose anchor, not the entity, must reach the goal ends beside it, and then turns to face it: here the entity
// walks right to stand past the goal at 3, and ends facing back left to it.
TEST_F(MoveEffectsTest, AMoverWithAnAnchorFacesItsGoalWhenItEnds) {
  auto goal = SceneObject::Create("goal");
  goal->GetTransform()->SetPosition({3, 0, 0});
  auto byObject = Attach<FightEffectMoveToTarget>("Fight.Effect.FightEffectMoveToTargetByLine");
  byObject->SetTarget(goal);
  WalkPastTheGoal(*byObject);
}

TEST_F(MoveEffectsTest, AMoverToAPointWithAnAnchorFacesItWhenItEnds) {
  auto byPoint = Attach<FightEffectMoveToTargetPosition>("Fight.Effect.FightEffectMoveToTargetPositionByLine");
  byPoint->SetTargetPosition({3, 0, 0});
  WalkPastTheGoal(*byPoint);
}

// A hundredth of a unit from its goal, or less, a mover is there: it snaps to the goal in its first step.
TEST_F(MoveEffectsTest, ALineMoverAHundredthFromItsGoalIsThereAtOnce) {
  auto goal = SceneObject::Create("goal");
  goal->GetTransform()->SetPosition({0.01f, 0, 0});
  auto mover = Attach<FightEffectMoveToTarget>("Fight.Effect.FightEffectMoveToTargetByLine");
  mover->SetTarget(goal);
  ASSERT_TRUE(mover->Fire(orvanta::Time::NowMillisecond()));
  Run(1);
  EXPECT_TRUE(mover->State());
  EXPECT_FALSE(mover->FireState());
  EXPECT_EQ(walker->GetTransform()->Position(), (Vec3{0.01f, 0, 0}));
}

// The fight updates every effect each frame: one that does not fire leaves its body alone, whatever goal it has.
TEST_F(MoveEffectsTest, AMoverAtRestLeavesItsBodyAlone) {
  auto goal = SceneObject::Create("goal");
  goal->GetTransform()->SetPosition({3, 0, 0});
  auto mover = Attach<FightEffectMoveToTarget>("Fight.Effect.FightEffectMoveToTargetByLine");
  mover->SetTarget(goal);
  Run(5);
  EXPECT_EQ(walker->GetTransform()->Position(), Vec3());
  EXPECT_FALSE(mover->State()) << "nor does it say that it has arrived";
}

TEST_F(MoveEffectsTest, AMoverThatPassesItsGoalInOneFrameStopsThere) {
  // Straight along either axis, where the other component of its way is nought.
  for (const Vec3 way : {Vec3{1, 0, 0}, Vec3{0, 1, 0}}) {
    SCOPED_TRACE(way.y);
    fight->MoveVelocityGetter = [](const AttributeMap&) { return 70.0f; };  // 1.4 a frame
    walker->GetTransform()->SetPosition({});
    walker->FindComponent<PhysicsBody>()->MoveTo({});
    auto goal = SceneObject::Create("goal");
    goal->GetTransform()->SetPosition(way * 3);
    auto mover = Attach<FightEffectMoveToTarget>("Fight.Effect.FightEffectMoveToTargetByLine");
    mover->SetTarget(goal);
    ASSERT_TRUE(mover->Fire(orvanta::Time::NowMillisecond()));
    Run(3);  // the first sets it going; two steps of 1.4 leave it 0.2 short
    EXPECT_TRUE(mover->FireState()) << "short of the goal it goes on";
    EXPECT_NEAR((walker->GetTransform()->Position() - way * 2.8f).Length(), 0, 1e-4);
    EXPECT_NEAR((fight->MoveDirection() - way).Length(), 0, 1e-5) << "the fight walks the way it goes";
    for (int i = 0; i < 20 && mover->FireState(); ++i) Run(1);
    EXPECT_TRUE(mover->State());
    EXPECT_NEAR((walker->GetTransform()->Position() - way * 3).Length(), 0, 1e-4) << "past it, it is set back on it";
    fight->Dispose();
    Step();
    fight = Make<Fight>();
    fight->Initialize(walker, nullptr, nullptr);
  }
}

// A mover is stuck when its body runs below a quarter of the fight's velocity: with that velocity at nought (a frozen
// entity) no speed is below it, and the move goes on firing where it stands instead of ending short of its goal.
TEST_F(MoveEffectsTest, AMoverOfAFightThatStandsStillIsNotStuck) {
  fight->MoveVelocityGetter = [](const AttributeMap&) { return 0.0f; };
  auto goal = SceneObject::Create("goal");
  goal->GetTransform()->SetPosition({3, 0, 0});
  auto mover = Attach<FightEffectMoveToTarget>("Fight.Effect.FightEffectMoveToTargetByLine");
  mover->SetTarget(goal);
  ASSERT_TRUE(mover->Fire(orvanta::Time::NowMillisecond()));
  Run(10);
  EXPECT_TRUE(mover->FireState());
  EXPECT_FALSE(mover->State());
  EXPECT_EQ(walker->GetTransform()->Position(), Vec3());
}

TEST_F(MoveEffectsTest, AMoverStartsFromAStandstillWhateverItsBodyWasDoing) {
  const Ptr<PhysicsBody> body = walker->FindComponent<PhysicsBody>();
  body->SetVelocity({4, 0});  // drifting away from the goal
  auto goal = SceneObject::Create("goal");
  goal->GetTransform()->SetPosition({-3, 0, 0});
  auto mover = Attach<FightEffectMoveToTarget>("Fight.Effect.FightEffectMoveToTargetByLine");
  mover->SetTarget(goal);
  ASSERT_TRUE(mover->Fire(orvanta::Time::NowMillisecond()));
  EXPECT_EQ(body->Velocity(), Vec2{});
  Run(1);
  EXPECT_LE(walker->GetTransform()->Position().x, 0) << "the first frame takes no step away from the goal";
}

TEST_F(MoveEffectsTest, APositionMoverNeedsAGoalForEveryRun) {
  auto mover = Attach<FightEffectMoveToTargetPosition>("Fight.Effect.FightEffectMoveToTargetPositionByLine");
  EXPECT_FALSE(mover->Fire(orvanta::Time::NowMillisecond()));
  mover->SetTargetPosition({3, 0, 0});
  ASSERT_TRUE(mover->Fire(orvanta::Time::NowMillisecond()));
  EXPECT_TRUE(mover->Over()) << "a run under way ends when told";
  EXPECT_FALSE(mover->Fire(orvanta::Time::NowMillisecond())) << "and its goal went with it";
  mover->SetTargetPosition({0.005f, 0, 0});
  ASSERT_TRUE(mover->Fire(orvanta::Time::NowMillisecond()));
  Run(1);
  EXPECT_TRUE(mover->State()) << "a goal within 0.01 snaps at once";
  EXPECT_FALSE(mover->Fire(orvanta::Time::NowMillisecond()));
  EXPECT_FALSE(mover->Over()) << "it has ended already";
  // Disposed with a goal, and given to another ability: there it has none.
  mover->SetTargetPosition({3, 0, 0});
  mover->DoDispose();
  auto other = Make<container::Ability>();
  other->id = 3;
  other->AddChild(mover);
  other->AddToTarget(fight);
  other->DoInitialize();
  ASSERT_TRUE(Same(mover->Fight(), fight));
  EXPECT_FALSE(mover->Fire(orvanta::Time::NowMillisecond())) << "started anew, it has no goal";
  mover->SetTargetPosition({3, 0, 0});
  EXPECT_TRUE(mover->Fire(orvanta::Time::NowMillisecond()));
}

// A body held by a wall: the first moving frame sets it going and the second notes where it stands, so the third is
// the first that can tell it is stuck. It ends there, done though short of its goal.
TEST_F(MoveEffectsTest, ALineMoverHeldByAWallEndsOnItsThirdMovingFrame) {
  walker->FindComponent<PhysicsBody>()->SetType(BodyType::Dynamic);
  Barrier({0.6f, 0}, 0.2f, BodyType::Static);  // the walker's edge at 0.5 touches it
  auto goal = SceneObject::Create("goal");
  goal->GetTransform()->SetPosition({3, 0, 0});
  auto mover = Attach<FightEffectMoveToTarget>("Fight.Effect.FightEffectMoveToTargetByLine");
  mover->SetTarget(goal);
  ASSERT_TRUE(mover->Fire(orvanta::Time::NowMillisecond()));
  Run(2);
  EXPECT_TRUE(mover->FireState()) << "two frames are too few to tell";
  Run(1);
  EXPECT_FALSE(mover->FireState());
  EXPECT_TRUE(mover->State());
  EXPECT_LT(walker->GetTransform()->Position().x, 0.1f) << "it never got past the wall";
  EXPECT_EQ(walker->FindComponent<PhysicsBody>()->Velocity(), Vec2{});
}

// A goal that steps back onto the very place the mover stood a frame ago is as far behind it as the mover went: not
// past it. The mover turns round and walks back to it.
TEST_F(MoveEffectsTest, AMoverWhoseGoalStepsBackOntoItsLastPlaceTurnsRound) {
  fight->MoveVelocityGetter = [](const AttributeMap&) { return 70.0f; };  // 1.4 a frame
  auto goal = SceneObject::Create("goal");
  goal->GetTransform()->SetPosition({10, 0, 0});
  auto mover = Attach<FightEffectMoveToTarget>("Fight.Effect.FightEffectMoveToTargetByLine");
  mover->SetTarget(goal);
  ASSERT_TRUE(mover->Fire(orvanta::Time::NowMillisecond()));
  Run(2);  // the first sets it going, the second notes where it stands
  const Vec3 last = walker->GetTransform()->Position();
  ASSERT_GT(last.x, 1);
  goal->GetTransform()->SetPosition(last);
  Run(1);
  EXPECT_TRUE(mover->FireState()) << "it walks back";
  EXPECT_LT(walker->FindComponent<PhysicsBody>()->Velocity().x, 0);
  for (int i = 0; i < 20 && mover->FireState(); ++i) Run(1);
  EXPECT_TRUE(mover->State());
  EXPECT_NEAR(walker->GetTransform()->Position().x, last.x, 1e-4);
}

TEST_F(MoveEffectsTest, TheFacingRuleMirrorsToExactlyOne) {
  struct Case {
    Direction x, y;
    Vec3 point;
    float scaleX, scaleY;
  };
  const Case cases[] = {
      {Direction::Right, Direction::None, {1, 0, 0}, 1, 2},
      {Direction::Right, Direction::None, {0, 1, 0}, -1, 2},  // level counts as the other side
      {Direction::None, Direction::Down, {0, -1, 0}, 2, 1},
      {Direction::Left, Direction::None, {0, 1, 0}, -1, 2},
      {Direction::None, Direction::Down, {1, 0, 0}, 2, -1},  // for either axis
      {Direction::None, Direction::Up, {1, 0, 0}, 2, -1},
      {Direction::None, Direction::Up, {0, 1, 0}, 2, 1},
      {Direction::None, Direction::Down, {0, 1, 0}, 2, -1},
      {Direction::Left, Direction::Up, {-1, -1, 0}, 1, -1},
  };
  for (const Case& each : cases) {
    walker->GetTransform()->SetLocalScale({2, 2, 1});
    FaceTowards(*walker, each.point, each.x, each.y);
    EXPECT_FLOAT_EQ(walker->GetTransform()->LocalScale().x, each.scaleX);
    EXPECT_FLOAT_EQ(walker->GetTransform()->LocalScale().y, each.scaleY);
  }
}

TEST_F(MoveEffectsTest, AMoverWithoutABodySaysSoAndRefuses) {
  Destroy(walker->FindComponent<PhysicsBody>());
  Step();
  auto mover = Attach<FightEffectMoveToTarget>("Fight.Effect.FightEffectMoveToTargetByLine");
  EXPECT_EQ(TakeErrors().size(), 1u);
  mover->SetTarget(walker);
  EXPECT_FALSE(mover->Fire(orvanta::Time::NowMillisecond()));
}

// A goal that goes away ends the run as an arrival would, by either way of moving.
TEST_F(MoveEffectsTest, AMoverWhoseGoalIsDestroyedEndsAndSaysItIsDone) {
  for (const char* type :
       {"Fight.Effect.FightEffectMoveToTargetByLine", "Fight.Effect.FightEffectMoveToTargetByHelical"}) {
    SCOPED_TRACE(type);
    walker->GetTransform()->SetPosition({3, 0, 0});
    walker->FindComponent<PhysicsBody>()->MoveTo({3, 0});
    auto goal = SceneObject::Create("goal");
    auto mover = Attach<FightEffectMoveToTarget>(type);
    mover->SetTarget(goal);
    ASSERT_TRUE(mover->Fire(orvanta::Time::NowMillisecond()));
    Run(2);
    ASSERT_TRUE(mover->FireState());
    DestroyNow(goal);
    Run(1);
    EXPECT_FALSE(mover->FireState());
    EXPECT_TRUE(mover->State());
    fight->Dispose();
    Step();
    fight = Make<Fight>();
    fight->MoveVelocityGetter = [](const AttributeMap&) { return 5.0f; };
    fight->Initialize(walker, nullptr, nullptr);
  }
}

TEST_F(MoveEffectsTest, AHelicalMoverWithoutATargetRefuses) {
  auto helix = Attach<FightEffectMoveToTarget>("Fight.Effect.FightEffectMoveToTargetByHelical");
  EXPECT_FALSE(helix->Fire(orvanta::Time::NowMillisecond()));
  EXPECT_FALSE(helix->FireState());
}

TEST_F(MoveEffectsTest, AHelicalMoverClosesInAStepAFrameAndEndsAtItsGoal) {
  auto goal = SceneObject::Create("goal");
  walker->GetTransform()->SetPosition({3, 0, 0});
  auto helix = Attach<FightEffectMoveToTarget>("Fight.Effect.FightEffectMoveToTargetByHelical");
  helix->SetTarget(goal);
  ASSERT_TRUE(helix->Fire(orvanta::Time::NowMillisecond()));
  const auto distance = [&] { return walker->GetTransform()->Position().XY().Length(); };
  Run(2);
  EXPECT_TRUE(helix->FireState()) << "still circling in";
  EXPECT_LT(distance(), 3);
  EXPECT_GT(distance(), 2);
  for (int i = 0; i < 1000 && helix->FireState(); ++i) Run(1);
  EXPECT_TRUE(helix->State());
  EXPECT_NEAR(distance(), 0, 1e-4);
}

// The spiral goes on from where the mover stands: at one turn per unit and a tenth of a unit a frame, its first step
// turns it 36 degrees clockwise from its own angle about the goal.
TEST_F(MoveEffectsTest, AHelicalMoverCirclesOnFromWhereItStands) {
  auto goal = SceneObject::Create("goal");
  walker->GetTransform()->SetPosition({3, 1, 0});
  auto helix = Attach<FightEffectMoveToTarget>("Fight.Effect.FightEffectMoveToTargetByHelical");
  helix->SetTarget(goal);
  ASSERT_TRUE(helix->Fire(orvanta::Time::NowMillisecond()));
  const auto angle = [&] {
    const Vec3 at = walker->GetTransform()->Position();
    return std::atan2(at.y, at.x) * kDegreesPerRadian;
  };
  const float start = angle();
  for (int frame = 0; frame < 3 && std::abs(angle() - start) < 1; ++frame) Run(1);
  EXPECT_NEAR(angle(), start - 36, 0.5);
}

// It lands on its goal in the frame whose step reaches it: at a goal exactly one step away, or at once for a ratio of
// 0, which makes no ellipse to spiral on.
TEST_F(MoveEffectsTest, AHelicalMoverLandsInTheFrameWhoseStepReachesItsGoal) {
  Run(1);
  const float step = fight->Velocity() * Frame::Delta();
  ASSERT_GT(step, 0);
  struct Case {
    float ratio;
    Vec3 goal;
  };
  for (const auto& [ratio, goal] : {Case{1, {step, 0, 0}}, Case{0, {1, 1, 0}}}) {
    SCOPED_TRACE(ratio);
    walker->GetTransform()->SetPosition({});
    auto target = SceneObject::Create("goal");
    target->GetTransform()->SetPosition(goal);
    auto helix = Attach<FightEffectMoveToTarget>("Fight.Effect.FightEffectMoveToTargetByHelical");
    *static_cast<float*>(helix->GetTypeInfo().FindField("ratio")->In(*helix)) = ratio;
    helix->SetTarget(target);
    ASSERT_TRUE(helix->Fire(orvanta::Time::NowMillisecond()));
    Run(1);
    EXPECT_TRUE(helix->State()) << "it arrived in the first frame";
    EXPECT_FALSE(helix->FireState());
    Run(1);
    EXPECT_NEAR((walker->GetTransform()->Position() - goal).Length(), 0, 1e-5) << "on its goal";
    fight->Dispose();
    Step();
    fight = Make<Fight>();
    fight->MoveVelocityGetter = [](const AttributeMap&) { return 5.0f; };
    fight->Initialize(walker, nullptr, nullptr);
  }
}

// A fight that stands still keeps the mover on its own side of the goal, however near it is: at the smallest distance
// whose angle the spiral still reads, 1e-15 to the goal's left, it stays on the left.
TEST_F(MoveEffectsTest, AStillHelicalMoverAHairLeftOfItsGoalStaysOnTheLeft) {
  fight->Dispose();
  Step();
  fight = Make<Fight>();
  fight->MoveVelocityGetter = [](const AttributeMap&) { return 0.0f; };
  fight->Initialize(walker, nullptr, nullptr);
  auto goal = SceneObject::Create("goal");
  walker->GetTransform()->SetPosition({-1e-15f, 0, 0});
  auto helix = Attach<FightEffectMoveToTarget>("Fight.Effect.FightEffectMoveToTargetByHelical");
  helix->SetTarget(goal);
  ASSERT_TRUE(helix->Fire(orvanta::Time::NowMillisecond()));
  Run(1);
  EXPECT_TRUE(helix->FireState());
  EXPECT_LT(walker->GetTransform()->Position().x, 0);
}

TEST_F(MoveEffectsTest, AFacerTurnsToWhoeverAttacksItWhileItFires) {
  auto attacker = SceneObject::Create("attacker");
  attacker->GetTransform()->SetPosition({3, 0, 0});
  auto other = Make<Fight>();
  other->Initialize(attacker, nullptr, nullptr);
  auto facer = Attach<FightEffectFacing>("Fight.Effect.FightEffectFaceAttackerByAttacked");
  facer->xDirection = static_cast<uint32_t>(Direction::Left);
  auto attacked = Cast<IAttacked>(facer);
  ASSERT_TRUE(attacked);
  attacked->AttackedBegin(other);
  EXPECT_FLOAT_EQ(walker->GetTransform()->LocalScale().x, 1) << "not firing: it stays as it is";
  ASSERT_TRUE(facer->Fire(orvanta::Time::NowMillisecond()));
  EXPECT_TRUE(facer->FireState());
  attacked->AttackedBegin(other);
  EXPECT_FLOAT_EQ(walker->GetTransform()->LocalScale().x, -1) << "it faces left: an attacker on the right mirrors it";
}

TEST_F(MoveEffectsTest, TheOverlookProbeReachesFurtherTheFasterTheWalk) {
  float velocity = 3;
  fight->MoveVelocityGetter = [&](const AttributeMap&) { return velocity; };
  walker->SetLayer(5);
  walker->FindComponent<CircleCollider>()->SetOffset({0, 0.5f});
  auto walk = Attach("Fight.Effect.FightEffectMoveForPlayerControl2DOverlook");
  auto prober = ProbeObject();
  ASSERT_TRUE(prober);
  EXPECT_EQ(prober->Layer(), 5) << "it meets what the walker meets from the first step";
  EXPECT_EQ(prober->FindComponent<CircleCollider>()->Offset(), (Vec2{0, 0.5f})) << "around the walker's own circle";
  const float radius = walker->FindComponent<CircleCollider>()->Radius();
  EXPECT_FALSE(walk->Over()) << "a walk not under way does not end";
  ASSERT_TRUE(walk->Fire(orvanta::Time::NowMillisecond()));
  EXPECT_FALSE(walk->Fire(orvanta::Time::NowMillisecond())) << "it is walking already";
  fight->SetMoveDirection({1, 0, 0});
  Run(1);
  EXPECT_NEAR(prober->FindComponent<CircleCollider>()->Radius(), radius + 0.15f, 1e-5);
  EXPECT_NEAR(walker->FindComponent<PhysicsBody>()->Velocity().x, 3, 1e-4);
  EXPECT_EQ(prober->FindComponent<PhysicsBody>()->Type(), BodyType::Kinematic) << "it moves as the walker does";
  walker->FindComponent<PhysicsBody>()->SetType(BodyType::Dynamic);
  velocity = 6;
  Run(1);
  EXPECT_EQ(prober->FindComponent<PhysicsBody>()->Type(), BodyType::Dynamic);
  walker->SetLayer(6);
  Run(1);
  EXPECT_EQ(prober->Layer(), 6) << "it follows the walker to another layer";
  EXPECT_NEAR(prober->FindComponent<CircleCollider>()->Radius(), radius + 0.3f, 1e-5);
  fight->Dispose();
  Step();
  EXPECT_FALSE(ProbeObject()) << "the probe goes with the effect";
}

TEST_F(MoveEffectsTest, TheOverlookWalkSlidesAlongAWallItPressesInto) {
  fight->MoveVelocityGetter = [](const AttributeMap&) { return 3.0f; };
  AsAPlayer();
  Barrier({0.7f, 0}, 0.2f, BodyType::Static);  // the probe reaches 0.65, the walker 0.5
  auto walk = Attach("Fight.Effect.FightEffectMoveForPlayerControl2DOverlook");
  ASSERT_TRUE(walk->Fire(orvanta::Time::NowMillisecond()));
  fight->SetMoveDirection({1, 1, 0});
  Run(3);
  const Vec2 velocity = walker->FindComponent<PhysicsBody>()->Velocity();
  EXPECT_NEAR(velocity.x, 0, 1e-4) << "it does not press into the wall";
  EXPECT_NEAR(velocity.y, 3, 1e-4) << "and keeps its whole speed along it";
  ASSERT_TRUE(walk->Over());
  EXPECT_EQ(walker->FindComponent<PhysicsBody>()->Velocity(), Vec2{}) << "the end of the walk stops the walker";
  EXPECT_EQ(ProbeObject()->FindComponent<PhysicsBody>()->Velocity(), Vec2{}) << "and its probe";
}

// Pushed all but head-on into a wall, off by less than the walk tells apart from none, the walk presses on: it does
// not slip away along the wall at its whole speed.
TEST_F(MoveEffectsTest, TheOverlookWalkPressesOnIntoAWallItMeetsAllButHeadOn) {
  // Off head-on by 1.6e-5 of its length, past the 1e-5 within which a push counts as head-on; at this speed its
  // sideways part, 8e-6 a second, is within the 1e-5 at which the walk counts a part as none.
  constexpr float kSpeed = 0.5f, kHair = 1.6e-5f;
  fight->MoveVelocityGetter = [](const AttributeMap&) { return kSpeed; };
  AsAPlayer();
  auto walk = Attach("Fight.Effect.FightEffectMoveForPlayerControl2DOverlook");
  struct Case {
    Vec2 at, size, direction, velocity;
  };
  // The probe reaches 0.525 from the walker, the walls' faces stand at 0.51.
  const Vec2 floor{0, -0.61f}, floorSize{10, 0.2f}, right{0.61f, 0}, rightSize{0.2f, 10};
  for (const auto& [at, size, direction, velocity] : {
           Case{floor, floorSize, {0.6f, -0.8f}, {kSpeed, 0}},  // aslant: it slides
           Case{floor, floorSize, {kHair, -1}, {kHair * kSpeed, -kSpeed}},
           Case{floor, floorSize, {-kHair, -1}, {-kHair * kSpeed, -kSpeed}},
           Case{right, rightSize, {1, kHair}, {kSpeed, kHair * kSpeed}},
           Case{right, rightSize, {1, -kHair}, {kSpeed, -kHair * kSpeed}},
       }) {
    SCOPED_TRACE(direction.ToString());
    walker->GetTransform()->SetPosition({});
    const Ptr<SceneObject> wall = Barrier(at, size, BodyType::Static);
    ASSERT_TRUE(walk->Fire(orvanta::Time::NowMillisecond()));
    fight->SetMoveDirection({direction.x, direction.y, 0});
    Run(3);
    const Vec2 moved = walker->FindComponent<PhysicsBody>()->Velocity();
    EXPECT_NEAR(moved.x, velocity.x, 1e-4);
    EXPECT_NEAR(moved.y, velocity.y, 1e-4);
    ASSERT_TRUE(walk->Over());
    DestroyNow(wall);
  }
}

// A push counts as head-on only while its direction is off the wall's normal by less than 1e-5: off by that much
// exactly the walk slides, unless its sideways part is at most 1e-5, which counts as none.
TEST_F(MoveEffectsTest, OffHeadOnByTheToleranceItselfTheOverlookWalkSlidesUnlessItsSidewaysPartIsNone) {
  float speed = 3;
  fight->MoveVelocityGetter = [&](const AttributeMap&) { return speed; };
  AsAPlayer();
  Barrier({0.64f, 0}, 0.2f, BodyType::Static);  // its face at 0.54, which the probe reaches at a speed of 1 and more
  auto walk = Attach("Fight.Effect.FightEffectMoveForPlayerControl2DOverlook");
  struct Case {
    float speed, off;
    Vec2 velocity;
  };
  for (const auto& [pace, off, velocity] : {
           Case{3, 0.5e-5f, {3, 1.5e-5f}},                      // head-on: it presses on
           Case{3, 1e-5f, {0, 3}}, Case{1, 1e-5f, {1, 1e-5f}},  // its sideways part, 1e-5 a second, is none
       }) {
    SCOPED_TRACE(testing::Message() << pace << " " << off);
    speed = pace;
    walker->GetTransform()->SetPosition({});
    ASSERT_TRUE(walk->Fire(orvanta::Time::NowMillisecond()));
    fight->SetMoveDirection({1, off, 0});
    Run(3);
    const Vec2 moved = walker->FindComponent<PhysicsBody>()->Velocity();
    EXPECT_NEAR(moved.x, velocity.x, 1e-4);
    EXPECT_NEAR(moved.y, velocity.y, 1e-4);
    ASSERT_TRUE(walk->Over());
  }
}

TEST_F(MoveEffectsTest, PressedIntoACornerTheOverlookWalkTriesEachWallInTurn) {
  constexpr float kSpeed = 0.5f;  // the probe reaches 0.525 from the walker, the walls' faces stand at 0.51
  fight->MoveVelocityGetter = [](const AttributeMap&) { return kSpeed; };
  AsAPlayer();
  Barrier({0.61f, 0}, {0.2f, 10}, BodyType::Static);
  Barrier({0, -0.61f}, {10, 0.2f}, BodyType::Static);
  auto walk = Attach("Fight.Effect.FightEffectMoveForPlayerControl2DOverlook");
  ASSERT_TRUE(walk->Fire(orvanta::Time::NowMillisecond()));
  fight->SetMoveDirection({1, -1, 0});
  Run(1);  // the probe meets the walls
  std::set<std::pair<float, float>> slides;
  for (int frame = 0; frame < 4; ++frame) {
    Run(1);
    const Vec2 velocity = walker->FindComponent<PhysicsBody>()->Velocity();
    slides.insert({std::round(velocity.x * 100) / 100, std::round(velocity.y * 100) / 100});
  }
  EXPECT_EQ(slides, (std::set<std::pair<float, float>>{{0, -kSpeed}, {kSpeed, 0}}));
}

// Walked into a wedge, the walk's slide along one wall would point back along the other: it stops instead of
// zigzagging from wall to wall every frame.
TEST_F(MoveEffectsTest, WalkedIntoAWedgeTheOverlookWalkDoesNotZigzag) {
  constexpr float kSpeed = 0.5f;  // the probe reaches 0.525 from the walker, the walls' faces stand at 0.51
  fight->MoveVelocityGetter = [](const AttributeMap&) { return kSpeed; };
  AsAPlayer();
  for (const float turn : {45.0f, -45.0f}) {
    const float r = 0.61f * std::sqrt(0.5f);
    Barrier({r, turn > 0 ? r : -r}, {0.2f, 10}, BodyType::Static)->GetTransform()->SetAngles({0, 0, turn});
  }
  auto walk = Attach("Fight.Effect.FightEffectMoveForPlayerControl2DOverlook");
  ASSERT_TRUE(walk->Fire(orvanta::Time::NowMillisecond()));
  fight->SetMoveDirection({1, 0, 0});
  Run(1);  // the probe meets the walls
  bool up = false, down = false;
  for (int frame = 0; frame < 4; ++frame) {
    Run(1);
    const Vec2 velocity = walker->FindComponent<PhysicsBody>()->Velocity();
    up = up || velocity.y > 1e-3f;
    down = down || velocity.y < -1e-3f;
  }
  EXPECT_FALSE(up && down);
}

// A turn of the walk's direction on the ground, by as little as 1e-5, makes it ask the probe afresh: pressed into a
// corner, it then names the same wall every frame instead of turning through them.
TEST_F(MoveEffectsTest, ATurnByTheToleranceItselfMakesTheOverlookWalkAskItsProbeAfresh) {
  fight->MoveVelocityGetter = [](const AttributeMap&) { return 0.5f; };  // as in the corner above
  AsAPlayer();
  Barrier({0.61f, 0}, {0.2f, 10}, BodyType::Static);
  Barrier({0, -0.61f}, {10, 0.2f}, BodyType::Static);
  auto walk = Attach("Fight.Effect.FightEffectMoveForPlayerControl2DOverlook");
  ASSERT_TRUE(walk->Fire(orvanta::Time::NowMillisecond()));
  // Upright, and off upright by a part on the ground whose squared length is 1e-10 to the last bit.
  const Vec3 upright{0, 0, 1}, aside{2.6e-9f, 1e-5f, 1};
  fight->SetMoveDirection(upright);
  Run(1);  // the probe meets the walls
  auto prober = ProbeObject()->FindComponent<component::BarrierProber2D>();
  std::set<std::pair<float, float>> named;
  for (int frame = 0; frame < 4; ++frame) {
    fight->SetMoveDirection(frame % 2 == 0 ? aside : upright);
    Physics::Step(0.02f);
    fight->Update();
    Ptr<Collider> wall;
    const std::optional<Vec2> normal = prober->GetNormal(wall);  // the one this frame's walk was given
    ASSERT_TRUE(normal);
    named.insert({normal->x, normal->y});
    Step();
  }
  EXPECT_EQ(named.size(), 1u);
}

TEST_F(MoveEffectsTest, ALongFrameDoesNotCarryTheOverlookProbeThroughAThinRock) {
  fight->MoveVelocityGetter = [](const AttributeMap&) { return 6.0f; };
  AsAPlayer();
  walker->FindComponent<CircleCollider>()->SetRadius(0.1f);  // the probe's reach is 0.4
  Barrier({0.7f, 0}, 0.1f, BodyType::Kinematic);             // a rock, out of the probe's reach at first
  auto walk = Attach("Fight.Effect.FightEffectMoveForPlayerControl2DOverlook");
  ASSERT_TRUE(walk->Fire(orvanta::Time::NowMillisecond()));
  fight->SetMoveDirection({1, 0.5f, 0});
  Run(1);
  // A hitch: the longest frame carries the probe 1.8 across, more than the 0.9 that it and the rock are wide together.
  Physics::Step(Frame::kMaxDelta);
  fight->Update();
  const Vec2 velocity = walker->FindComponent<PhysicsBody>()->Velocity();
  EXPECT_NEAR(velocity.x, 0, 1e-4) << "the probe stopped at the rock, so the walk slides along it";
  EXPECT_NEAR(velocity.y, 6, 1e-4);
}

// The walk needs its circle only to size the probe: without one it says so, and walks on without sliding.
TEST_F(MoveEffectsTest, WithoutACircleTheOverlookWalkStillWalks) {
  auto bare = SceneObject::Create("bare");
  bare->AddComponent<PhysicsBody>()->SetType(BodyType::Kinematic);
  fight->Dispose();
  fight = Make<Fight>();
  fight->MoveVelocityGetter = [](const AttributeMap&) { return 4.0f; };
  fight->Initialize(bare, nullptr, nullptr);
  auto walk = Attach("Fight.Effect.FightEffectMoveForPlayerControl2DOverlook");
  const std::vector<std::string> errors = TakeErrors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("circle collider"), std::string::npos) << errors[0];
  EXPECT_FALSE(ProbeObject()) << "no probe is made";
  ASSERT_TRUE(walk->Fire(orvanta::Time::NowMillisecond()));
  fight->SetMoveDirection({0, 1, 0});
  Run(1);
  EXPECT_NEAR(bare->FindComponent<PhysicsBody>()->Velocity().y, 4, 1e-4);
}

}  // namespace
}  // namespace fight_scene::effect
