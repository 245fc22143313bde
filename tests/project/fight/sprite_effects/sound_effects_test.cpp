/*
 * Checks the effects that play or stop a sound event for a fighter, started by their ability, by
 * its attacks or by attacks on it. SetUp provides a looping event and a fight; Holding adds an
 * ability with one such effect and waits for the event's asset, because the effect cannot fire
 * until that has arrived. The tests then read the sounds playing, the emitters below the object
 * and the effect's fire state and time.
 */
#include "base/system/clock.h"
#include "display/audio/sound.h"
#include "display/audio/sound_components.h"
#include "engine/scene/scene_object.h"
#include "fight_scene/ability/ability.h"
#include "fight_scene/fight.h"
#include "orvanta/time/time.h"
#include "project/common.h"
#include "support/display/steady_wave.h"
#include "support/engine/temp_content.h"
#include "support/orvanta/runtime_fixture.h"

namespace project {
namespace {

using fight_scene::effect::FightEffect;

class SoundEffectsTest : public orvanta::RuntimeTest {
 protected:
  void SetUp() override {
    Start();
    content.Write("hum.wav", SteadyWave(0.5));
    // The event loops, so its sound does not end by itself while a test looks at what is playing.
    content.Write("engine.asset", R"({"$type": "SoundEvent", "loop": true, "variants": [{"clips": ["hum"]}]})");
    object = SceneObject::Create("fighter");
    fight->Initialize(object, nullptr, nullptr);
  }

  /// An ability of the fight holding the effect (and a Forever, which keeps it firing); the event's asset arrives.
  Ptr<FightEffect> Holding(std::string_view type, bool passive = false) {
    // Each call replaces the member, so after a second call `ability` means the newer one. It is
    // added to whatever `fight` is at that moment.
    ability = Make<fight_scene::container::Ability>();
    ability->id = 1;
    ability->isPassivity = passive;
    auto effect = Cast<FightEffect>(TypeRegistry::Create(type));
    effect->id = 2;
    *static_cast<std::string*>(effect->GetTypeInfo().FindField("eEvent")->In(*effect)) = "engine";
    ability->AddChild(effect);
    auto forever = Cast<FightEffect>(TypeRegistry::Create("Fight.Effect.FightEffectForever"));
    forever->id = 3;
    ability->AddChild(forever);
    ability->AddToTarget(fight);
    ability->DoInitialize();
    // The asset arrives only while settling. Without this the effect would still be unbound when a
    // test fires it.
    Settle();
    return effect;
  }
  static Ptr<display::SoundEmitter> Emitter(Ptr<SceneObject> on) {
    const Ptr<display::SoundEmitter> emitter = on->AddComponent<display::SoundEmitter>();
    emitter->event = engine::Assets::Require<display::SoundEvent>("engine");
    return emitter;
  }

