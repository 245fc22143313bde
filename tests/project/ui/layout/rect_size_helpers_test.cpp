#include "display/ui/rect_transform.h"
#include "project/common.h"
#include "support/binding/screen_test.h"

namespace project {
namespace {

using RectSizes = ScreenTest;

TEST_F(RectSizes, AChildSizesItsParentUntilItIsDisabled) {
  Show(R"("Frame": {"components": {"RectTransform": {}}, "children": {"Text": {"components": {
    "RectTransform": {"sizeDelta": [50, 10]},
    "ParentTransformSizeUseThis": {"width": 20, "minWidth": 90, "useHeight": false}}}}})");
  EXPECT_EQ(Part<RectTransform>("Frame").Size(), (Vec2{90, 100}));
  Part<RectTransform>("Frame/Text").SetSize({90, 10});
  EXPECT_EQ(Part<RectTransform>("Frame").Size(), (Vec2{110, 100}));
  Node("Frame/Text")->SetActive(false);
  EXPECT_EQ(Part<RectTransform>("Frame").Size(), (Vec2{0, 100}));
}

}  // namespace
}  // namespace project
