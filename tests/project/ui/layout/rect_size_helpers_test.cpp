/*
 * Checks the components that derive one rectangle's size from another: a child that sizes its
 * parent, and listeners, scalers and tilers that follow a changing source. Each test shows a small
 * tree, reads the sizes that result at once, and in two of them changes a size or a state and
 * reads again. No step is taken between a change and its check, so the sizes must follow
 * immediately.
 */
#include "display/ui/rect_transform.h"
#include "display/ui/ui_text.h"
#include "project/common.h"
#include "support/binding/screen_test.h"

namespace project {
namespace {

using RectSizes = ScreenTest;

TEST_F(RectSizes, AChildSizesItsParentUntilItIsDisabled) {
  Show(R"("Frame": {"components": {"RectTransform": {}}, "children": {"Text": {"components": {
    "RectTransform": {"sizeDelta": [50, 10]},
    "ParentTransformSizeUseThis": {"width": 20, "minWidth": 90, "useHeight": false}}}}})");
  // 50 + 20 = 70 lies below minWidth, so the width is 90. With useHeight off, the parent keeps its
  // height of 100.
  EXPECT_EQ(Part<RectTransform>("Frame").Size(), (Vec2{90, 100}));
  Part<RectTransform>("Frame/Text").SetSize({90, 10});
  // Now 90 + 20 = 110 exceeds the minimum of 90.
  EXPECT_EQ(Part<RectTransform>("Frame").Size(), (Vec2{110, 100}));
  Node("Frame/Text")->SetActive(false);
  // A disabled child gives up the width it governed, which falls to 0 without regard to minWidth;
  // the height was never its own.
  EXPECT_EQ(Part<RectTransform>("Frame").Size(), (Vec2{0, 100}));
}

TEST_F(RectSizes, EachMinimumHoldsUnlessItIsTurnedOff) {
  const auto frame = [](std::string_view name, std::string_view more) {
    return std::string(name) + R"(": {"components": {"RectTransform": {}}, "children": {"Text": {"components": {
      "RectTransform": {"sizeDelta": [50, 10]},
      "ParentTransformSizeUseThis": {"height": 5, "minWidth": 90, "minHeight": 40)" +
           std::string(more) + "}}}}}";
  };
  Show("\"" + frame("Kept", "") + ", \"" + frame("Free", R"(, "useMinWidth": false, "useMinHeight": false)"));
  // The text is 50 by 10 and height adds 5, giving 50 by 15. The minimums raise that to 90 by 40;
  // with both turned off it stands.
  EXPECT_EQ(Part<RectTransform>("Kept").Size(), (Vec2{90, 40}));
  EXPECT_EQ(Part<RectTransform>("Free").Size(), (Vec2{50, 15}));
}

TEST_F(RectSizes, RectanglesFollowAChanger) {
  Show(R"("Source": {"components": {"RectTransform": {"sizeDelta": [500, 50]}, "RectSizeChanger": {},
                      "RectTransformSizeControllerForUnit": {"rectTransform": "../Tiles", "unitWidth": 64}}},
    "Tiles": {"components": {"RectTransform": {}}},
    "Copy": {"components": {"RectTransform": {},
             "RectSizeChangeListener": {"changer": "../Source", "hasMaxWidth": true, "maxWidth": 300}}},
    "Scaled": {"components": {"RectScaleController": {"parent": "../Source"}}},
    "Plain": {"components": {"RectSizeChangeListener": {"changer": "../Source"}}},
    "Label": {"components": {"UIText": {"text": "Wood"}, "SizeFitter": {"horizontal": "Min"},
              "LayoutElementForceMin": {"component": ":UIText", "replaceWidth": true}}},
    "Unforced": {"components": {"UIText": {"text": "Wood"}, "SizeFitter": {"horizontal": "Min"},
                 "LayoutElementForceMin": {"component": ":UIText", "replaceHeight": true}}})");
  EXPECT_EQ(Part<RectTransform>("Copy").Size(), (Vec2{300, 50}));
  // The scale is the source's size over the rectangle's own 100 by 100: 500 / 100 = 5 and 50 / 100
  // = 0.5.
  EXPECT_EQ(Node("Scaled")->GetTransform()->LocalScale(), (Vec3{5, 0.5f, 1}));
  EXPECT_EQ(Part<RectTransform>("Label").Size().x, Part<UIText>("Label").PreferredSize().x);
  EXPECT_LT(Part<RectTransform>("Unforced").Size().x, Part<UIText>("Unforced").PreferredSize().x)
      << "only the height is insisted on";

  Part<RectTransform>("Source").SetSize({200, 70});
  EXPECT_EQ(Part<RectTransform>("Copy").Size(), (Vec2{200, 70}));
  // Only whole units count: 200 / 64 is a little over 3, so the width is 3 x 64 = 192. The height
  // is left alone.
  EXPECT_EQ(Part<RectTransform>("Tiles").Size(), (Vec2{192, 100}));
  EXPECT_FALSE(RectTransform::Of(Node("Plain").Get())) << "a listener that is no rectangle follows nothing";
}

}  // namespace
}  // namespace project
