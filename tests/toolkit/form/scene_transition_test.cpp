#include "display/render/components/sprite_renderer.h"
#include "support/base/clean_slate.h"
#include "support/base/heard_events.h"
#include "support/display/drawing_test.h"
#include "support/forms/form_fixture.h"
#include "toolkit/form/scene_loading_for_circular_form.h"

namespace toolkit {
namespace {

using testing::ElementsAre;
using Transition = SceneLoadingForCircularForm;

/// A test that ends in the middle of a change leaves the form's flags set.
ON_EACH_TEST(TransitionAtRest) {
  Transition::IsEffectOuter = Transition::IsAssetLoading = Transition::IsLoading = Transition::IsFastSwitch = false;
  Transition::WaitEffectOuterCallback = {};
  Transition::WaitLoadingEndCallback = {};
}

/// The camera shows 100 pixels to a unit, around the origin.
class SceneTransition : public FormTest {
 protected:
  void SetUp() override {
    content.Write("wipe.material", R"({"shader": "circle_wipe"})");
    WriteCurtain("Curtain");
    content.Write("hero.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="80" height="80">
        <circle cx="40" cy="40" r="38" fill="#ffcc00"/></svg>)");
    for (auto [name, x] : {std::pair("home", -3.2), {"farm", 3.2}}) {
      content.Write(Format("{0}.scene", name), R"({"objects": {"Hero": {"tag": "Player", "position": [)" + ToText(x) +
                                                   R"(, 0], "components": {"SpriteRenderer": {"sprite": "hero"}}}}})");
    }
    const Ptr<SceneObject> eye = SceneObject::Create("Camera");
    eye->SetTag("MainCamera");
    eye->AddComponent<Camera>([](Camera& camera) {
      camera.orthographicSize = 3.6f;
      camera.backgroundColor = {0.3f, 0.6f, 0.8f, 1};
    });
    StartForms();
    Step();
    form = Cast<Transition>(FormManager::Open("Curtain"));
    mask = form->FindInChildren<Image>();
    Hear(Transition::LoadSceneStart, [this] { events.push_back("start"); });
    Hear(Transition::LoadingUIStart, [this] { events.push_back("covered"); });
    Hear(Transition::LoadSceneAssetLoadCompleted, [this] { events.push_back("loaded"); });
    Hear(Transition::LoadSceneCompleted, [this] { events.push_back("done"); });
  }

  void WriteCurtain(const std::string& name) {
    content.Write(name + ".template", R"({"components": {"RectTransform": {},
        "SceneLoadingForCircularForm": {"m_Image": "Mask", "m_CloseOnSceneChange": false}},
        "children": {"Mask": {"components": {"Image": {"material": "wipe"}}}}})");
  }
  void Finish() {
    StepUntil([] { return !Transition::IsLoading; });
  }
  void GoHome() {
    AssetManager::Instance()->LoadScene("home.scene");
    Finish();
    events.clear();
  }
  float Radius() const { return mask->GetMaterial()->GetFloat("_Radius"); }
  float CenterX() const { return mask->GetMaterial()->GetVector("_Center").x; }

  Weak<Transition> form;
  Weak<Image> mask;
  std::vector<std::string> events;
};

// A curtain opened over a scene leaves it in sight; only with no scene yet does it cover the screen.
TEST_F(SceneTransition, ACurtainOpenedOverASceneLeavesItInSight) {
  GoHome();
  FormManager::Close("Curtain");
  WriteCurtain("Another curtain");
  const Ptr<Form> another = FormManager::Open("Another curtain");
  ASSERT_TRUE(another);
  EXPECT_FALSE(another->FindInChildren<Image>()->Enabled());
}

