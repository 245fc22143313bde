/*
 * Swaps sprites of different sizes into one image that starts as a 50 by 50 box, and checks that
 * each keeps its proportions, fits the box and is not enlarged.
 */
#include "display/render/bitmap.h"
#include "display/render/sprite.h"
#include "display/render/texture.h"
#include "display/ui/graphics/image.h"
#include "display/ui/rect_transform.h"
#include "project/common.h"
#include "support/binding/screen_test.h"

namespace project {
namespace {

using ImageFitter = ScreenTest;

TEST_F(ImageFitter, AnImageFitsItsSpriteIntoItsFirstBoxAndNeverAboveThePixelSize) {
  Show(R"("Icon": {"components": {"RectTransform": {"sizeDelta": [50, 50]}, "Image": {},
      "ContentSizeFitterImage": {}}})");
  auto& image = Part<Image>("Icon");
  const auto sized = [](int width, int height) {
    return Make<Sprite>(Make<Texture>(Bitmap(width, height, PixelFormat::Alpha)));
  };
  // The factor is the least of 50 / width, 50 / height and 1: for 100 by 400 it is 0.125. The
  // first case leaves the rectangle at 50 by 25, so the second reaches 50 by 50 only if the first
  // box is remembered.
  const struct {
    int width, height;
    Vec2 size;
  } cases[] = {
      {200, 100, {50, 25}},  // the width decides
      {50, 50, {50, 50}},    // exactly the box
      {100, 400, {12.5f, 50}},
      {20, 10, {20, 10}},  // a small sprite keeps its own size
  };
  for (const auto& each : cases) {
    image.SetSprite(sized(each.width, each.height));
    Step(2);
    EXPECT_EQ(Part<RectTransform>("Icon").Size(), each.size) << each.width << " by " << each.height;
  }
}

}  // namespace
}  // namespace project
