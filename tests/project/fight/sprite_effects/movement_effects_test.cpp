/*
 * Checks the direction bits and the movement effects, which push entities apart, mirror them, stop
 * their body or steer the player control. Entity builds a fight whose single ability holds the
 * effect under test and returns both; the tests fire that effect directly and never fire the
 * ability. After that, pushing and standing act through the fight's Update, while flipping and
 * steering react at once to SetMoveDirection. Effects are created by type name, and the flip's
 * entries are written through reflection.
 */
#include "project/fight/sprite_effects/movement_effects.h"
#include "project/common.h"

#include "display/physics/colliders.h"
#include "display/physics/physics_body.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "fight_scene/ability/ability.h"
#include "fight_scene/fight.h"
#include "orvanta/time/time.h"
#include "project/player_control/player_control_manager.h"
#include "support/orvanta/runtime_fixture.h"

namespace project {
namespace {

TEST(DirectionBits, FollowTheEightSectors) {
  struct Case {
    float degrees;
    uint32_t bits;
  };
  // The bits are 1 up, 2 down, 4 left and 8 right, and a diagonal sets two of them: 135 degrees
  // gives 4 + 1 = 5. Sectors are 45 degrees wide and centred on the axes and diagonals. An edge
  // counts as diagonal, so 22.5 gives 9 and not 8, while -170 is within 22.5 of 180 and stays
  // plain left.
  for (const Case& each : {Case{0, 8}, Case{22.5f, 9}, Case{-22.5f, 10}, Case{90, 1}, Case{180, 4}, Case{-90, 2},
                           Case{135, 5}, Case{112.5f, 5}, Case{-135, 6}, Case{-170, 4}}) {
    const float radians = each.degrees * kRadiansPerDegree;
    EXPECT_EQ(DirectionBits({std::cos(radians), std::sin(radians)}), each.bits) << each.degrees;
  }
}

class MovementEffectsTest : public orvanta::RuntimeTest {
 protected:
  void SetUp() override { Start(); }

