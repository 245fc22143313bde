/*
 * Draws a guide step over a button and reads two pixels back, one in the hole over the target and
 * one on the background under the mask. The scene is built by hand: a canvas with the button, and
 * a second canvas with the mask, a region and the hole in it, which are handed to the guide
 * manager. The resolution and the deferred calls must be set up before the step is shown, because
 * its layout depends on them.
 */
#include "display/ui/graphics/image.h"
#include "forms/form/form_manager.h"
#include "orvanta/data_structure/reference.h"
#include "project/base/global_variable.h"
#include "project/bound/guide/guide_manager.h"
#include "project/common.h"
#include "support/display/drawing_test.h"
#include "support/display/ui_test.h"
#include "support/orvanta/deferred_calls.h"

namespace project {
namespace {

/// A blue button left of the middle of a screen of 200 by 100, and the guide on a canvas of its own.
class GuideDrawing : public DrawingTest {
 protected:
  // The resolutions are static and would otherwise carry over into the tests that run after this
  // one.
  void TearDown() override {
    FormManager::Resolution = FormManager::ScreenResolution = {};
    DrawingTest::TearDown();
  }
};

TEST_F(GuideDrawing, TheMaskDarkensAllButTheHoleOverTheTarget) {
  FormManager::Resolution = FormManager::ScreenResolution = {200, 100};
  orvanta::ServeDeferredCalls();  // the step is laid out by a routine of the game's own
  constexpr int64_t kVariable = static_cast<int64_t>(0x8000000000000456);
  GlobalVariable::Declare(kVariable, Boolean::New(false));
  AddPixelCamera(Rgba::White());
  const Ptr<Canvas> ui = AddCanvas("UI");
  const Ptr<Image> button = AddImage(ui, "Button", {-50, 0}, {40, 30});
  button->SetColor({0, 0, 1, 1});
  const Ptr<Canvas> layer = AddCanvas("GuideCanvas");
  const Ptr<RectTransform> root = AddRect(layer, "Guide", {}, {200, 100});
  const Ptr<Image> cover = AddImage(root, "Mask", {}, {200, 100});
  cover->SetColor({0, 0, 0, 0.75f});
  const Ptr<RectTransform> region = AddRect(root, "Region", {}, {10, 10});
  const Ptr<Image> hole = AddImage(region, "Hole", {}, {10, 10});
  // Anchored to the corners of its parent with no size of its own, the hole takes the size of the
  // region whenever that changes.
  hole->GetRectTransform()->SetAnchors({0, 0}, {1, 1});
  hole->GetRectTransform()->SetSizeDelta({0, 0});
  root->Owner()->AddComponent<GuideManager>([&](GuideManager& each) {
    each.mask = cover;
    each.hole = hole;
  });
  DrawFrame();
  GuideManager::Show(button->GetRectTransform(), GuideManager::kFirstReference, kVariable,
                     GuideManager::TouchType::Click, true);
  // A step is laid out over several frames and is not visible in the first ones.
  for (int i = 0; i < 4; ++i) DrawFrame();
  const Bitmap shown = DrawFrame();
  SaveScreenshot("guide_step");
  // Pixels count from a corner and positions from the middle, so the button at -50 on a screen 200
  // wide has its centre at pixel 50.
  EXPECT_THAT(shown.Pixel(50, 50), IsAbout({255, 255, 255, 255}, 4)) << "the hole over the button";
  // Black at 0.75 over white leaves a quarter of 255, which is about 64.
  EXPECT_THAT(shown.Pixel(150, 50), IsAbout({64, 64, 64, 255}, 8)) << "the background under the mask";
}

}  // namespace
}  // namespace project
