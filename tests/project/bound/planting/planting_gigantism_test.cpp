/*
 * Checks that a field's PLANTING_GIGANTISM property reaches a Bool parameter on its crop's
 * animator. PlantingGigantismController finds the entity through the uid in its data provider and,
 * once handed the display, passes the value to the PlantingGigantismAnimatorController there. That
 * holder sets the parameter at once on a running animator and keeps the value waiting while the
 * animator is off. The tests cover the wait, a change of field and a newer value overtaking a
 * waiting one.
 */
#include "project/bound/planting/planting_gigantism.h"
#include "display/animation/animator.h"
#include "display/animation/animator_controller.h"
#include "engine/assets/assets.h"
#include "project/common.h"
#include "support/binding/binding_test.h"
#include "support/engine/temp_content.h"
#include "support/rules/feature_test.h"

namespace project {
namespace {

using logic::DynamicPropertyCode;

// Supplies the feature and a small animator controller asset, which the tests load by the name
// "crop".
class GiantCrop : public logic::FeatureTest {
 protected:
  void SetUp() override {
    StartFeature("PLANTING_GIGANTISM", "");
    // The holder's parameterName has to match the "giant" parameter declared here. The single
    // looping state only gives the animator something to run.
    content.Write("crop.controller", R"({"parameters": {"giant": "Bool"}, "layers": {"Base": {"states": {
        "Crop": {"clip": {"length": 1, "loop": true}}}}}})");
  }

  // Held as a member so that the written asset lasts for the whole test.
  engine::TempContent content;
};

TEST_F(GiantCrop, TheCropTurnsGiantOnceThePropertyComesAndItsAnimatorRuns) {
  const Ref<Entity> field = AddEntity("Subject");
  const Ptr<SceneObject> display = SceneObject::Create("Display");
  const Ptr<SceneObject> crop = SceneObject::Create("Crop", display);
  const Ptr<Animator> animator = crop->AddComponent<Animator>();
  animator->SetController(Assets::Require<AnimatorController>("crop"));
  // An animator on an inactive object does not run, which is what makes the first value wait.
  crop->SetActive(false);
  display->AddComponent<PlantingGigantismAnimatorController>([&](PlantingGigantismAnimatorController& holder) {
    holder.animator = animator;
    holder.parameterName = "giant";
  });
  const Ptr<PlantingGigantismController> controller =
      SceneObject::Create("Field")->AddComponent<PlantingGigantismController>(
          [&](PlantingGigantismController& made) { made.dataProvider = binding::Given(Int64::New(field->Uid())); });
  controller->Handle(nullptr, display);  // as the field's loader does once the display is in place
  Step();

  // Settling would wait for the holder, which tries again every frame while the animator is off.
  OnWorker([&] { field->DynamicPropertyMap()->SetItem(DynamicPropertyCode::PLANTING_GIGANTISM, true); });
  // Several frames pass so that the property arrives and the holder retries more than once; the
  // parameter must still be untouched.
  Step(3);
  EXPECT_FALSE(animator->GetBool("giant")) << "the animator is not running yet";
  crop->SetActive(true);
  Step();
  EXPECT_TRUE(animator->GetBool("giant")) << "the value that waited, the latest one";

  // The first write added the property to the map, while this one changes the value already in it.
  // Both ways must reach the animator.
  OnWorker([&] { field->GetDynamicProperty<Boolean>(DynamicPropertyCode::PLANTING_GIGANTISM)->SetValue(false); });
  Settle();
  EXPECT_FALSE(animator->GetBool("giant")) << "followed while the animator runs";

  // A field whose entity is not there, or a display that has gone, leaves nothing to set.
  const Ptr<PlantingGigantismController> stray =
      SceneObject::Create("Stray")->AddComponent<PlantingGigantismController>([&](PlantingGigantismController& made) {
        // No entity has this uid, so the controller has no property to read when it is handed the
        // display.
        made.dataProvider = binding::Given(Int64::New(field->Uid() + 99));
      });
  stray->Handle(nullptr, display);
  controller->Handle(nullptr, nullptr);
  Step();
  EXPECT_FALSE(animator->GetBool("giant"));
}

