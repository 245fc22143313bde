/*
 * Checks a colour flash that starts when its fight is hit, not when its ability fires. The setup
 * builds the ability by hand, with the flash beside a forever effect, attaches it to a fight shown
 * by a mesh renderer, and fires it. A second fight deals the hits. Tests step time and compare the
 * flash's fire state with whether the renderer carries a main colour of its own.
 */
#include "base/system/clock.h"
#include "display/render/components/mesh_renderer.h"
#include "display/render/material.h"
#include "display/render/shader.h"
#include "engine/scene/scene_object.h"
#include "fight_scene/ability/ability.h"
#include "fight_scene/ability/color_effects.h"
#include "fight_scene/fight.h"
#include "orvanta/time/time.h"
#include "project/common.h"
#include "support/orvanta/runtime_fixture.h"

namespace project {
namespace {

class ColorFlashEffectTest : public orvanta::RuntimeTest {
 protected:
  void SetUp() override {
    Start();
    auto shown = SceneObject::Create("slime");
    renderer = shown->AddComponent<MeshRenderer>();
    renderer->SetSharedMaterial(Make<Material>(Shader::Named("sprite")));
    fight->Initialize(shown, nullptr, nullptr);
    other->Initialize(SceneObject::Create("player"), nullptr, nullptr);

    ability = Make<fight_scene::container::Ability>();
    ability->id = 1;
    auto made = Cast<fight_scene::effect::FightEffectDoColorFlash>(
        TypeRegistry::Create("Fight.Effect.FightEffectDoColorFlashByAttacked"));
    ASSERT_TRUE(made);
    flash = made;
    flash->id = 2;
    flash->startColor = Rgba{1, 0, 0, 1};
    flash->endColor = Rgba{0, 0, 1, 1};
    // Milliseconds for one flash; with two of them the effect runs for 2 * 100 = 200 ms after a
    // hit.
    flash->duration = 100;
    flash->times = 2;
    ability->AddChild(made);
    auto forever = Cast<fight_scene::effect::FightEffect>(TypeRegistry::Create("Fight.Effect.FightEffectForever"));
    forever->id = 3;
    ability->AddChild(forever);
    // Both children are added before this, so that attaching and initializing the ability reaches
    // them; firing comes last.
    ability->AddToTarget(fight);
    ability->DoInitialize();
    ability->Fire(orvanta::Time::NowMillisecond());
  }

  void Hit() {
    other->AttackBegin(fight);
    other->AttackEnd(fight);
  }
  // Tells whether the colour is overridden, not which colour it is; the override has to be gone
  // when the flash ends.
  bool Tinted() const { return renderer->Properties().Has(PropertyId::MainColor()); }

  Ref<fight_scene::Fight> fight = Make<fight_scene::Fight>();
  Ref<fight_scene::Fight> other = Make<fight_scene::Fight>();
  Ptr<MeshRenderer> renderer;
  Ref<fight_scene::container::Ability> ability;
  Ptr<fight_scene::effect::FightEffectDoColorFlash> flash;
};

TEST_F(ColorFlashEffectTest, OnlyAHitStartsTheFlash) {
  EXPECT_FALSE(flash->Fire(orvanta::Time::NowMillisecond()));
  StepSeconds(0.05);
  EXPECT_FALSE(Tinted());

  Hit();
  EXPECT_TRUE(flash->FireState());
  StepSeconds(0.05);
  EXPECT_TRUE(Tinted());
  // 50 + 200 = 250 ms after the hit, past the 200 ms of both flashes.
  StepSeconds(0.2);
  EXPECT_FALSE(flash->FireState()) << "two flashes of 100 ms";
  EXPECT_FALSE(Tinted());
}

TEST_F(ColorFlashEffectTest, EveryHitStartsTheFlashAfresh) {
  Hit();
  StepSeconds(0.15);
  const int64_t first = flash->FireTime();
  // Moves the clock on, so that the second fire time is sure to be later than the first.
  Clock::AdvanceMilliseconds(10);
  Hit();
  EXPECT_GT(flash->FireTime(), first);
  // By now over 300 ms have passed since the first hit, so a flash that had not restarted would be
  // over; the second hit is only about 150 ms old.
  StepSeconds(0.15);
  EXPECT_TRUE(flash->FireState()) << "the second hit's two flashes are still running";
  EXPECT_TRUE(Tinted());
  StepSeconds(0.1);
  EXPECT_FALSE(flash->FireState());
  EXPECT_FALSE(Tinted());
}

}  // namespace
}  // namespace project