TEST_F(SceneTransition, ClosesOnThePlayerWaitsAndOpensOnThePlayer) {
  EXPECT_TRUE(mask->Enabled()) << "there is no scene to show yet";
  GoHome();
  EXPECT_FALSE(mask->Enabled());

  bool ready = false, asked = false;
  Transition::WaitEffectOuterCallback = [&](const std::string& scene) { return scene == "farm.scene" && !ready; };
  Transition::WaitLoadingEndCallback = [&] { return !std::exchange(asked, true); };
  Transition::SceneOffset.Set("home.scene", {-1.6f, 0, 0});
  AssetManager::Instance()->LoadScene("farm.scene");
  EXPECT_TRUE(Transition::IsEffectOuter && Transition::IsAssetLoading);
  EXPECT_EQ(Radius(), 1);
  EXPECT_NEAR(CenterX(), 0.125, 1e-4);
  StepSeconds(0.5);
  EXPECT_NEAR(Radius(), 0.5, 0.025);
  // The form draws with a copy of its material: others that use the same material stay as they were.
  EXPECT_EQ(Assets::Require<Material>("wipe")->GetFloat("_Radius"), 0);

  StepSeconds(2);
  EXPECT_THAT(events, ElementsAre("start", "covered"));
  EXPECT_TRUE(mask->Enabled() && Radius() == 0 && !Transition::IsEffectOuter && !asked);
  EXPECT_EQ(ThreadManager::Instance()->MainThreadExecuteMinTime(), 48000);
  EXPECT_EQ(ThreadManager::Instance()->MainThreadExecuteMaxTime(), 80000);

  ready = true;
  StepUntil([] { return !Transition::IsAssetLoading; });
  EXPECT_NEAR(CenterX(), 0.75, 1e-4);
  Finish();
  EXPECT_THAT(events, ElementsAre("start", "covered", "loaded", "done"));
  EXPECT_TRUE(asked && !mask->Enabled());
  EXPECT_EQ(ThreadManager::Instance()->MainThreadExecuteMinTime(), 3000);
  EXPECT_EQ(ThreadManager::Instance()->MainThreadExecuteMaxTime(), 16000);
}

// The player is the first object of the scene that is tagged so and active by its own flag, though its parent be
// inactive; one that is inactive itself is none, and the screen is covered at once.
TEST_F(SceneTransition, ThePlayerIsActiveByItsOwnFlag) {
  for (const bool heroActive : {true, false}) {
    SCOPED_TRACE(heroActive);
    content.Write("shed.scene", Format(R"({{"objects": {{"Shelf": {{"active": false, "children": {{"Hero": {{
        "tag": "Player", "active": {0}, "position": [-3.2, 0], "components": {{"SpriteRenderer": {{"sprite": "hero"}}}}}}}}}}}}}})",
                                       heroActive ? "true" : "false"));
    AssetManager::Instance()->LoadScene("shed.scene");
    Finish();
    AssetManager::Instance()->LoadScene("farm.scene");
    EXPECT_EQ(Transition::IsEffectOuter, heroActive);
    EXPECT_EQ(Radius(), heroActive ? 1 : 0);
    Finish();
    AssetManager::Instance()->UnloadScene("shed.scene");
    AssetManager::Instance()->UnloadScene("farm.scene");
    StepSeconds(0.1);
  }
}

TEST_F(SceneTransition, OfTwoChangesOnlyTheLastOpensTheCircle) {
  GoHome();
  content.Write("cave.scene", R"({"objects": {}})");
  AssetManager::Instance()->LoadScene("farm.scene");
  EXPECT_FALSE(Transition::IsFastSwitch) << "a change that loads its scene is no fast switch";
  AssetManager::Instance()->LoadScene("cave.scene");
  EXPECT_EQ(Radius(), 0);
  // Covered at once, around half a canvas unit right of and above the middle.
  const float side = std::max(FormManager::Resolution.x, FormManager::Resolution.y);
  EXPECT_FLOAT_EQ(CenterX(), (0.5f + side / 2) / side);
  Finish();
  StepSeconds(2);
  EXPECT_THAT(events, ElementsAre("start", "start", "covered", "loaded", "done"));
  EXPECT_EQ(CenterX(), 0.5f);

  AssetManager::Instance()->SetCurrentScene("farm.scene");
  EXPECT_TRUE(Transition::IsFastSwitch);
  Finish();
  EXPECT_EQ(CenterX(), 0.5f);
}

// Begun once the first change has covered the screen, a second one takes over its wait: the screen opens once, when
// the second is ready, however soon the first is.
TEST_F(SceneTransition, ASecondChangeBegunUnderCoverKeepsTheScreenCoveredUntilItIsReady) {
  GoHome();
  content.Write("cave.scene", R"({"objects": {}})");
  std::set<std::string> held = {"farm.scene", "cave.scene"};
  Transition::WaitEffectOuterCallback = [&](const std::string& scene) { return held.contains(scene); };
  AssetManager::Instance()->LoadScene("farm.scene");
  ASSERT_TRUE(StepUntil([&] { return events.size() == 2; }));
  AssetManager::Instance()->LoadScene("cave.scene");
  held.erase("farm.scene");
  StepSeconds(2);
  EXPECT_THAT(events, ElementsAre("start", "covered", "start", "covered"));
  EXPECT_TRUE(Transition::IsAssetLoading && mask->Enabled());

  held.clear();
  Finish();
  StepSeconds(1);
  EXPECT_THAT(events, ElementsAre("start", "covered", "start", "covered", "loaded", "done"));
  EXPECT_FALSE(mask->Enabled());
}

