/*
 * Loads an image with an ImageCustom, lets it step, then checks the shadow and material it ends up
 * with.
 */
#include "display/ui/graphics/shadow.h"
#include "support/toolkit/component_test.h"

namespace toolkit {
namespace {

using CustomImages = ComponentTest;

TEST_F(CustomImages, ACustomImageGetsItsOwnEffectsAndMaterial) {
  // The shadow that it finds is its own to set up.
  const auto image = Add<Image>(R"("RectTransform": {"sizeDelta": [30, 20]}, "Image": {}, "Outline": {},
      "Shadow": {"useGraphicAlpha": false}, "ImageCustom": {"shadowDistance": [2, -2], "shadowColor": [0, 0, 1, 0.5]})");
  Step();
  const std::vector<Ptr<Shadow>> effects = image->FindComponents<Shadow>();
  // The search finds two because an Outline counts as a Shadow too; the plain one comes second, as
  // authored.
  ASSERT_EQ(effects.size(), 2u);
  EXPECT_EQ(effects[1]->Distance(), (Vec2{2, -2}));
  EXPECT_EQ(effects[1]->Color(), (Rgba{0, 0, 1, 0.5f}));
  EXPECT_TRUE(effects[1]->UseGraphicAlpha()) << "the shadow fades with the image";
  EXPECT_EQ(image->GetMaterial()->GetVector("_SizeDelta"), (Vec4{30, 20, 0, 0}));
  // Sizes differ by image, so the shared default material must stay without one.
  EXPECT_FALSE(Material::Default()->Has("_SizeDelta"));
}

}  // namespace
}  // namespace toolkit
