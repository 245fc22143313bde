/*
 * Shows small screens from inline templates and drives their widgets by activation, clicks, drags
 * and clock steps. Each test builds its scene with Show before it looks up parts by node name, and
 * events are heard through a Subscription kept in a local until the test ends.
 */
#include "project/common.h"
#include "project/ui/widgets/message_box.h"
#include "project/ui/widgets/slider_for_drag.h"
#include "support/binding/screen_test.h"

namespace project {
namespace {

using SmallWidgets = ScreenTest;

TEST_F(SmallWidgets, AMessageBoxReportsCancelUnlessToldOtherwise) {
  using enum MessageBox::MessageBoxResult;
  Show(R"("Box": {"components": {"MessageBox": {}}})");
  std::vector<MessageBox::MessageBoxResult> results;
  const Subscription heard = Part<MessageBox>("Box").OnClose.Subscribe(
      screen, [&](MessageBox::MessageBoxResult result) { results.push_back(result); });
  Part<MessageBox>("Box").SetResult(Yes);
  // The box starts out active, so the first false closes it with the Yes just set. The second
  // close has no SetResult before it and reports Cancel, so an answer does not outlive its
  // closing.
  for (const bool active : {false, true, false}) Node("Box")->SetActive(active);
  EXPECT_THAT(results, testing::ElementsAre(Yes, Cancel));
}

TEST_F(SmallWidgets, ASliderForDragIgnoresAPress) {
  Show(R"("Slider": {"components": {"Image": {}, "SliderForDrag": {"fillRect": "Fill"}},
                     "children": {"Fill": {"components": {"RectTransform": {}}}}})");
  // Lies outside the expected result, so a drag end that is not reported fails the check below.
  float atEnd = -1;
  const Subscription heard =
      Part<SliderForDrag>("Slider").DragEndEvent.Subscribe(screen, [&](float value) { atEnd = value; });
  Click(Node("Slider"));
  EXPECT_EQ(Part<SliderForDrag>("Slider").Value(), 0);
  DragBy(Node("Slider"), {25, 0});
  EXPECT_NEAR(atEnd, 0.75, 0.02);
}

/// The moment counts from the first frame that shows the screen, however long that frame takes to come.
TEST_F(SmallWidgets, ARejectionMaskCoversTheScreenForAMomentAfterItOpens) {
  Show(R"("Screen": {"active": false, "components": {"InteractionRejection": {"mask": "Mask", "time": 0.5}},
    "children": {"Mask": {"active": false}}})");
  Node("Screen")->SetActive(true);
  EXPECT_TRUE(Node("Screen/Mask")->ActiveSelf());
  // Two seconds is four times the mask's 0.5, so a count begun at SetActive would have run out by
  // this Step.
  Clock::AdvanceMilliseconds(2000);
  Step();
  EXPECT_TRUE(Node("Screen/Mask")->ActiveSelf()) << "a slow first frame";
  StepSeconds(0.4);
  EXPECT_TRUE(Node("Screen/Mask")->ActiveSelf());
  // 0.4 and 0.2 make 0.6 seconds since the first frame, just past 0.5.
  StepSeconds(0.2);
  EXPECT_FALSE(Node("Screen/Mask")->ActiveSelf());
}

}  // namespace
}  // namespace project
