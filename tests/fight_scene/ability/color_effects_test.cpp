/*
 * Drives the tint and flash effects against a real renderer and reads back what they did to it.
 * SetUp builds one sprite object and a fight that shows it; Effect then creates an effect by its
 * registered class name, fills its fields through reflection and wires it into an ability of that
 * fight. The tests fire the effect directly, move time on with StepSeconds and look in two
 * separate places: a tint changes the colour of the material itself, while a flash puts an
 * override into the renderer's properties and takes it out again.
 */
#include "display/render/components/mesh_renderer.h"
#include "display/render/material.h"
#include "display/render/shader.h"
#include "engine/scene/scene_object.h"
#include "fight_scene/ability/ability.h"
#include "fight_scene/common.h"
#include "fight_scene/fight.h"
#include "orvanta/time/time.h"
#include "support/orvanta/runtime_fixture.h"

namespace fight_scene::effect {
namespace {

class ColorEffectsTest : public orvanta::RuntimeTest {
 protected:
  void SetUp() override {
    Start();
    auto shown = SceneObject::Create("slime");
    renderer = shown->AddComponent<MeshRenderer>();
    renderer->SetSharedMaterial(Make<Material>(Shader::Named("sprite")));
    material = renderer->OwnMaterial();
    // White leaves each tint a channel to lower: on the way to red, green falls from 1 to 0, which
    // is what the half-way check reads.
    material->SetMainColor(Rgba{1, 1, 1, 1});
    fight->Initialize(shown, nullptr, nullptr);
  }

  /// An ability of one effect of that class, with its fields set.
  Ptr<FightEffect> Effect(std::string_view type, const std::function<void(Reflected&)>& configure) {
    auto ability = Make<container::Ability>();
    ability->id = 1;
    auto effect = Cast<FightEffect>(TypeRegistry::Create(type));
    effect->id = 2;
    // The fields are filled before the effect joins the ability, and the ability has its fight
    // before DoInitialize, so whatever initializing reads is already in place.
    configure(*effect);
    ability->AddChild(effect);
    ability->AddToTarget(fight);
    ability->DoInitialize();
    return effect;
  }

  Ref<Fight> fight = Make<Fight>();
  Ptr<MeshRenderer> renderer;
  Ref<Material> material;
};

// Writes through a pointer of the argument's own type, with no conversion, so the argument must
// have exactly the field's type: uint32_t{1}, not 1, which would be written as an int. The field
// must exist, as the lookup result is used at once.
void Set(Reflected& object, std::string_view field, auto value) {
  *static_cast<decltype(value)*>(object.GetTypeInfo().FindField(field)->In(object)) = value;
}

TEST_F(ColorEffectsTest, ATintReachesItsColourEndsAndKeepsIt) {
  Ptr<FightEffect> tint = Effect("Fight.Effect.FightEffectDoColor", [](Reflected& effect) {
    Set(effect, "color", Rgba{1, 0, 0, 1});
    Set(effect, "duration", uint32_t{1});
  });
  ASSERT_TRUE(tint->Fire(orvanta::Time::NowMillisecond()));
  EXPECT_FALSE(tint->Fire(orvanta::Time::NowMillisecond())) << "a tint under way does not start again";
  StepSeconds(0.5);
  EXPECT_LT(material->Color().g, 1);
  // A tint counts its duration in seconds: 0.5 + 0.6 puts the clock at 1.1 s, just past the 1 s
  // set above.
  StepSeconds(0.6);
  EXPECT_FALSE(tint->FireState());
  EXPECT_EQ(material->Color(), (Rgba{1, 0, 0, 1}));
}

TEST_F(ColorEffectsTest, ATintEndedOnTheWayStopsWhereItIs) {
  Ptr<FightEffect> tint = Effect("Fight.Effect.FightEffectDoColor", [](Reflected& effect) {
    Set(effect, "color", Rgba{0, 0, 0, 1});
    Set(effect, "duration", uint32_t{2});
  });
  tint->Fire(orvanta::Time::NowMillisecond());
  StepSeconds(0.5);
  EXPECT_TRUE(tint->Over());
  const Rgba reached = material->Color();
  StepSeconds(2);
  EXPECT_EQ(material->Color(), reached);
  EXPECT_FALSE(tint->Over()) << "it ended once";
}

TEST_F(ColorEffectsTest, DisposingATintStopsItsTweens) {
  Ptr<FightEffect> tint = Effect("Fight.Effect.FightEffectDoColor", [](Reflected& effect) {
    Set(effect, "color", Rgba{0, 0, 0, 1});
    Set(effect, "duration", uint32_t{2});
  });
  tint->Fire(orvanta::Time::NowMillisecond());
  StepSeconds(0.5);
  // Only the fight is disposed, so the tween has to be stopped by way of the ability that holds
  // the effect.
  fight->Dispose();
  const Rgba reached = material->Color();
  StepSeconds(2);
  EXPECT_EQ(material->Color(), reached);
}

TEST_F(ColorEffectsTest, AFlashEndsAfterItsTimesAndShowsTheOwnColourAgain) {
  Ptr<FightEffect> flash = Effect("Fight.Effect.FightEffectDoColorFlash", [](Reflected& effect) {
    Set(effect, "startColor", Rgba{1, 0, 0, 1});
    Set(effect, "endColor", Rgba{0, 0, 1, 1});
    Set(effect, "duration", uint32_t{100});
    Set(effect, "times", uint32_t{3});
  });
  ASSERT_TRUE(flash->Fire(orvanta::Time::NowMillisecond()));
  EXPECT_FALSE(flash->Fire(orvanta::Time::NowMillisecond())) << "a flash under way does not start again";
  // A flash counts its duration in milliseconds: three times 100 make 300. The first look, at 150,
  // falls within the run and the second, at 450, after it.
  StepSeconds(0.15);
  EXPECT_TRUE(renderer->Properties().Has(PropertyId::MainColor()));
  EXPECT_TRUE(flash->FireState());
  StepSeconds(0.3);
  EXPECT_FALSE(flash->FireState());
  EXPECT_FALSE(renderer->Properties().Has(PropertyId::MainColor()));
}

TEST_F(ColorEffectsTest, AFlashCutShortShowsTheOwnColourAgainAndFlashesNoMore) {
  Ptr<FightEffect> flash = Effect("Fight.Effect.FightEffectDoColorFlash", [](Reflected& effect) {
    Set(effect, "startColor", Rgba{1, 0, 0, 1});
    Set(effect, "endColor", Rgba{0, 0, 1, 1});
    Set(effect, "duration", uint32_t{100});
    Set(effect, "times", uint32_t{3});
  });
  flash->Fire(orvanta::Time::NowMillisecond());
  StepSeconds(0.15);
  ASSERT_TRUE(renderer->Properties().Has(PropertyId::MainColor()));
  EXPECT_TRUE(flash->Over());
  EXPECT_FALSE(flash->Over()) << "it ended once";
  EXPECT_FALSE(renderer->Properties().Has(PropertyId::MainColor()));
  // Time moves on to 250 ms, still inside the 300 the whole run would have taken, so a flash left
  // running would put its override back here.
  StepSeconds(0.1);
  EXPECT_FALSE(renderer->Properties().Has(PropertyId::MainColor())) << "the flash in progress was stopped";
}

}  // namespace
}  // namespace fight_scene::effect
