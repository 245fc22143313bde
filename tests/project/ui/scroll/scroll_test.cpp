/*
 * Checks three helpers around scrolling: one that keeps an item of a list aligned in the view, one
 * that jumps to an item along a curve, and one that reports nodes beyond two limits. The first two
 * share the row built by ShowRow and are judged by the view's normalized position or by screen
 * centres. Most changes to sizes or objects are followed by a frame, because the helpers react to
 * them there.
 */
#include "engine/frame/frame.h"
#include "project/common.h"
#include "project/ui/scroll/jump.h"
#include "project/ui/scroll/scroll_rect_track_item.h"
#include "support/binding/screen_test.h"

namespace project {
namespace {

class ScrollWidgets : public ScreenTest {
 protected:
  /// A view of 200 by 100 on five items of 100 by 100 in a row, of which the second is inactive.
  void ShowRow(std::string_view components) {
    // Item i is centred at 50 + i * 100, so item 3 lies at 350. Its name is its number, while item
    // 1 is inactive and shifts the tracking indices behind it.
    std::string items;
    for (int i = 0; i < 5; ++i) {
      items += Format(R"({2}"{0}": {{"active": {1}, "components": {{"RectTransform": )", i, i == 1 ? "false" : "true",
                      i == 0 ? "" : ",");
      items +=
          Format(R"({{"anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [{0}, 50]}}}}}})", 50 + i * 100);
    }
    // The content is 500 wide in a view of 200, which leaves 300 to scroll. Centring item 3 needs
    // an offset of 350 - 100 = 250, a normalized position of 5/6.
    Show(R"("View": {"components": {"RectTransform": {"sizeDelta": [200, 100]},
              "Engine.ScrollRect": {"content": "Row", "viewport": ".", "vertical": false}, )" +
         std::string(components) + R"(}, "children": {"Row": {
              "components": {"RectTransform": {"sizeDelta": [500, 100], "pivot": [0, 0.5], "anchoredPosition": [-100, 0]}},
              "children": {)" +
         items + "}}}}");
  }
  display::ScrollRect& View() const { return Part<display::ScrollRect>("View"); }
};

TEST_F(ScrollWidgets, ATrackedItemStaysCentred) {
  ShowRow(R"("ScrollRectTrackItem": {"alignment": "MiddleCenter"})");
  // Indices count active items only, so 2 means the item named 3. The view moves at once, without
  // a frame.
  Part<ScrollRectTrackItem>("View").SetTrackIndex(2);
  EXPECT_NEAR(ScreenCenterOf(Node("View/Row/3")).x, ScreenCenterOf(Node("View")).x, 0.01);

  Part<RectTransform>("View").SetSize({120, 100});
  Step();
  EXPECT_NEAR(ScreenCenterOf(Node("View/Row/3")).x, ScreenCenterOf(Node("View")).x, 0.01);

  // Centring the first item in a view of 120 would need an offset of 50 - 60 = -10. The position
  // stops at 0 instead.
  Part<ScrollRectTrackItem>("View").SetTrackIndex(0);
  EXPECT_NEAR(View().NormalizedPosition().x, 0, 0.001);
}

// Only the tracked item's changes count: one that was tracked before may change size without moving the view.
TEST_F(ScrollWidgets, AnItemNoLongerTrackedMayChangeSizeWithoutMovingTheView) {
  ShowRow(R"("ScrollRectTrackItem": {"alignment": "MiddleCenter"})");
  ScrollRectTrackItem& tracker = Part<ScrollRectTrackItem>("View");
  tracker.SetTrackIndex(2);
  // Index 1 is the item named 2, centred at 250, which gives a position of 150 / 300 = 0.5.
  tracker.SetTrackIndex(1);
  Step();
  const float shown = View().NormalizedPosition().x;
  // Applied at the next change of the tracked item or the view: a change that is not theirs shows whether it counts.
  tracker.alignment = ScrollRectTrackItem::Anchor::MiddleLeft;
  Part<RectTransform>("View/Row/3").SetSize({90, 100});
  Step();
  EXPECT_NEAR(View().NormalizedPosition().x, shown, 0.001);
  // Now the new alignment is applied as well: the item's left edge goes to the view's left edge,
  // from 0.5 to about 205 / 300 = 0.68.
  Part<RectTransform>("View/Row/2").SetSize({90, 100});
  Step();
  EXPECT_GT(View().NormalizedPosition().x, shown + 0.1) << "the tracked item's own change";
}

// A list whose content is not laid out yet has no item to track: the item is tracked once the content has its size.
TEST_F(ScrollWidgets, AnItemAskedForBeforeTheContentIsLaidOutIsTrackedOnceItIs) {
  ShowRow(R"("ScrollRectTrackItem": {"alignment": "MiddleCenter"})");
  // A height of 0 stands for content that is not laid out. The index set meanwhile has to be
  // remembered until the size changes.
  Part<RectTransform>("View/Row").SetSizeDelta({500, 0});
  Step();
  Part<ScrollRectTrackItem>("View").SetTrackIndex(2);
  Part<RectTransform>("View/Row").SetSizeDelta({500, 100});
  Step();
  EXPECT_NEAR(ScreenCenterOf(Node("View/Row/3")).x, ScreenCenterOf(Node("View")).x, 0.01);
}

