/*
 * Draws a real frame halfway through a black mask's fade and another after it, and compares pixels
 * of a panel and of the bare background.
 */
#include "display/ui/graphics/image.h"
#include "project/common.h"
#include "project/effect/black_mask.h"
#include "support/display/drawing_test.h"
#include "support/display/ui_test.h"

namespace project {
namespace {

// The mask refuses to start without a trigger, so this one exists to be passed in.
class Sequence : public Component, public IBlackMaskTrigger {
  REFLECTED(Sequence);

 public:
  void OnBlackMaskOver() override {}
};
DESCRIBE(Sequence, "Tests.Effect.Drawing");

/// A green panel under a full-screen mask, on a screen of 200 by 100.
class BlackMaskDrawing : public DrawingTest {};

TEST_F(BlackMaskDrawing, TheScreenDarkensOverTheFadeAndHidesEverythingWhenBlack) {
  AddPixelCamera(Rgba::White());
  const Ptr<Canvas> canvas = AddCanvas();
  AddImage(canvas, "Panel", {}, {120, 60})->SetColor({0, 1, 0, 1});
  // The cover is added after the panel and spans the whole screen, so it is drawn on top.
  const Ptr<Image> cover = AddImage(canvas, "Mask", {}, {200, 100});
  cover->SetColor({0, 0, 0, 0});
  const Ptr<BlackMaskManager> manager =
      canvas->Owner()->AddComponent<BlackMaskManager>([&](BlackMaskManager& each) { each.targetGraphic = cover; });
  const Ptr<Sequence> trigger = SceneObject::Create("Trigger")->AddComponent<Sequence>();
  manager->StartBlackMask(trigger.Get(), {}, true, false);
  StepSeconds(0.5);
  const Bitmap half = DrawFrame();
  SaveScreenshot("black_mask_half");
  // Black at alpha 0.5 halves what lies below: green 255 becomes about 128, and white becomes mid
  // grey.
  EXPECT_THAT(half.Pixel(100, 50), IsAbout({0, 128, 0, 255}, 12)) << "the panel, half hidden";
  EXPECT_THAT(half.Pixel(5, 5), IsAbout({128, 128, 128, 255}, 12)) << "the background, half hidden";
  // Now 1.1 seconds in, past the fade; forever mode keeps the screen black for the picture.
  StepSeconds(0.6);
  const Bitmap black = DrawFrame();
  SaveScreenshot("black_mask_black");
  EXPECT_THAT(black.Pixel(100, 50), IsAbout({0, 0, 0, 255}));
  EXPECT_THAT(black.Pixel(5, 5), IsAbout({0, 0, 0, 255}));
  manager->EndBlackMask();
}

}  // namespace
}  // namespace project
