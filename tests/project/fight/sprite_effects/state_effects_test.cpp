/*
 * Checks an effect that holds a body still and one that only raises a notice. Holding puts the
 * effect into an ability on a fighter with a physics body and fires nothing. The tests then fire
 * either the ability or the effect itself and look at the body's velocity or count the notices.
 */
#include "project/fight/sprite_effects/state_effects.h"
#include "project/common.h"

#include "display/physics/physics_body.h"
#include "engine/scene/scene_object.h"
#include "fight_scene/ability/ability.h"
#include "fight_scene/fight.h"
#include "orvanta/time/time.h"
#include "support/orvanta/runtime_fixture.h"

namespace project {
namespace {

class StateEffectsTest : public orvanta::RuntimeTest {
 protected:
  void SetUp() override { Start(); }

  /// An ability of a fight on an object with a 2D body, holding the effect and a Forever.
  Ptr<fight_scene::effect::FightEffect> Holding(std::string_view type) {
    object = SceneObject::Create("fighter");
    body = object->AddComponent<PhysicsBody>();
    fight->Initialize(object, nullptr, nullptr);
    ability = Make<fight_scene::container::Ability>();
    ability->id = 1;
    auto effect = Cast<fight_scene::effect::FightEffect>(TypeRegistry::Create(type));
    effect->id = 2;
    ability->AddChild(effect);
    auto forever = Cast<fight_scene::effect::FightEffect>(TypeRegistry::Create("Fight.Effect.FightEffectForever"));
    // Without a lasting effect beside it the ability might end early; this one keeps it firing
    // until Over is called.
    forever->id = 3;
    ability->AddChild(forever);
    ability->AddToTarget(fight);
    ability->DoInitialize();
    return effect;
  }

  Ptr<SceneObject> object;
  Ptr<PhysicsBody> body;
  Ref<fight_scene::Fight> fight = Make<fight_scene::Fight>();
  Ref<fight_scene::container::Ability> ability;
};

TEST_F(StateEffectsTest, AStopHoldsTheBodyStillWhileItFires) {
  Holding("Fight.Effect.FightEffectStopMove");
  body->SetVelocity({3, 0});
  ability->Fire(orvanta::Time::NowMillisecond());
  // The velocity is already zero after the firing, before any update of the fight.
  EXPECT_EQ(body->Velocity().x, 0);
  body->SetVelocity({3, 0});
  fight->Update();
  EXPECT_EQ(body->Velocity().x, 0) << "every frame while it fires";
  ability->Over();
  // The same velocity and update as before, but now the ability is over, so the body keeps its 3.
  body->SetVelocity({3, 0});
  fight->Update();
  EXPECT_EQ(body->Velocity().x, 3);
}

TEST_F(StateEffectsTest, TheFishingNoticesAreRaisedOnEveryFireWithoutFiring) {
  const Ptr<fight_scene::effect::FightEffect> fail = Holding("Fight.Effect.FightEffectForFishingFail");
  int heard = 0;
  // The notice belongs to the class and not to one effect, so no instance is needed to listen. The
  // subscription is held in a local for the length of the test.
  const Subscription listening = FightEffectForFishingFail::OnFishingFail.Subscribe([&] { ++heard; });
  EXPECT_TRUE(fail->Fire(orvanta::Time::NowMillisecond()));
  EXPECT_TRUE(fail->Fire(orvanta::Time::NowMillisecond()));
  EXPECT_EQ(heard, 2);
  // Fire returns true although the effect does not stay firing, which is why the second call
  // raises the notice again.
  EXPECT_FALSE(fail->FireState());
}

}  // namespace
}  // namespace project