TEST_F(SceneTransition, AskingAgainForTheSceneThatIsLoadingStartsNoSecondTransition) {
  GoHome();
  AssetManager::Instance()->LoadScene("farm.scene");
  AssetManager::SceneAskedForWhileLoading("farm.scene");
  AssetManager::SceneAskedForWhileLoading("cave.scene");  // nothing loads it
  Finish();
  EXPECT_THAT(events, ElementsAre("start", "covered", "loaded", "done"));
}

TEST_F(SceneTransition, AForbiddenLoadShowsOnlyIfAskedForInTime) {
  GoHome();
  Transition::SetForbidLoadingScene("farm.scene");
  AssetManager::Instance()->LoadScene("farm.scene");
  EXPECT_TRUE(events.empty() && !Transition::IsLoading);
  Transition::SceneLoadStart("farm.scene");
  AssetManager::SceneAskedForWhileLoading("farm.scene");  // already shown
  Finish();
  Transition::SceneLoadStart("farm.scene");
  EXPECT_THAT(events, ElementsAre("start", "covered", "loaded", "done"));
}

TEST_F(SceneTransition, AWipeBegunByACallbackKeepsItsOwnCallback) {
  bool reopened = false;
  Transition::CircularEffect(false, {}, {},
                             [&] { Transition::CircularEffect(true, {}, {}, [&] { reopened = true; }); });
  StepSeconds(2.2);
  EXPECT_TRUE(reopened);

  FormManager::Open("Curtain");
  EXPECT_THAT(TakeErrors(), ElementsAre(testing::EndsWith("]只允许存在一个！")));
}

// A cross-fade that is the first wipe of the form ends uncovered, as an opening circle does.
TEST_F(SceneTransition, AFirstCrossFadeEndsWithTheMaskPutAway) {
  bool ended = false;
  form->EffectBeginMix(SolidSprite({200, 0, 0, 255}, 4, 4), SolidSprite({0, 0, 200, 255}, 4, 4), [&] { ended = true; });
  ASSERT_TRUE(StepUntil([&] { return ended; }));
  EXPECT_FALSE(mask->Enabled());
}

// Black in the middle of a cross-fade covers the screen at once and fades no more, though the wipe still ends.
TEST_F(SceneTransition, BlackInTheMiddleOfACrossFadeStopsTheFade) {
  bool ended = false;
  form->EffectBeginMix(SolidSprite({200, 0, 0, 255}, 4, 4), SolidSprite({0, 0, 200, 255}, 4, 4), [&] { ended = true; });
  StepSeconds(0.3);
  ASSERT_GT(mask->GetMaterial()->GetFloat("_MixRate"), 0);
  form->EffectBlack({});
  ASSERT_TRUE(StepUntil([&] { return ended; }));
  EXPECT_EQ(mask->GetMaterial()->GetFloat("_MixRate"), 0);
}

class DrawnTransition : public SceneTransition {
 protected:
  static Rgba32 PixelAt(int x, int y) { return DrawingTest::DrawFrame().Pixel(x, y); }

 private:
  Window m_Window{{.width = 1280, .height = 720, .headless = true}};
};

TEST_F(DrawnTransition, TheCircleAndTheCrossFadeAreDrawn) {
  GoHome();
  AssetManager::Instance()->LoadScene("farm.scene");
  StepSeconds(0.8);
  EXPECT_THAT(PixelAt(320, 360), IsAbout({255, 204, 0, 255}));
  EXPECT_THAT(PixelAt(960, 360), IsAbout({0, 0, 0, 255}));
  DrawingTest::SaveScreenshot("scene_transition");
  Finish();

  form->EffectBlack({});
  form->EffectBeginMix(SolidSprite({200, 0, 0, 255}, 4, 4), SolidSprite({0, 0, 200, 255}, 4, 4));
  StepSeconds(0.48);
  EXPECT_THAT(PixelAt(320, 360), IsAbout({100, 0, 100, 255}, 6));
}

}  // namespace
}  // namespace toolkit
