/*
 * Tests a scrolling list that enlarges the item in its middle and comes to rest with an item
 * there. The fixture builds the list along the axis under test and fills it with eight items;
 * tests then drag, fling or reload it and let it settle. Both axes share the same numbers, since
 * pointer moves are counted in items.
 */
#include "forms/ui_extension/scroll_view.h"
#include "support/forms/form_fixture.h"
#include "toolkit/common.h"

namespace toolkit {
namespace {

/// Items of 100 by 100, 20 apart, in a row or a column.
class Carousel : public FormTest, public testing::WithParamInterface<Axis> {
 protected:
  void SetUp() override {
    StartForms();
    const bool row = GetParam() == Axis::Horizontal;
    content.Write("carousel.template", std::string(R"({"components": {"Image": {}, "RectTransform": {"sizeDelta": )") +
                                           (row ? "[500, 100]" : "[100, 500]") +
                                           R"(}, "UI.ScrollRect": {"content": "Content", )" +
                                           (row ? R"("vertical": false)" : R"("horizontal": false)") + R"(},
          "UI.ScrollView": {"m_Item": "Content/Item", "m_ItemMargin": 20}, "ScrollRectEffectForFocusOn": {"scale": 1.2}},
        "children": {"Content": {"components": {"RectTransform": {"anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1]}},
          "children": {"Item": {"components": {"Image": {}}}}}}})");
    view = AssetManager::InstantiateAsset("carousel", root)->FindComponent<ScrollView>();
    Step(3);
    view->ReloadData(8);
    Step(3);
  }

  /// Where the pointer is when it has pulled the list on by that many items.
  Vec2 Pulled(float items) const {
    // One item is its size plus the margin, 100 + 20 = 120. Pulling on means left in a row and up
    // in a column.
    return ScreenCenterOf(view) + (GetParam() == Axis::Horizontal ? Vec2{-120, 0} : Vec2{0, 120}) * items;
  }
  void Hold(float items) {
    PressAt(Pulled(0));
    MoveTo(Pulled(0.2f));
    MoveTo(Pulled(items));
    Step(60);
  }
  float ScaleOf(int index) const { return view->GetItem(index)->GetTransform()->LocalScale().x; }
  void ExpectFocusOn(int index) {
    StepSeconds(3);
    ASSERT_TRUE(view->GetItem(index));
    EXPECT_LT(Distance(ScreenCenterOf(view->GetItem(index)), ScreenCenterOf(view)), 0.02);
    for (int i = 0; i < view->ItemCount(); ++i) {
      // Items out of view may have no object, so they are skipped.
      if (view->GetItem(i)) EXPECT_NEAR(ScaleOf(i), i == index ? 1.2 : 1, 1e-3) << i;
    }
  }

  Weak<ScrollView> view;
};

TEST_P(Carousel, ItemsGrowTowardsTheMiddleAndTheNearestSnapsThere) {
  ExpectFocusOn(0);
  Hold(1.25f);
  EXPECT_NEAR(ScaleOf(0), 1, 1e-3);
  // Scale falls from 1.2 to 1 over one item's distance from the middle. Item 1 is 0.25 away: 1 +
  // 0.2 * 0.75 = 1.15; item 2 is 0.75 away: 1.05.
  EXPECT_NEAR(ScaleOf(1), 1.15, 1e-3);
  EXPECT_NEAR(ScaleOf(2), 1.05, 1e-3);
  ReleaseAt(Pulled(1.25f));
  ExpectFocusOn(1);

  view->ReloadData(9);
  ExpectFocusOn(1);
  // Item 1 no longer exists, so the focus falls back to item 0.
  view->ReloadData(1);
  ExpectFocusOn(0);
}

TEST_P(Carousel, AFlingPastTheEndStopsAtTheLastItem) {
  // 120 * 200 = 24000 units a second, far more than the eight items span.
  view->GetScrollRect()->SetVelocity((Pulled(1) - Pulled(0)) * 200);
  ExpectFocusOn(7);
}

INSTANTIATE_TEST_SUITE_P(BothWays, Carousel, testing::ValuesIn(kAxes));

}  // namespace
}  // namespace toolkit