  engine::TempContent content;
  Ptr<SceneObject> object;
  Ref<fight_scene::Fight> fight = Make<fight_scene::Fight>();
  Ref<fight_scene::container::Ability> ability;
};

TEST_F(SoundEffectsTest, TheLastEmitterOfTheEventIsUsedOrOneIsMadeAndDestroyedWithTheEffect) {
  const Ptr<SceneObject> first = SceneObject::Create("first");
  first->SetParent(object);
  // Both children carry the same event, so which of them plays shows which one the effect picked.
  Emitter(first);
  const Ptr<SceneObject> second = SceneObject::Create("second");
  second->SetParent(object);
  const Ptr<display::SoundEmitter> later = Emitter(second);
  Holding("Fight.Effect.FightEffectAudioForSoundEvent");
  ASSERT_TRUE(ability->Fire(orvanta::Time::NowMillisecond()) == fight_scene::container::Ability::Status::Success);
  StepFrames();
  ASSERT_EQ(Sound::NowPlaying().size(), 1u);
  // Only one sound is playing, so if disabling this emitter silences everything, the sound was its
  // own.
  later->SetEnabled(false);
  EXPECT_TRUE(Sound::NowPlaying().empty()) << "the loop was the later emitter's";
  EXPECT_EQ(object->ChildCount(), 2) << "nothing made";
  ability->DoDispose();
  EXPECT_EQ(object->ChildCount(), 2) << "nothing destroyed";

  const Ptr<SceneObject> bare = SceneObject::Create("bare");
  // The members are pointed at an object without emitters and a new fight, since Holding works on
  // the members.
  object = bare;
  fight = Make<fight_scene::Fight>();
  fight->Initialize(bare, nullptr, nullptr);
  Holding("Fight.Effect.FightEffectAudioForSoundEvent");
  // The emitter is made once the event arrives, before anything fires, and takes the event's name.
  ASSERT_EQ(bare->ChildCount(), 1);
  EXPECT_EQ(bare->Child(0)->Name(), "engine");
  EXPECT_TRUE(bare->Child(0)->FindComponent<display::SoundEmitter>()->isStatic) << "its sound stays where it began";
  ability->DoDispose();
  EXPECT_EQ(bare->ChildCount(), 0) << "the made emitter goes with the effect";
}

TEST_F(SoundEffectsTest, AnAttackSoundsOnceAFiringAndAnAttackedOneOnEveryHit) {
  const Ref<fight_scene::Fight> other = Make<fight_scene::Fight>();
  other->Initialize(SceneObject::Create("other"), nullptr, nullptr);
  const Ptr<FightEffect> attack = Holding("Fight.Effect.FightEffectAudioForSoundEventByAttack");
  // Neither a direct fire nor the ability's own firing starts this effect; it waits for the
  // fighter to attack.
  EXPECT_FALSE(attack->Fire(orvanta::Time::NowMillisecond())) << "not by its ability's own firing";
  ability->Fire(orvanta::Time::NowMillisecond());
  EXPECT_FALSE(attack->FireState());
  fight->AttackBegin(other);
  fight->AttackEnd(other);
  EXPECT_TRUE(attack->FireState());
  const int64_t firedAt = attack->FireTime();
  // The clock has to move between the hits. Otherwise a second firing would carry the same time as
  // the first and could not be told apart.
  Clock::AdvanceMilliseconds(10);
  fight->AttackBegin(other);
  fight->AttackEnd(other);
  EXPECT_EQ(attack->FireTime(), firedAt) << "a later hit of the same firing is silent";

  const Ptr<FightEffect> attacked = Holding("Fight.Effect.FightEffectAudioForSoundEventByAttacked");
  ability->Fire(orvanta::Time::NowMillisecond());
  // The roles are reversed: the other fight attacks, and the effect belongs to the one being hit.
  other->AttackBegin(fight);
  other->AttackEnd(fight);
  const int64_t hitAt = attacked->FireTime();
  Clock::AdvanceMilliseconds(10);
  other->AttackBegin(fight);
  other->AttackEnd(fight);
  EXPECT_GT(attacked->FireTime(), hitAt) << "ended and fired again";
}

TEST_F(SoundEffectsTest, UnboundOrGatedItDoesNotFireAndInAPassiveAbilityTheGateIsSkipped) {
  const Ptr<FightEffect> passive = Holding("Fight.Effect.FightEffectAudioForSoundEvent", true);
  EXPECT_TRUE(passive->Fire(orvanta::Time::NowMillisecond()));
  EXPECT_TRUE(passive->Fire(orvanta::Time::NowMillisecond() + 1)) << "again while it fires";
  auto lost = Cast<FightEffect>(TypeRegistry::Create("Fight.Effect.FightEffectAudioStopForSoundEvent"));
  *static_cast<std::string*>(lost->GetTypeInfo().FindField("eEvent")->In(*lost)) = "nowhere";
  // The ability has been initialized already, so a child added now has to be initialized by hand.
  // No content named "nowhere" was written, so settling brings no event.
  ability->AddChild(lost);
  lost->DoInitialize();
  Settle();
  TakeErrors();
  EXPECT_FALSE(lost->Fire(orvanta::Time::NowMillisecond())) << "an event that never arrived leaves it unbound";
}

// The event's asset arrives after the fighter's object has gone: there is nothing to sound on, and nothing fires.
TEST_F(SoundEffectsTest, AnEventThatArrivesAfterTheFightersObjectLeavesTheEffectUnbound) {
  // Holding cannot be used because it settles. The object has to go after DoInitialize has asked
  // for the asset and before Settle delivers it.
  ability = Make<fight_scene::container::Ability>();
  ability->id = 1;
  auto effect = Cast<FightEffect>(TypeRegistry::Create("Fight.Effect.FightEffectAudioForSoundEvent"));
  effect->id = 2;
  *static_cast<std::string*>(effect->GetTypeInfo().FindField("eEvent")->In(*effect)) = "engine";
  ability->AddChild(effect);
  ability->AddToTarget(fight);
  ability->DoInitialize();
  DestroyNow(object);
  Settle();
  EXPECT_FALSE(effect->Fire(orvanta::Time::NowMillisecond()));
  EXPECT_TRUE(Sound::NowPlaying().empty());
}

}  // namespace
}  // namespace project