TEST_F(ScrollWidgets, AJumpLocksTheViewUntilItIsOverEvenIfItsCurveFallsShort) {
  ShowRow(R"("JumpPar": {"targetScrollRect": ".", "asset": {"duration": 1000, "curve": [[0, 0], [1, 0.9]]}})");
  // Item 2 is centred at a position of 0.5. After half of the 1000 ms the curve gives 0.45, hence
  // 0.45 * 0.5 = 0.225.
  Part<ScrollToItem>("View").JumpTo(Node("View/Row/2")->GetTransform());
  StepSeconds(0.5f);
  // A jump asked for while another runs is dropped, neither queued nor taken over: the view still
  // ends at item 2.
  Part<ScrollToItem>("View").JumpTo(Node("View/Row/4")->GetTransform());
  EXPECT_FALSE(View().horizontal);
  EXPECT_NEAR(View().NormalizedPosition().x, 0.225, 0.03);

  StepSeconds(0.6f);
  EXPECT_NEAR(View().NormalizedPosition().x, 0.5, 0.001);
  EXPECT_TRUE(View().horizontal);
  // The axes return to what they were before the jump. Vertical scrolling was off in the template
  // and must not be switched on.
  EXPECT_FALSE(View().vertical);

  Part<ScrollToItem>("View").JumpTo(Node("View/Row/3")->GetTransform());
  StepSeconds(1.1f);
  EXPECT_NEAR(View().NormalizedPosition().x, 5.0 / 6, 0.001) << "once it is over, the next jump is taken";
}

TEST_F(ScrollWidgets, AJumpIsOverInTheFrameThatItsDurationEnds) {
  ShowRow(R"("JumpPar": {"targetScrollRect": ".", "asset": {"duration": 1000, "curve": [[0, 0], [1, 0.9]]}})");
  Frame::Restart();  // a clock that the frames below reach exactly
  Part<ScrollToItem>("View").JumpTo(Node("View/Row/2")->GetTransform());
  // Four frames of 0.25 s add up to exactly 1 s, with no rounding in binary. The jump must end at
  // its duration, not only after it.
  StepFrames(4, 0.25);
  EXPECT_NEAR(View().NormalizedPosition().x, 0.5, 0.001) << "at its end, though the curve falls short";
  EXPECT_TRUE(View().horizontal);
}

TEST_F(ScrollWidgets, NodesBeyondTheLimitsAreReported) {
  Show(R"("Left": {"position": [-4, 0], "components": {"DPStorageForBool": {}}},
          "Right": {"position": [4, 0], "components": {"DPStorageForBool": {}}},
          "List": {"components": {"OverCheckPar": {"offset": 0.5, "min": "../Left", "max": "../Right",
                                                   "dpsOverLeft": "../Left", "dpsOverRight": "../Right"}},
                   "children": {"A": {"position": [-5, 0], "components": {"OverCheckNode": {}}},
                                "B": {"position": [4.4, 0], "components": {"OverCheckNode": {}}},
                                "AtLeft": {"position": [-4.5, 0], "components": {"OverCheckNode": {}}},
                                "AtRight": {"position": [4.5, 0], "components": {"OverCheckNode": {}}}}})");
  // Node A lies 1 beyond the left limit, more than the offset of 0.5. On the right, B sticks out
  // by 0.4 and AtRight by exactly 0.5, which is still allowed.
  EXPECT_TRUE(Stored<Boolean>("Left"));
  EXPECT_FALSE(Stored<Boolean>("Right")) << "sticking out by the offset is not beyond";
  // An inactive node no longer counts, and only AtLeft at exactly 0.5 remains on that side.
  Node("List/A")->SetActive(false);
  Step();
  EXPECT_FALSE(Stored<Boolean>("Left")) << "sticking out by the offset is not beyond";
}

TEST_F(ScrollWidgets, ALimitCheckWithoutBothOfItsFlagsReportsNothing) {
  // Node A is as far out as in the test before, and the left flag is there. Without the right
  // limit and flag even the left one stays unset.
  Show(R"("Left": {"position": [-4, 0], "components": {"DPStorageForBool": {}}},
          "List": {"components": {"OverCheckPar": {"offset": 0.5, "min": "../Left", "dpsOverLeft": "../Left"}},
                   "children": {"A": {"position": [-5, 0], "components": {"OverCheckNode": {}}}}})");
  Step();
  EXPECT_FALSE(Stored<Boolean>("Left"));
}

}  // namespace
}  // namespace project
