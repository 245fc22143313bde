/*
 * Drives dash and knockback effects through a fight and checks what they do to a 2D body. Distance
 * over speed gives the run time, so 2 units at 10 a second last 200 ms; time is stepped to either
 * side of that mark and fight->Update() is called before the state is read. Dasher builds a fight
 * with one dash, which the tests fire directly, while Holding builds an ability that is already
 * firing and whose effect waits for a hit. The knockback tests pair two fights through AttackBegin
 * and AttackEnd, with the pushed distance handed over in the target's REPULSED_DISTANCE attribute.
 */
#include "display/physics/colliders.h"
#include "display/physics/physics.h"
#include "display/physics/physics_body.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "fight_scene/ability/ability.h"
#include "fight_scene/fight.h"
#include "orvanta/time/time.h"
#include "project/common.h"
#include "rules/table/fight.schema.h"
#include "support/orvanta/runtime_fixture.h"
#include "support/rules/fight_attribute_types.h"
#include "support/tarnwick/tables.h"

namespace project {
namespace {

// The members hold what was built last: each call of Dasher replaces all four, and the knockback
// tests fill object and body themselves.
class DashEffectsTest : public orvanta::RuntimeTest {
 protected:
  void SetUp() override { Start(); }

  /// A fight on an object with a 2D body at the origin, whose one ability holds a dash of that distance (where the
  /// class has one) and speed.
  Ptr<fight_scene::container::Ability> Dasher(float distance, float velocity,
                                              std::string_view type = "Project.Fight.Effect.FightEffectDash",
                                              bool withBody = true) {
    object = SceneObject::Create("dasher");
    // Without a body the member is null, so a test that passes false must not read it.
    body = withBody ? object->AddComponent<PhysicsBody>() : nullptr;
    fight = Make<fight_scene::Fight>();
    fight->Initialize(object, nullptr, nullptr);
    auto ability = Make<fight_scene::container::Ability>();
    ability->id = 1;
    auto dash = TypeRegistry::Create(type);
    // The spear's dash takes its distance from an attribute, so this field is optional, while
    // velocity below has to exist in whichever class is named.
    if (const auto field = dash->GetTypeInfo().FindField("distance")) *static_cast<float*>(field->In(*dash)) = distance;
    *static_cast<float*>(dash->GetTypeInfo().FindField("velocity")->In(*dash)) = velocity;
    effect = Cast<fight_scene::effect::FightEffect>(dash);
    effect->id = 2;
    ability->AddChild(effect);
    ability->AddToTarget(fight);
    // The ability is initialized but not fired; the tests fire the effect themselves and so get
    // its own answer from Fire.
    ability->DoInitialize();
    return ability;
  }

