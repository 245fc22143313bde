#include "project/common.h"
#include "project/network/re_connect_form.h"
#include "project/ui/scroll/jump.h"
#include "project/ui/scroll/scroll_rect_track_item.h"
#include "project/ui/widgets/message_box.h"
#include "project/ui/widgets/slider_for_drag.h"
#include "support/binding/screen_test.h"

namespace project {
namespace {

class SmallWidgets : public ScreenTest {
 protected:
  /// A view of 200 by 100 on five items of 100 by 100 in a row, of which the second is inactive.
  void ShowRow(std::string_view components) {
    std::string items;
    for (int i = 0; i < 5; ++i) {
      items += Format(R"({2}"{0}": {{"active": {1}, "components": {{"RectTransform": )", i, i == 1 ? "false" : "true",
                      i == 0 ? "" : ",");
      items +=
          Format(R"({{"anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [{0}, 50]}}}}}})", 50 + i * 100);
    }
    Show(R"("View": {"components": {"RectTransform": {"sizeDelta": [200, 100]},
              "Engine.ScrollRect": {"content": "Row", "viewport": ".", "vertical": false}, )" +
         std::string(components) + R"(}, "children": {"Row": {
              "components": {"RectTransform": {"sizeDelta": [500, 100], "pivot": [0, 0.5], "anchoredPosition": [-100, 0]}},
              "children": {)" +
         items + "}}}}");
  }
  display::ScrollRect& View() const { return Part<display::ScrollRect>("View"); }
};

TEST_F(SmallWidgets, ATrackedItemStaysCentred) {
  ShowRow(R"("ScrollRectTrackItem": {"alignment": "MiddleCenter"})");
  Part<ScrollRectTrackItem>("View").SetTrackIndex(2);
  EXPECT_NEAR(ScreenCenterOf(Node("View/Row/3")).x, ScreenCenterOf(Node("View")).x, 0.01);

  Part<RectTransform>("View").SetSize({120, 100});
  Step();
  EXPECT_NEAR(ScreenCenterOf(Node("View/Row/3")).x, ScreenCenterOf(Node("View")).x, 0.01);

  Part<ScrollRectTrackItem>("View").SetTrackIndex(0);
  EXPECT_NEAR(View().NormalizedPosition().x, 0, 0.001);
}

TEST_F(SmallWidgets, AJumpLocksTheViewUntilItIsOverEvenIfItsCurveFallsShort) {
  ShowRow(R"("JumpPar": {"targetScrollRect": ".", "asset": {"duration": 1000, "curve": [[0, 0], [1, 0.9]]}})");
  Part<ScrollToItem>("View").JumpTo(Node("View/Row/2")->GetTransform());
  StepSeconds(0.5f);
  Part<ScrollToItem>("View").JumpTo(Node("View/Row/4")->GetTransform());
  EXPECT_FALSE(View().horizontal);
  EXPECT_NEAR(View().NormalizedPosition().x, 0.225, 0.03);

  StepSeconds(0.6f);
  EXPECT_NEAR(View().NormalizedPosition().x, 0.5, 0.001);
  EXPECT_TRUE(View().horizontal);
  EXPECT_FALSE(View().vertical);
}

TEST_F(SmallWidgets, NodesBeyondTheLimitsAreReported) {
  Show(R"("Left": {"position": [-4, 0], "components": {"DPStorageForBool": {}}},
          "Right": {"position": [4, 0], "components": {"DPStorageForBool": {}}},
          "List": {"components": {"OverCheckPar": {"offset": 0.5, "min": "../Left", "max": "../Right",
                                                   "dpsOverLeft": "../Left", "dpsOverRight": "../Right"}},
                   "children": {"A": {"position": [-5, 0], "components": {"OverCheckNode": {}}},
                                "B": {"position": [4.4, 0], "components": {"OverCheckNode": {}}}}})");
  EXPECT_TRUE(Stored<Boolean>("Left"));
  EXPECT_FALSE(Stored<Boolean>("Right"));
  Node("List/A")->SetActive(false);
  Step();
  EXPECT_FALSE(Stored<Boolean>("Left"));
}

TEST_F(SmallWidgets, AMessageBoxReportsCancelUnlessToldOtherwise) {
  using enum MessageBox::MessageBoxResult;
  Show(R"("Box": {"components": {"MessageBox": {}}})");
  std::vector<MessageBox::MessageBoxResult> results;
  const Subscription heard = Part<MessageBox>("Box").OnClose.Subscribe(
      screen, [&](MessageBox::MessageBoxResult result) { results.push_back(result); });
  Part<MessageBox>("Box").SetResult(Yes);
  for (const bool active : {false, true, false}) Node("Box")->SetActive(active);
  EXPECT_THAT(results, testing::ElementsAre(Yes, Cancel));
}

TEST_F(SmallWidgets, ASliderForDragIgnoresAPress) {
  Show(R"("Slider": {"components": {"Image": {}, "SliderForDrag": {"fillRect": "Fill"}},
                     "children": {"Fill": {"components": {"RectTransform": {}}}}})");
  float atEnd = -1;
  const Subscription heard =
      Part<SliderForDrag>("Slider").DragEndEvent.Subscribe(screen, [&](float value) { atEnd = value; });
  Click(Node("Slider"));
  EXPECT_EQ(Part<SliderForDrag>("Slider").Value(), 0);
  DragBy(Node("Slider"), {25, 0});
  EXPECT_NEAR(atEnd, 0.75, 0.02);
}

TEST_F(SmallWidgets, TheReconnectFormOpensOnceItIsNamed) {
  content.Write("lost.template", R"({"components": {"Form": {}}})");
  ReConnectForm::Open();
  EXPECT_FALSE(ReConnectForm::IsOpened());
  Show(R"("Setting": {"components": {"ReConnectForm": {"template": "lost"}}})");
  ReConnectForm::Open();
  EXPECT_TRUE(ReConnectForm::IsOpened());
  FormManager::Close("lost");
  EXPECT_FALSE(ReConnectForm::IsOpened());
}

/// The moment counts from the first frame that shows the screen, however long that frame takes to come.
TEST_F(SmallWidgets, ARejectionMaskCoversTheScreenForAMomentAfterItOpens) {
  Show(R"("Screen": {"active": false, "components": {"InteractionRejection": {"mask": "Mask", "time": 0.5}},
    "children": {"Mask": {"active": false}}})");
  Node("Screen")->SetActive(true);
  EXPECT_TRUE(Node("Screen/Mask")->ActiveSelf());
  Clock::AdvanceMilliseconds(2000);
  Step();
  EXPECT_TRUE(Node("Screen/Mask")->ActiveSelf()) << "a slow first frame";
  StepSeconds(0.4);
  EXPECT_TRUE(Node("Screen/Mask")->ActiveSelf());
  StepSeconds(0.2);
  EXPECT_FALSE(Node("Screen/Mask")->ActiveSelf());
}

}  // namespace
}  // namespace project
