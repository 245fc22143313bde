#include "engine/ui/canvas_group.h"
#include "engine/ui/graphics/raw_image.h"
#include "project/ui/raw_image_scroller.h"
#include "project/ui/string_extension.h"
#include "support/tarnwick/screen_test.h"

namespace project {
namespace {

TEST(StringExtension, ABaseLetterAndItsMarkAreOneElement) {
  std::vector<std::string> elements;
  const auto children = StringExtension::ChildString("e\u0301a😀");
  for (const auto element : children) elements.emplace_back(element);
  EXPECT_THAT(elements, testing::ElementsAre("e\u0301", "a", "😀"));
  elements.clear();
  for (const auto element : children) elements.emplace_back(element);
  EXPECT_EQ(elements.size(), 3u) << "a second walk starts afresh";
}

class SmallComponents : public ScreenTest {};

TEST_F(SmallComponents, DisablingResetsAlphaAndTheScrolledPicture) {
  Show(R"("Fade": {"components": {"CanvasGroup": {"alpha": 0.3}, "CanvasGroupResetOnDisable": {"defaultAlpha": 0.8}}},
    "Sky": {"components": {"RectTransform": {"sizeDelta": [200, 100]}, "RawImage": {},
      "RawImageScroller": {"rawImage": ".", "originalUV": [0, 0, 1, 1], "scrollSpeed": 100}}},
    "Cover": {"components": {"RectTransform": {}, "RectTransformAsLastSibling": {}}}, "Later": {})");
  Node("Fade")->SetActive(false);
  EXPECT_FLOAT_EQ(Part<CanvasGroup>("Fade").Alpha(), 0.8f);

  EXPECT_EQ(Node("Cover")->SiblingIndex(), 3);

  auto& scroller = Part<RawImageScroller>("Sky");
  const auto& sky = Part<RawImage>("Sky");
  scroller.Scroll();
  StepSeconds(1);
  EXPECT_GT(sky.UvRect().x, 0.4f);
  scroller.SetEnabled(false);
  scroller.SetEnabled(true);
  EXPECT_EQ(sky.UvRect(), (Rect{0, 0, 1, 1}));
  StepSeconds(0.5);
  EXPECT_EQ(sky.UvRect().x, 0) << "it waits to be told";
}

}  // namespace
}  // namespace project
