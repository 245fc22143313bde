/*
 * Checks the effect that places a template when its fight is attacked, turned or mirrored
 * according to where the attacker stands. Hurt builds the attacked fight with its ability already
 * firing, a second fight then attacks it, and Settle lets the template load before Dust looks for
 * the result among the scene's root objects.
 */
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "fight_scene/ability/ability.h"
#include "fight_scene/fight.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/time/time.h"
#include "project/common.h"
#include "support/engine/temp_content.h"
#include "support/orvanta/runtime_fixture.h"

namespace project {
namespace {

class RepulsedTemplateTest : public orvanta::RuntimeTest {
 protected:
  void SetUp() override {
    // The template is written before the asset manager starts. Its name is also the name by which
    // Dust finds the placed object.
    content.Write("dust.template", R"({"name": "dust", "components": {}})");
    Start<orvanta::AssetManager>();
  }

  /// A fight at `at` whose one firing ability holds the effect, configured by `configure`.
  Ref<fight_scene::Fight> Hurt(Vec2 at, const std::function<void(Reflected&)>& configure) {
    auto object = SceneObject::Create("hurt");
    object->GetTransform()->SetPosition({at.x, at.y, 0});
    auto fight = Make<fight_scene::Fight>();
    fight->Initialize(object, nullptr, nullptr);
    auto ability = Make<fight_scene::container::Ability>();
    ability->id = 1;
    auto effect = Cast<fight_scene::effect::FightEffect>(
        TypeRegistry::Create("Project.Fight.Effect.FightEffectLoadTemplateAttackedForRepulsed"));
    effect->id = 2;
    *static_cast<std::string*>(effect->GetTypeInfo().FindField("asset")->In(*effect)) = "dust";
    // The fields are set before the effect joins the ability and is initialized, so a test's
    // settings are in place from the start.
    configure(*effect);
    ability->AddChild(effect);
    auto forever = Cast<fight_scene::effect::FightEffect>(TypeRegistry::Create("Fight.Effect.FightEffectForever"));
    forever->id = 3;
    // Added second, so the effect under test stays at index 0 of the ability's effects. It keeps
    // the ability firing until the attack comes.
    ability->AddChild(forever);
    ability->AddToTarget(fight);
    ability->DoInitialize();
    ability->Fire(orvanta::Time::NowMillisecond());  // attacks reach the effects of a firing ability only
    return fight;
  }

  // Returns the first root object with the template's name, or null while none has been placed,
  // which the tests assert against before using it.
  static Ptr<SceneObject> Dust() {
    for (Ptr<SceneObject> root : Scene::AllRoots())
      if (root->Name() == "dust") return root;
    return nullptr;
  }

  TempContent content;
};

TEST_F(RepulsedTemplateTest, TheDustTurnsAwayFromTheAttacker) {
  auto target = Hurt({0, 0}, [](Reflected&) {});
  auto attacker = Make<fight_scene::Fight>();
  auto above = SceneObject::Create("attacker");
  above->GetTransform()->SetPosition({0, 2, 0});
  attacker->Initialize(above, nullptr, nullptr);
  attacker->AttackBegin(target);
  attacker->AttackEnd(target);
  Settle();
  Ptr<SceneObject> dust = Dust();
  ASSERT_TRUE(dust);
  // The dust points from the attacker to the target: from (0, 2) to (0, 0) is straight down, an
  // angle of -90 degrees.
  EXPECT_NEAR(dust->GetTransform()->LocalAngles().z, -90, 1e-3);
  EXPECT_FALSE(target->AbilityList()[0]->Effects()[0]->FireState()) << "placed, it ends";
}

TEST_F(RepulsedTemplateTest, MirroringPointsTheArtworkAwayAndTheEntityTurnsToItsAttacker) {
  auto target = Hurt({0, 0}, [](Reflected& effect) {
    *static_cast<bool*>(effect.GetTypeInfo().FindField("onlyOverturnX")->In(effect)) = true;
    *static_cast<bool*>(effect.GetTypeInfo().FindField("faceAttacker")->In(effect)) = true;
  });
  auto attacker = Make<fight_scene::Fight>();
  auto right = SceneObject::Create("attacker");
  right->GetTransform()->SetPosition({2, 0, 0});
  attacker->Initialize(right, nullptr, nullptr);
  // The beginning of an attack is enough to place the dust; no AttackEnd follows here.
  attacker->AttackBegin(target);
  Settle();
  ASSERT_TRUE(Dust());
  // The attacker stands at x = 2, so away from it is the negative x side and the scale becomes -1.
  // The entity itself turns the other way, towards the attacker, which gives a move direction of
  // 1.
  EXPECT_FLOAT_EQ(Dust()->GetTransform()->LocalScale().x, -1);
  EXPECT_FLOAT_EQ(target->MoveDirection().x, 1);
}

TEST_F(RepulsedTemplateTest, AnAttackerOnTheSameSpotPushesAlongX) {
  auto target = Hurt({1, 1}, [](Reflected& effect) {
    *static_cast<bool*>(effect.GetTypeInfo().FindField("onlyOverturnX")->In(effect)) = true;
  });
  auto attacker = Make<fight_scene::Fight>();
  auto onTop = SceneObject::Create("attacker");
  // Both stand at (1, 1), so the offset between them is zero and gives no direction. The effect
  // then falls back to positive x, which leaves the artwork unmirrored.
  onTop->GetTransform()->SetPosition({1, 1, 0});
  attacker->Initialize(onTop, nullptr, nullptr);
  attacker->AttackBegin(target);
  Settle();
  ASSERT_TRUE(Dust());
  EXPECT_FLOAT_EQ(Dust()->GetTransform()->LocalScale().x, 1) << "as if the attacker stood to the left";
  EXPECT_EQ(Dust()->GetTransform()->Position(), (Vec3{1, 1, 0}));
}

}  // namespace
}  // namespace project
