/*
 * Checks the providers of the scene switch against the transition's static flags and events, and
 * DPInteractionTag against objects that appear and touch while it waits. Both tests show a small
 * screen and read the values stored by its nodes.
 */
#include "display/physics/colliders.h"
#include "display/physics/physics.h"
#include "display/physics/physics_body.h"
#include "fight_scene/component/trigger_attach_2d.h"
#include "project/common.h"
#include "project/fight/sprite/interaction_tag.h"
#include "support/binding/screen_test.h"
#include "toolkit/form/scene_loading_for_circular_form.h"

namespace project {
namespace {

using Transition = toolkit::SceneLoadingForCircularForm;
using SceneProviders = ScreenTest;

TEST_F(SceneProviders, TheLoadingPageShowsBetweenTheWipeAndTheAssetsAndTheEffectEndsLast) {
  // Set before the screen is shown, so that the start provider is already true when first read.
  Transition::IsLoading = true;
  Transition::IsEffectOuter = true;
  Show(R"("Start": {"components": {"DPSceneSwitchEffectStart": {}}},
      "Done": {"components": {"DPSceneSwitchEffectCompleted": {}}},
      "Page": {"components": {"DPSceneSwitchLoadingUIStart": {}}})");
  // The order is effect start, loading page, effect completed; the arrays below follow it.
  const auto flags = [&] {
    return std::array{Stored<Boolean>("Start"), Stored<Boolean>("Page"), Stored<Boolean>("Done")};
  };
  EXPECT_EQ(flags(), (std::array{true, false, false}));
  Transition::LoadingUIStart.Raise();
  EXPECT_EQ(flags(), (std::array{true, true, false}));
  Transition::LoadSceneAssetLoadCompleted.Raise();
  EXPECT_EQ(flags(), (std::array{true, false, false}));
  Transition::LoadSceneCompleted.Raise();
  EXPECT_EQ(flags(), (std::array{false, false, true}));
  Transition::LoadSceneStart.Raise();
  EXPECT_EQ(flags(), (std::array{true, false, false}));
  // These flags are static and would otherwise reach into the next test.
  Transition::IsLoading = Transition::IsEffectOuter = false;
}

TEST_F(SceneProviders, ATaggedObjectIsWaitedForAndOnlyOneWithACollider) {
  // Bare has the right tag but no collider, and it is inactive until the provider has waited for
  // two steps.
  Show(R"("Touch": {"components": {"DPInteractionTag": {"gameObjectTag": "Crate", "interactionTagId": 3}}},
      "Bare": {"tag": "Crate", "active": false})");
  EXPECT_FALSE(Stored<Boolean>("Touch"));
  Step(2);
  Node("Bare")->SetActive(true);
  Ptr<SceneObject> crate = SceneObject::Create("crate");
  crate->SetTag("Crate");
  crate->AddComponent<BoxCollider>();
  crate->SetParent(screen);
  Step(2);
  EXPECT_TRUE(crate->FindComponent<fight_scene::component::TriggerAttach2D>());
  EXPECT_FALSE(Node("Bare")->FindComponent<fight_scene::component::TriggerAttach2D>());
  EXPECT_FALSE(Stored<Boolean>("Touch"));

  // A body of another tag lies on it, then one of the tag asked for.
  crate->FindComponent<BoxCollider>()->SetTrigger(true);
  // Lays a body with the given interaction tag on the crate, then runs physics and frames in turn,
  // three times, so that the contact can be noticed and passed on.
  const auto lay = [&](int64_t tag) {
    const Ptr<SceneObject> body = SceneObject::Create(Format("Body{0}", tag));
    body->GetTransform()->SetPosition(crate->GetTransform()->Position());
    body->AddComponent<BoxCollider>();
    body->AddComponent<PhysicsBody>()->SetType(BodyType::Kinematic);
    body->AddComponent<InteractionTag>([&](InteractionTag& made) { made.interactionTagId = tag; });
    for (int frame = 0; frame < 3; ++frame) {
      Physics::Step(0.02f);
      Step();
    }
  };
  // Tag 4 isn't the 3 asked for, so the touch leaves the value false.
  lay(4);
  EXPECT_FALSE(Stored<Boolean>("Touch"));
  lay(3);
  EXPECT_TRUE(Stored<Boolean>("Touch"));
}

}  // namespace
}  // namespace project