  Ptr<SceneObject> object;
  Ptr<PhysicsBody> body;
  Ref<fight_scene::Fight> fight;
  Ptr<fight_scene::effect::FightEffect> effect;
};

TEST_F(DashEffectsTest, ADashEndsAtItsDistanceAndStopsTheBody) {
  Dasher(2, 10);
  ASSERT_TRUE(effect->Fire(orvanta::Time::NowMillisecond()));
  EXPECT_TRUE(effect->FireState());
  EXPECT_NEAR(body->Velocity().x, 10, 1e-4);
  // 0.3 past the end of the path, so that the end of the dash has something to correct. Without
  // the overshoot the later check for exactly 2 would prove little.
  object->GetTransform()->SetPosition({2.3f, 0, 0});
  StepSeconds(0.1);
  fight->Update();
  EXPECT_TRUE(effect->FireState()) << "still dashing at 100 of 200 ms";
  // 100 + 150 = 250 ms, past the 200 ms that 2 units take at 10 a second.
  StepSeconds(0.15);
  fight->Update();
  EXPECT_FALSE(effect->FireState());
  // The way back is a movement of the simulation, so the position is read only after a physics
  // step.
  Physics::Step(0.02f);
  EXPECT_NEAR(body->Position().x, 2, 1e-4) << "pulled back onto its path at exactly the distance";
  EXPECT_EQ(body->Velocity().x, 0);

  // The body is put far off the old path after the end. A dash that still held it would pull it
  // back towards 2 on this update.
  object->GetTransform()->SetPosition({5, 0, 0});
  StepSeconds(0.1);
  fight->Update();
  EXPECT_NEAR(body->Position().x, 5, 1e-4) << "an ended dash holds the body no longer";

  // Ended early from outside, it stops the body and says that it ended, once.
  ASSERT_TRUE(effect->Fire(orvanta::Time::NowMillisecond()));
  // The first Over ends a running dash and answers true; the second finds nothing running and
  // answers false.
  EXPECT_TRUE(effect->Over());
  EXPECT_EQ(body->Velocity().x, 0);
  EXPECT_FALSE(effect->Over());
}

TEST_F(DashEffectsTest, TheWayBackOntoThePathIsMovedAndMeetsWhatLiesOnIt) {
  Dasher(2, 10);
  object->AddComponent<CircleCollider>()->SetRadius(0.05f);
  const Ptr<SceneObject> wall = SceneObject::Create("wall");
  // The wall is 0.1 wide and spans x from 2.1 to 2.2, between the overshoot at 2.3 and the path's
  // end at 2. Its height of 10 leaves no way around it.
  wall->GetTransform()->SetPosition({2.15f, 0, 0});
  wall->AddComponent<BoxCollider>()->SetSize({0.1f, 10});
  wall->AddComponent<PhysicsBody>()->SetType(BodyType::Static);
  ASSERT_TRUE(effect->Fire(orvanta::Time::NowMillisecond()));
  object->GetTransform()->SetPosition({2.3f, 0, 0});
  StepSeconds(0.25);
  fight->Update();
  ASSERT_FALSE(effect->FireState());
  Physics::Step(0.02f);
  // The circle's radius of 0.05 keeps its centre near 2.25 when it touches the wall's right side.
  // A body set straight to its goal would stand at 2 and fail this.
  EXPECT_GT(body->Position().x, 2.2f) << "stopped by the wall on its way back, not set beyond it";
}

TEST_F(DashEffectsTest, ADashThatCannotRunAnswersTrueAndLeavesTheBodyAlone) {
  // One case has no distance and the other no speed. Neither gives a usable run time, so the
  // effect must not set a velocity that no later end would clear.
  for (const auto& [distance, velocity] : {std::pair{0.0f, 10.0f}, std::pair{2.0f, 0.0f}}) {
    SCOPED_TRACE(distance);
    Dasher(distance, velocity);
    EXPECT_TRUE(effect->Fire(orvanta::Time::NowMillisecond()));
    EXPECT_FALSE(effect->FireState());
    EXPECT_EQ(body->Velocity().LengthSquared(), 0) << "nothing would ever stop it";
  }
}

TEST_F(DashEffectsTest, AFighterWithoutABodyStillFiresItsDash) {
  Dasher(2, 10, "Project.Fight.Effect.FightEffectDash", false);
  EXPECT_TRUE(effect->Fire(orvanta::Time::NowMillisecond()));
  EXPECT_TRUE(effect->FireState()) << "it runs its time, with nothing to move";
}

TEST_F(DashEffectsTest, ASpearDashRunsTheBaseDashDistanceOfItsFighter) {
  InstallTable<FightAttributeTypeTable>(R"({"1005009": {"tid": 1005009, "base_value": 10000, "calc": 1}})");
  CompleteFightAttributeTypes();
  // The distance passed is 0, so the 2 units expected below can only come from the fighter's
  // attribute.
  Dasher(0, 10, "Project.Fight.Effect.FightEffectDashForSpear");
  // 20000 over the type's base_value of 10000 is 2 units, or 200 ms at speed 10. It is set after
  // the ability was initialized, and the dash still takes it up when fired.
  fight->Attr().BaseAttributeMap->SetItem(FightAttributeTypeCode::DASH_DISTANCE, int64_t{20000});
  ASSERT_TRUE(effect->Fire(orvanta::Time::NowMillisecond()));
  EXPECT_TRUE(effect->FireState());
  EXPECT_NEAR(body->Velocity().x, 10, 1e-4);
  object->GetTransform()->SetPosition({2.3f, 0, 0});
  StepSeconds(0.25);
  fight->Update();
  EXPECT_FALSE(effect->FireState());
  Physics::Step(0.02f);
  EXPECT_NEAR(body->Position().x, 2, 1e-4) << "2 units of 10000";
}

TEST_F(DashEffectsTest, ASpearDashOfAFighterWithoutADashDistanceDoesNotFire) {
  InstallTable<FightAttributeTypeTable>(R"({"1005009": {"tid": 1005009, "base_value": 10000, "calc": 1}})");
  CompleteFightAttributeTypes();
  Dasher(0, 10, "Project.Fight.Effect.FightEffectDashForSpear");
  // The attribute is present with a value of 0, and Fire answers false here, where a fixed dash of
  // distance 0 answers true without running.
  fight->Attr().BaseAttributeMap->SetItem(FightAttributeTypeCode::DASH_DISTANCE, int64_t{0});
  EXPECT_FALSE(effect->Fire(orvanta::Time::NowMillisecond())) << "unlike a fixed dash too short to run";
  EXPECT_FALSE(effect->FireState());
}

/// A firing ability of the fight that holds one effect of the class.
Ptr<fight_scene::effect::FightEffect> Holding(const Ref<fight_scene::Fight>& fight, std::string_view type) {
  auto ability = Make<fight_scene::container::Ability>();
  ability->id = 1;
  auto effect = Cast<fight_scene::effect::FightEffect>(TypeRegistry::Create(type));
  effect->id = 2;
  ability->AddChild(effect);
  // Keeps the ability firing while the effect waits for its hit.
  auto forever = Cast<fight_scene::effect::FightEffect>(TypeRegistry::Create("Fight.Effect.FightEffectForever"));
  forever->id = 3;
  ability->AddChild(forever);
  ability->AddToTarget(fight);
  ability->DoInitialize();
  // Only the ability is expected to be firing from here on; the knockback starts with the hit that
  // brings it a distance.
  ability->Fire(orvanta::Time::NowMillisecond());
  return effect;
}

TEST_F(DashEffectsTest, AKnockbackPushesForItsDistanceAtTheRaisedSpeedAndIsNotRestarted) {
  InstallTable<FightAttributeTypeTable>(R"({"3001006": {"tid": 3001006, "base_value": 10000, "calc": 1}})");
  CompleteFightAttributeTypes();
  // This fight gets no Initialize and no object. It serves only to carry the repulse effect into
  // the pairing.
  auto attacker = Make<fight_scene::Fight>();
  Holding(attacker, "Project.Fight.Effect.FightEffectRepulse");
  object = SceneObject::Create("target");
  body = object->AddComponent<PhysicsBody>();
  auto target = Make<fight_scene::Fight>();
  target->Initialize(object, nullptr, nullptr);
  // Supplies the base speed of the push. The addition of 10000 set below raises it by its whole
  // amount, from 5 to 10.
  target->MoveVelocityGetter = [](const fight::AttributeMap&) { return 5.0f; };
  auto pushed = Holding(target, "Project.Fight.Effect.FightEffectRepulsedByAttacked");
  *static_cast<int64_t*>(pushed->GetTypeInfo().FindField("velocityAddition")->In(*pushed)) = 10000;
  // Looks the item up anew at each call, so every check sees the value the map holds at that
  // moment.
  auto distance = [&] { return target->Attr().AttributeMap->GetItem(FightAttributeTypeCode::REPULSED_DISTANCE); };

  attacker->AttackBegin(target);
  attacker->AttackEnd(target);
  ASSERT_TRUE(pushed->FireState());
  EXPECT_EQ(distance()->Value(), 0) << "consumed by the push";
  EXPECT_NEAR(body->Velocity().x, 10, 1e-4) << "along +x from the same place, at 5 x 2";
  // No time is stepped between the two hits, so the distance left unconsumed, and not the timing,
  // shows that the running push was not started again.
  attacker->AttackBegin(target);
  attacker->AttackEnd(target);
  EXPECT_EQ(distance()->Value(), 20000) << "a hit during the push leaves its distance";
  // 150 of the 200 ms, from 2 units at speed 10; the next step brings it to 250.
  StepSeconds(0.15);
  target->Update();
  EXPECT_TRUE(pushed->FireState());
  StepSeconds(0.1);
  target->Update();
  EXPECT_FALSE(pushed->FireState()) << "200 ms";
  EXPECT_EQ(body->Velocity().x, 0);
}

// Unlike the spear's dash, the knockback takes its unit as it stands: a unit of 0 writes no distance, and a distance
// written before is no time at all.
TEST_F(DashEffectsTest, AKnockbackInAUnitOfNothingPushesNoOne) {
  InstallTable<FightAttributeTypeTable>(R"({"3001006": {"tid": 3001006, "base_value": 0, "calc": 1}})");
  CompleteFightAttributeTypes();
  auto attacker = Make<fight_scene::Fight>();
  Holding(attacker, "Project.Fight.Effect.FightEffectRepulse");
  auto distanceOf = [](const Ref<fight_scene::Fight>& fight) {
    return fight->Attr().AttributeMap->GetItem(FightAttributeTypeCode::REPULSED_DISTANCE);
  };
  // The bystander holds no knockback effect that could consume a distance, so the 0 read from it
  // shows what the repulse itself wrote.
  auto bystander = Make<fight_scene::Fight>();
  attacker->AttackBegin(bystander);
  attacker->AttackEnd(bystander);
  EXPECT_EQ(distanceOf(bystander)->Value(), 0) << "2 units of nothing";

  object = SceneObject::Create("target");
  body = object->AddComponent<PhysicsBody>();
  auto target = Make<fight_scene::Fight>();
  target->Initialize(object, nullptr, nullptr);
  target->MoveVelocityGetter = [](const fight::AttributeMap&) { return 5.0f; };
  auto pushed = Holding(target, "Project.Fight.Effect.FightEffectRepulsedByAttacked");
  // Written by hand, because an attacker in a unit of 0 would leave no distance to test with.
  target->Attr().AttributeMap->SetItem(FightAttributeTypeCode::REPULSED_DISTANCE, int64_t{20000});
  // An attacker without abilities writes no distance of its own, so the 20000 above is what the
  // target's effect meets.
  auto bare = Make<fight_scene::Fight>();
  bare->AttackBegin(target);
  bare->AttackEnd(target);
  EXPECT_FALSE(pushed->FireState()) << "a distance over a unit of nothing takes no time";
  EXPECT_EQ(distanceOf(target)->Value(), 0) << "consumed all the same";
  EXPECT_EQ(body->Velocity().x, 0);
}

// The knockback has the lower id and stands first in the list, yet ends up second, so neither id
// nor list position decides its place.
TEST_F(DashEffectsTest, AKnockbackComesLastAmongTheEffectsAddedWithIt) {
  const Ref<fight_scene::container::Ability> ability = Make<fight_scene::container::Ability>();
  const Ref<fight_scene::Node> pushed =
      Cast<fight_scene::Node>(TypeRegistry::Create("Project.Fight.Effect.FightEffectRepulsedByAttacked"));
  const Ref<fight_scene::Node> dash =
      Cast<fight_scene::Node>(TypeRegistry::Create("Project.Fight.Effect.FightEffectDash"));
  Cast<fight_scene::effect::FightEffect>(pushed)->id = 1;
  Cast<fight_scene::effect::FightEffect>(dash)->id = 2;
  const std::vector<Ref<fight_scene::Node>> nodes{pushed, dash};
  // Both nodes go in through one call, because the order under test is the one among effects added
  // together. The ability needs no target and no initialization for it.
  ability->AddChild(fight_scene::Nodes(nodes));
  ASSERT_EQ(ability->Effects().size(), 2u);
  EXPECT_TRUE(Same(ability->Effects()[0], dash));
  EXPECT_TRUE(Same(ability->Effects()[1], pushed));
}

TEST_F(DashEffectsTest, AKnockbackOfOneMillisecondStillPushesAndKeepsItsSpeedAgainstAStop) {
  InstallTable<FightAttributeTypeTable>(R"({"3001006": {"tid": 3001006, "base_value": 10000, "calc": 1}})");
  CompleteFightAttributeTypes();
  const struct {
    float distance;
    bool pushes;
  } cases[] = {{0.015f, true}, {0.009f, false}};
  // Each case builds both fights and the body anew, so no distance or running push carries over
  // from the one before.
  for (const auto& [distance, pushes] : cases) {
    auto attacker = Make<fight_scene::Fight>();
    auto repulse = Holding(attacker, "Project.Fight.Effect.FightEffectRepulse");
    *static_cast<float*>(repulse->GetTypeInfo().FindField("repulseDistance")->In(*repulse)) = distance;
    object = SceneObject::Create("target");
    body = object->AddComponent<PhysicsBody>();
    auto target = Make<fight_scene::Fight>();
    target->Initialize(object, nullptr, nullptr);
    target->MoveVelocityGetter = [](const fight::AttributeMap&) { return 5.0f; };
    auto pushed = Holding(target, "Project.Fight.Effect.FightEffectRepulsedByAttacked");
    *static_cast<int64_t*>(pushed->GetTypeInfo().FindField("velocityAddition")->In(*pushed)) = 10000;
    attacker->AttackBegin(target);
    attacker->AttackEnd(target);
    // 0.015 units at 10 units a second take 1.5 ms, counted as 1; 0.009 take none.
    EXPECT_EQ(pushed->FireState(), pushes) << distance;
    // The shorter case never started a push, so there is no speed to keep up.
    if (!pushes) continue;
    // Stands in for a contact that takes the body's speed. No time has been stepped since the hit,
    // so even a push of 1 ms is still running at the update below.
    body->SetVelocity({});
    target->Update();
    EXPECT_NEAR(body->Velocity().x, 10, 1e-4) << "a body stopped by a contact is pushed on while the push lasts";
  }
}

}  // namespace
}  // namespace project
