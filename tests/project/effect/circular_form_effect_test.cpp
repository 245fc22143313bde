#include "display/render/components/camera.h"
#include "display/ui/graphics/image.h"
#include "orvanta/thread/thread_manager.h"
#include "project/common.h"
#include "project/effect/form_effect_for_open.h"
#include "support/binding/screen_test.h"
#include "toolkit/form/scene_loading_for_circular_form.h"

namespace project {
namespace {

/// The island scene with a camera of 100 pixels to a unit around the origin, the circular wipe's form and a storage.
class CircularWipe : public ScreenTest {
 protected:
  void SetUp() override {
    loadedScene = "isle.scene";
    ScreenTest::SetUp();
    content.Write("wipe.material", R"({"shader": "circle_wipe"})");
    content.Write("Curtain.template", R"({"components": {"RectTransform": {},
        "SceneLoadingForCircularForm": {"m_Image": "Mask", "m_CloseOnSceneChange": false}},
        "children": {"Mask": {"components": {"Image": {"material": "wipe"}}}}})");
    const Ptr<SceneObject> eye = SceneObject::Create("Camera");
    eye->SetTag("MainCamera");
    eye->AddComponent<Camera>([](Camera& camera) { camera.orthographicSize = 3.6f; });
    mask = FormManager::Open("Curtain")->FindInChildren<Image>();
    Show(R"("Over": {"components": {"DPStorageForBool": {}}})");
  }
  float Radius() const { return mask->GetMaterial()->GetFloat("_Radius"); }

  Weak<Image> mask;
};

// The player is the first object of the effect's scene that is tagged so and active by its own switch, though its
// parent be inactive: the wipe closes onto it, the budget falls back, the flag pulses and the wipe opens again. With
// none, nothing happens.
TEST_F(CircularWipe, ClosesOnThePlayerOfItsSceneAndOpensAgain) {
  const Ptr<ThreadManager> threads = ThreadManager::Instance();
  for (const bool heroActive : {true, false}) {
    SCOPED_TRACE(heroActive);
    const Ptr<SceneObject> shelf = SceneObject::Create("Shelf");
    shelf->SetActive(false);
    const Ptr<SceneObject> hero = SceneObject::Create("Hero", shelf);
    hero->SetTag("Player");
    hero->SetActive(heroActive);
    hero->GetTransform()->SetPosition({3.2f, 0, 0});
    threads->SetMainThreadExecuteMinTime(48000);
    threads->SetMainThreadExecuteMaxTime(80000);
    // Where it is to pulse the flag is already up, so that only the pulse is heard.
    Store("Over", heroActive);
    Step();
    int rises = 0;
    const Subscription pulses =
        Cast<Boolean>(Part<DataProvider>("Over").Value())->OnValueChanged.Subscribe([&](Ptr<Object>, bool, bool now) {
          rises += now;
        });

    const Ptr<SceneObject> effect = SceneObject::Create("Effect");
    effect->SetActive(false);
    effect->AddComponent<CircularFormEffect>()->overFlag1 = &Part<DPStorageForBool>("Over");
    effect->SetActive(true);
    if (heroActive) {
      ASSERT_TRUE(mask->Enabled());
      EXPECT_EQ(Radius(), 1);
      EXPECT_NEAR(mask->GetMaterial()->GetVector("_Center").x, 0.75, 1e-3);
      StepSeconds(1.1);
      EXPECT_EQ(threads->MainThreadExecuteMinTime(), 3000);
      EXPECT_EQ(threads->MainThreadExecuteMaxTime(), 16000);
      EXPECT_EQ(Stored<Boolean>("Over"), true);
      EXPECT_EQ(rises, 1);
      EXPECT_TRUE(mask->Enabled() && Radius() > 0) << "opening again";
      StepSeconds(1.1);
    } else {
      StepSeconds(2.2);
      EXPECT_EQ(threads->MainThreadExecuteMinTime(), 48000);
      EXPECT_EQ(Stored<Boolean>("Over"), false);
      EXPECT_EQ(rises, 0);
    }
    EXPECT_FALSE(mask->Enabled());
    DestroyNow(effect);
    DestroyNow(shelf);
  }
}

}  // namespace
}  // namespace project
