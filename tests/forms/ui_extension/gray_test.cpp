/*
 * Checks which material an image ends up with after GrayForImage::SetGray, by identity and, in one
 * test, by drawn pixels as well. The grey material comes from a GrayForImage component on the
 * canvas's object, so greying changes nothing until a test adds one. Greying swaps the image's
 * material and remembers the former one, which ungreying puts back.
 */
#include "forms/common.h"
#include "forms/ui_extension/gray_for_image.h"
#include "support/display/drawing_test.h"
#include "support/display/ui_test.h"

namespace forms {
namespace {

using GrayTest = DrawingTest;

TEST_F(GrayTest, TakesTheHuesAwayAndGivesTheOwnMaterialBack) {
  const Ptr<Canvas> canvas = AddCanvas();
  const Ptr<Image> left = AddImage(canvas, "Left", {-50, 0}, {80, 80});
  const Ptr<Image> right = AddImage(canvas, "Right", {50, 0}, {80, 80});
  // A copy, so that Same can tell it from the default material.
  const Ref<Material> own = Material::Default()->Copy();
  for (Ptr<Image> image : {left, right}) {
    image->SetSprite(SolidSprite({240, 120, 20, 255}, 8, 8));
    image->SetMaterial(own);
  }
  GrayForImage::SetGray(left, true);
  EXPECT_TRUE(Same(left->GetMaterial(), own)) << "there is no grey material yet";

  canvas->Owner()->AddComponent<GrayForImage>()->grayMaterial = Make<Material>(Shader::Named("grey"));
  // Left is greyed twice: the second call must not remember the grey as Left's own material, or
  // the restore below would return grey.
  for (Ptr<Image> image : {left, left, right}) GrayForImage::SetGray(image, true);
  GrayForImage::SetGray(left, false);
  EXPECT_TRUE(Same(left->GetMaterial(), own));

  const Bitmap screen = DrawFrame();
  SaveScreenshot("gray");
  // The images stand 50 either side of the centre, so x 150 samples Right, still grey, and x 50
  // samples Left.
  const Rgba32 gray = screen.Pixel(150, 50);
  EXPECT_THAT(screen.Pixel(50, 50), IsAbout({240, 120, 20, 255}));
  // Equal channels mean no hue, whatever the shade; the next check rules out a merely dark pixel.
  EXPECT_THAT(gray, IsAbout({gray.g, gray.g, gray.g, 255}));
  EXPECT_GT(gray.g, 100);
}

TEST_F(GrayTest, AnImageGivenBackItsHuesCanBeGreyedAgain) {
  const Ptr<Canvas> canvas = AddCanvas();
  const Ptr<Image> image = AddImage(canvas, "Button", {0, 0}, {80, 80});
  const Ref<Material> own = Material::Default()->Copy();
  image->SetMaterial(own);
  const Ref<Material> grey = Make<Material>(Shader::Named("grey"));
  canvas->Owner()->AddComponent<GrayForImage>()->grayMaterial = grey;

  // The second round passes only if the first restore also forgot the remembered material, since a
  // held entry blocks greying.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    GrayForImage::SetGray(image, true);
    EXPECT_TRUE(Same(image->GetMaterial(), grey));
    GrayForImage::SetGray(image, false);
    EXPECT_TRUE(Same(image->GetMaterial(), own));
  }
}

TEST_F(GrayTest, ARememberedMaterialBlocksGreyingAndAStrayGreyIsClearedOnRestore) {
  const Ptr<Canvas> canvas = AddCanvas();
  const Ptr<Image> image = AddImage(canvas, "Button", {0, 0}, {80, 80});
  const Ptr<Image> stray = AddImage(canvas, "Stray", {50, 0}, {80, 80});
  const Ref<Material> own = Material::Default()->Copy();
  const Ref<Material> other = Material::Default()->Copy();
  const Ref<Material> grey = Make<Material>(Shader::Named("grey"));
  canvas->Owner()->AddComponent<GrayForImage>()->grayMaterial = grey;

  image->SetMaterial(own);
  GrayForImage::SetGray(image, true);
  image->SetMaterial(other);
  GrayForImage::SetGray(image, true);
  EXPECT_TRUE(Same(image->GetMaterial(), other)) << "the entry from the first greying is still held";
  GrayForImage::SetGray(image, false);
  EXPECT_TRUE(Same(image->GetMaterial(), other)) << "only a grey graphic is restored";

  // Set directly, not through SetGray, so nothing is remembered for it and the restore falls back
  // to the default material.
  stray->SetMaterial(grey);
  GrayForImage::SetGray(stray, false);
  EXPECT_TRUE(Same(stray->GetMaterial(), Material::Default()));
}

}  // namespace
}  // namespace forms
