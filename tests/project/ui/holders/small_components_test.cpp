/*
 * Checks three small pieces that share no state: the register of markers by sailing line, the
 * component that scales a target to its sprite, and the helper that opens the fishing result form.
 * The first two are tried on objects built directly in code. The fishing test needs forms started
 * and a form template written first, then steps until the opened form holds its providers.
 */
#include "binding/provider/general/reference.h"
#include "binding/provider/storage/storage.h"
#include "display/render/bitmap.h"
#include "display/render/components/sprite_renderer.h"
#include "display/render/texture.h"
#include "display/ui/rect_transform.h"
#include "forms/form/form.h"
#include "forms/form/form_manager.h"
#include "project/common.h"
#include "project/ui/holders/fishing_pick_helper.h"
#include "project/ui/holders/scene_holders.h"
#include "support/binding/screen_test.h"
#include "support/forms/form_fixture.h"

namespace project {
namespace {

using SmallComponents = ScreenTest;

TEST_F(SmallComponents, AnIslandMarkerWithoutALineAndAMissingMarkerRegisterNothing) {
  // A marker shown before its sea map's line is set registers with no line; a marker gone leaves no empty entry.
  const Ptr<Component> line = SceneObject::Create("Line")->AddComponent<RectTransform>();
  const Ptr<SailingLineAcceptor> marker = SceneObject::Create("Marker")->AddComponent<SailingLineAcceptor>();
  // A null marker creates no entry for the line, so the lookup itself comes back empty instead of
  // giving an empty collection.
  SailingLineAcceptor::Register(line, nullptr);
  EXPECT_FALSE(SailingLineAcceptor::AcceptorsOf(line));
  // A missing line is ignored too. Only the last call counts, which is why the size below is 1.
  SailingLineAcceptor::Register(nullptr, marker);
  SailingLineAcceptor::Register(line, marker);
  ASSERT_TRUE(SailingLineAcceptor::AcceptorsOf(line));
  EXPECT_EQ(SailingLineAcceptor::AcceptorsOf(line)->size(), 1u);
}

// The target is scaled so that the sprite's picture, whatever its pixels, is 100 by 100; without a picture it stays.
TEST_F(SmallComponents, AResourceSpriteIsScaledToAHundredByAHundred) {
  // The sprite is set before SpriteResourceScale is added, and the target is handed over in the
  // set-up callback, because the scale is read as soon as AddComponent returns, without a step
  // between.
  const auto scaled = [](Ref<Sprite> sprite) {
    const Ptr<SceneObject> object = SceneObject::Create("Icon");
    object->AddComponent<SpriteRenderer>()->sprite = sprite;
    const Ptr<Transform> target = SceneObject::Create("Target")->GetTransform();
    object->AddComponent<SpriteResourceScale>([&](SpriteResourceScale& made) { made.transform = target; });
    return target->LocalScale();
  };
  // 100 / 20 = 5 across and 100 / 50 = 2 up, while z becomes 0.
  EXPECT_EQ(scaled(Make<Sprite>(Make<Texture>(Bitmap::Filled(20, 50, Rgba32{255, 0, 0, 255})))), (Vec3{5, 2, 0}));
  EXPECT_EQ(scaled(nullptr), (Vec3{1, 1, 1}));
}

class FishingResult : public forms::FormTest {};

TEST_F(FishingResult, TheResultFormFollowsTheCatchsProviders) {
  StartForms();
  content.Write("ui/fish.template", R"({"components": {"Form": {}, "FishingFormHelper": {"fishTid": "Tid",
      "Weight": "Weight"}}, "children": {"Tid": {"components": {"DPReference": {}}},
      "Weight": {"components": {"DPReference": {}}}}})");
  const Ptr<SceneObject> rod = SceneObject::Create("Rod");
  const Ptr<binding::DataProvider> fish = SceneObject::Create("Fish", rod)->AddComponent<binding::DPStorageForInt64>();
  const Ptr<binding::DataProvider> weight =
      SceneObject::Create("Weight", rod)->AddComponent<binding::DPStorageForInt64>();
  const Ptr<FishingPickHelper> helper = rod->AddComponent<FishingPickHelper>([&](FishingPickHelper& made) {
    made.formName = "fish";
    made.FishTid = fish;
    made.FishWeight = weight;
  });
  helper->OpenFishingResultForm();
  Ptr<FishingFormHelper> shown;
  // The form appears some steps after the call, so both lookups may still find nothing. ASSERT
  // stops the test here, since shown is dereferenced below.
  ASSERT_TRUE(StepUntil([&] {
    const Ptr<Form> form = FormManager::GetForm("fish");
    shown = form ? form->Owner()->FindComponent<FishingFormHelper>() : nullptr;
    return shown && shown->fishTid->dataProvider.Get();
  }));
  // Identity is compared, not value: the form's references must point at the rod's own storages.
  EXPECT_TRUE(Same(shown->fishTid->dataProvider.Get(), fish));
  EXPECT_TRUE(Same(shown->Weight->dataProvider.Get(), weight));
}

}  // namespace
}  // namespace project