// Given another field, the controller follows that field's property, and the former field's no longer moves the crop.
TEST_F(GiantCrop, AnotherFieldIsFollowedInPlaceOfTheFormer) {
  const Ref<Entity> giant = AddEntity("Subject"), plain = AddEntity("Subject");
  OnWorker([&] {
    giant->DynamicPropertyMap()->SetItem(DynamicPropertyCode::PLANTING_GIGANTISM, true);
    plain->DynamicPropertyMap()->SetItem(DynamicPropertyCode::PLANTING_GIGANTISM, false);
  });
  // Both properties are in place before the controller exists, so its first value must come from
  // reading the property and not from hearing it change.
  Settle();
  const Ptr<SceneObject> display = SceneObject::Create("Display");
  const Ptr<Animator> animator = SceneObject::Create("Crop", display)->AddComponent<Animator>();
  animator->SetController(Assets::Require<AnimatorController>("crop"));
  display->AddComponent<PlantingGigantismAnimatorController>([&](PlantingGigantismAnimatorController& holder) {
    holder.animator = animator;
    holder.parameterName = "giant";
  });
  const Ptr<binding::GivenProvider> field = binding::Given(Int64::New(giant->Uid()));
  const Ptr<PlantingGigantismController> controller =
      SceneObject::Create("Field")->AddComponent<PlantingGigantismController>(
          [&](PlantingGigantismController& made) { made.dataProvider = field; });
  Step();
  // No frame passes between this call and the check: with a running animator the current value is
  // set during the call itself.
  controller->Handle(nullptr, display);
  EXPECT_TRUE(animator->GetBool("giant"));

  field->Give(Int64::New(plain->Uid()));
  Settle();
  EXPECT_FALSE(animator->GetBool("giant")) << "the new field's";
  // Raising the new field's value first makes the next check telling. If the former field were
  // still followed, its change to false would turn the crop back.
  OnWorker([&] { plain->GetDynamicProperty<Boolean>(DynamicPropertyCode::PLANTING_GIGANTISM)->SetValue(true); });
  Settle();
  EXPECT_TRUE(animator->GetBool("giant"));
  OnWorker([&] { giant->GetDynamicProperty<Boolean>(DynamicPropertyCode::PLANTING_GIGANTISM)->SetValue(false); });
  Settle();
  EXPECT_TRUE(animator->GetBool("giant")) << "the former field is let go";
}

// A value set on the running animator overtakes one that was waiting for it to run: the call deferred for the old
// value finds nothing left to set.
TEST_F(GiantCrop, AValueSetOnTheRunningAnimatorOvertakesTheOneThatWaited) {
  const Ptr<SceneObject> crop = SceneObject::Create("Crop");
  const Ptr<Animator> animator = crop->AddComponent<Animator>();
  animator->SetController(Assets::Require<AnimatorController>("crop"));
  crop->SetActive(false);
  const Ptr<PlantingGigantismAnimatorController> holder =
      SceneObject::Create("Display")->AddComponent<PlantingGigantismAnimatorController>(
          [&](PlantingGigantismAnimatorController& made) {
            made.animator = animator;
            made.parameterName = "giant";
          });
  // The crop is inactive, so this value cannot be set yet and waits for a later frame.
  holder->SetState(true);
  crop->SetActive(true);
  ASSERT_TRUE(animator->IsRunning());
  // No step lies between the activation and this call, so the retry for the waiting true is still
  // to come when false is set directly.
  holder->SetState(false);
  EXPECT_FALSE(animator->GetBool("giant"));
  // Gives the deferred call its frames; if it still carried the old value, the parameter would
  // turn true here.
  Step(2);
  EXPECT_FALSE(animator->GetBool("giant"));
}

}  // namespace
}  // namespace project