  /// A fight on a new object with a circle collider, whose one ability holds an effect of that class.
  std::pair<Ref<fight_scene::Fight>, Ptr<fight_scene::effect::FightEffect>> Entity(std::string name, Vec2 at,
                                                                                   std::string_view type,
                                                                                   bool withBody = false) {
    auto object = SceneObject::Create(std::move(name));
    object->GetTransform()->SetPosition({at.x, at.y, 0});
    object->AddComponent<CircleCollider>()->SetRadius(0.5f);
    if (withBody) object->AddComponent<PhysicsBody>();
    auto fight = Make<fight_scene::Fight>();
    fight->Initialize(object, nullptr, nullptr);
    auto ability = Make<fight_scene::container::Ability>();
    ability->id = 1;
    auto effect = Cast<fight_scene::effect::FightEffect>(TypeRegistry::Create(type));
    effect->id = 2;
    ability->AddChild(effect);
    // The effect is already a child and the ability already has its target when DoInitialize runs.
    // Nothing is fired here, so a test can look at the state before firing first.
    ability->AddToTarget(fight);
    ability->DoInitialize();
    return {fight, effect};
  }
};

TEST_F(MovementEffectsTest, OverlappingEntitiesArePushedApartFromBothSides) {
  auto [a, pushA] = Entity("a", {0, 0}, "Project.Fight.Effect.FightEffectNonOverlapping");
  auto [b, pushB] = Entity("b", {0.6f, 0}, "Project.Fight.Effect.FightEffectNonOverlapping");
  // Only b's effect fires at first, so the update of a shows that a push depends on the updating
  // entity's own effect.
  pushB->Fire(orvanta::Time::NowMillisecond());
  a->Update();
  EXPECT_EQ(b->SceneObject()->GetTransform()->Position().x, 0.6f) << "a's effect does not push before it fires";
  pushA->Fire(orvanta::Time::NowMillisecond());
  a->Update();
  // Two radii of 0.5 at a distance of 0.6 overlap by 0.4, and each side gives way by half: a goes
  // from 0 to -0.2 and b from 0.6 to 0.8. The single update of a moves both.
  EXPECT_NEAR(a->SceneObject()->GetTransform()->Position().x, -0.2f, 1e-5);
  EXPECT_NEAR(b->SceneObject()->GetTransform()->Position().x, 0.8f, 1e-5);
  pushB->Over();
  a->Dispose();
  b->Dispose();
}

TEST_F(MovementEffectsTest, APassMeetsEntitiesInTheOrderTheyFiredAndStopsAtOneWithoutACircle) {
  auto [a, pushA] = Entity("a", {0, 0}, "Project.Fight.Effect.FightEffectNonOverlapping");
  auto [b, pushB] = Entity("b", {0.6f, 0}, "Project.Fight.Effect.FightEffectNonOverlapping");
  auto [c, pushC] = Entity("c", {-0.6f, 0}, "Project.Fight.Effect.FightEffectNonOverlapping");
  auto [bare, pushBare] = Entity("bare", {10, 0}, "Project.Fight.Effect.FightEffectNonOverlapping");
  // At x = 10 this entity is far too distant to overlap the others, so what ends the pass is its
  // lack of a circle, not a contact.
  DestroyNow(bare->SceneObject()->FindComponent<CircleCollider>());
  for (auto effect : {pushA, pushB, pushBare, pushC}) effect->Fire(orvanta::Time::NowMillisecond());
  a->Update();
  // b fired before the bare one and is pushed; c fired after it and is not reached.
  EXPECT_NEAR(b->SceneObject()->GetTransform()->Position().x, 0.8f, 1e-5);
  // With a now at -0.2, c is only 0.4 away and overlaps by 0.6. Had the pass reached it, it would
  // have moved left.
  EXPECT_NEAR(c->SceneObject()->GetTransform()->Position().x, -0.6f, 1e-5);
  EXPECT_NEAR(a->SceneObject()->GetTransform()->Position().x, -0.2f, 1e-5);
  for (auto fight : {a, b, c, bare}) fight->Dispose();
}

TEST_F(MovementEffectsTest, AFlipMirrorsOnlyForItsDirection) {
  auto [walker, flip] = Entity("walker", {0, 0}, "Project.Fight.Effect.FightEffectFlip");
  // One entry: moving left mirrors x.
  const FieldInfo* flips = flip->GetTypeInfo().FindField("flips");
  const TypeInfo& list = flips->Type();
  // The entry must exist before ElementAt can point into the list, so the resize comes first.
  list.Resize(flips->In(*flip), 1);
  void* entry = list.ElementAt(flips->In(*flip), 0);
  *static_cast<uint32_t*>(list.Element().FindField("control")->InRecord(entry)) = 4;
  *static_cast<uint32_t*>(list.Element().FindField("flip")->InRecord(entry)) = 1;
  EXPECT_TRUE(flip->Fire(orvanta::Time::NowMillisecond())) << "a fire that runs says so";
  Ptr<Transform> transform = walker->SceneObject()->GetTransform();
  walker->SetMoveDirection({-1, 0, 0});
  EXPECT_FLOAT_EQ(transform->LocalScale().x, -1);
  // Up matches no entry, so the mirroring left by the previous move has to be taken back.
  walker->SetMoveDirection({0, 1, 0});
  EXPECT_FLOAT_EQ(transform->LocalScale().x, 1);
  walker->SetMoveDirection({});
  EXPECT_FLOAT_EQ(transform->LocalScale().x, 1);
}

// A move counts along an axis from half a unit of its direction on it: (-√3, 1) goes left and up, its y exactly 0.5.
TEST_F(MovementEffectsTest, AFlipCountsEachAxisFromHalfAUnit) {
  auto [walker, flip] = Entity("walker", {0, 0}, "Project.Fight.Effect.FightEffectFlip");
  const FieldInfo* flips = flip->GetTypeInfo().FindField("flips");
  const TypeInfo& list = flips->Type();
  list.Resize(flips->In(*flip), 2);
  // The element is looked up anew for each index, after the list has reached its final size.
  const auto set = [&](size_t index, uint32_t control, uint32_t mirror) {
    void* entry = list.ElementAt(flips->In(*flip), index);
    *static_cast<uint32_t*>(list.Element().FindField("control")->InRecord(entry)) = control;
    *static_cast<uint32_t*>(list.Element().FindField("flip")->InRecord(entry)) = mirror;
  };
  set(0, 4, 1);      // left alone mirrors x
  set(1, 4 | 1, 2);  // left and up mirrors y
  ASSERT_TRUE(flip->Fire(orvanta::Time::NowMillisecond()));
  const Ptr<Transform> transform = walker->SceneObject()->GetTransform();
  const float root3 = std::sqrt(3.f);
  struct Case {
    Vec3 direction;
    Vec2 scale;
  };
  // Directions are scaled to length 1 before the test. (-√3, 0.99) has a y of about 0.496, so it
  // is left alone and mirrors x; (-1, √3) has an x of exactly -0.5 and is left and up; (-0.99, √3)
  // is up alone, which has no entry. Left and up uses its own entry only, so x stays 1 there. The
  // cases share one walker, so each also has to undo the scale of the one before.
  for (const Case& each : {Case{{-root3, 1, 0}, {1, -1}}, Case{{-root3, 0.99f, 0}, {-1, 1}},
                           Case{{-1, root3, 0}, {1, -1}}, Case{{-0.99f, root3, 0}, {1, 1}}}) {
    SCOPED_TRACE(Format("{0} {1}", each.direction.x, each.direction.y));
    walker->SetMoveDirection(each.direction);
    EXPECT_FLOAT_EQ(transform->LocalScale().x, each.scale.x);
    EXPECT_FLOAT_EQ(transform->LocalScale().y, each.scale.y);
  }
}

TEST_F(MovementEffectsTest, StandingStopsAMovingBodyAndLeavesOneThatCountsAsStill) {
  auto [stander, stand] = Entity("stander", {0, 0}, "Project.Fight.Effect.FightEffectStand", true);
  const Ptr<PhysicsBody> body = stander->SceneObject()->FindComponent<PhysicsBody>();
  body->SetVelocity({3, 0});
  stander->Update();
  EXPECT_EQ(body->Velocity(), Vec2(3, 0)) << "not firing yet";
  stand->Fire(orvanta::Time::NowMillisecond());
  stander->Update();
  EXPECT_EQ(body->Velocity(), Vec2()) << "moving";
  // The value is small but not zero, so finding it unchanged proves that the effect did not write
  // to the body.
  body->SetVelocity({1e-6f, 0});
  stander->Update();
  EXPECT_EQ(body->Velocity().x, 1e-6f) << "below the stillness bound a velocity is zero already";
  stander->Dispose();
}

TEST_F(MovementEffectsTest, AMoveDirectionSteersThePlayerControlUntilTheEffectEnds) {
  // SetUp has already started the runtime without the manager, so it is stopped and started again
  // with it.
  Stop();
  Start<PlayerControlManager>();
  Ptr<PlayerControlManager> manager = PlayerControlManager::Instance();
  manager->PlayerControl(16 | 1, 7);  // a command holds attack and up
  auto [walker, steer] = Entity("walker", {0, 0}, "Project.Fight.Effect.FightEffectPlayerControlByMoveDirection");
  walker->SetMoveDirection({1, 0, 0});
  EXPECT_EQ(manager->ControlType(), 17u) << "not firing yet";
  steer->Fire(orvanta::Time::NowMillisecond());
  // Left and down are 4 + 2 = 6. They replace the command's up bit while attack, 16, stays, so 17
  // becomes 22.
  walker->SetMoveDirection({-1, -1, 0});
  EXPECT_EQ(manager->ControlType(), 16u | 4 | 2) << "the directions are replaced, the rest is kept";
  walker->SetMoveDirection({});
  EXPECT_EQ(manager->ControlType(), 22u) << "standing still keeps the last direction";
  steer->Over();
  EXPECT_EQ(manager->ControlType(), 17u) << "the command steers again";
  walker->Dispose();
}

}  // namespace
}  // namespace project
