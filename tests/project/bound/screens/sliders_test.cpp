/*
 * Checks three ways of driving a slider-like bar: a glide over time, a fill that skips a gap, and
 * stacked layers chosen by the whole part of a value. The glide is started by Do and advanced by
 * the clock; the other two follow their storage through a listener. Expected numbers are worked
 * out from the sizes given in the JSON, so changing a size means changing them too.
 */
#include "display/ui/widgets/slider.h"
#include "project/common.h"
#include "support/binding/screen_test.h"

namespace project {
namespace {

class SliderRenderers : public ScreenTest {};

TEST_F(SliderRenderers, AGlideReachesItsEndOnTimeAndARestartBeginsAgain) {
  Show(R"("From": {"components": {"DPStorageForDouble": {}}}, "To": {"components": {"DPStorageForDouble": {}}},
    "Bar": {"components": {"Slider": {}, "DRSliderAnimator": {"fromDataProvider": "/From", "toDataProvider": "/To",
        "targetSlider": "."}}})");
  // From is never stored and reads as 0, so the glide runs from 0 to 1, in one second as the
  // checks below show.
  Store("To", 1.0);
  auto& renderer = Part<DataRenderer>("Bar");
  auto& slider = Part<Slider>("Bar");
  renderer.Do();
  StepSeconds(0.5);
  EXPECT_NEAR(slider.Value(), 0.5, 0.04);
  renderer.Do();  // stops the first and starts again from its own start
  // The restart writes its start value inside Do, before any step.
  EXPECT_FLOAT_EQ(slider.Value(), 0);
  StepSeconds(0.3);
  EXPECT_NEAR(slider.Value(), 0.3, 0.04);
  // 0.3 + 0.75 seconds since the restart is just past the end, and the value must be exactly 1.
  StepSeconds(0.75);
  EXPECT_FLOAT_EQ(slider.Value(), 1);

  // Switched off halfway, the renderer lets its glide run to the end.
  renderer.Do();
  StepSeconds(0.5);
  // Halfway through, and the remaining 0.75 seconds are more than the glide still needs.
  renderer.SetEnabled(false);
  StepSeconds(0.75);
  EXPECT_FLOAT_EQ(slider.Value(), 1);
}

TEST_F(SliderRenderers, TheFillJumpsOverTheMarkPastTheThreshold) {
  Show(R"("Mark": {"components": {"DPStorageForDouble": {}}}, "Value": {"components": {"DPStorageForDouble": {}}},
    "Bar": {"components": {"RectTransform": {"sizeDelta": [500, 20]}, "Slider": {"fillRect": "Area/Fill"},
        "DRSliderForSpaceMark": {"dataProvider": "/Value", "targetSlider": ".", "spaceMarkDataProvider": "/Mark",
          "spaceMark": "Gap"}, "RTEventListener": {"dataRenderer": "."}},
      "children": {"Area": {"components": {"RectTransform": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
          "children": {"Fill": {"components": {"RectTransform": {"sizeDelta": [0, 0]}}}}},
        "Gap": {"components": {"RectTransform": {"sizeDelta": [20, 20]}}}}})");
  // The gap is 20 wide on a bar of 500, measured against the 480 left over: about 0.0417.
  const float b = 20.0f / 480;
  Store("Mark", 0.5);
  auto& slider = Part<Slider>("Bar");
  // The mark itself is not past the threshold: 0.5 fills to 0.4792. At 0.51 the gap is added and
  // the fill jumps to 0.5304.
  for (const auto& [value, filled] :
       std::vector<std::pair<double, float>>{{0.5, (1 - b) * 0.5f}, {0.51, b + (1 - b) * 0.51f}}) {
    Store("Value", value);
    EXPECT_NEAR(slider.Value(), filled, 1e-5) << value;
  }
  // Works out to about 229.6.
  EXPECT_NEAR(Part<RectTransform>("Bar/Gap").LocalPosition().x, 500 * (1 - b) * (0.5f - b / 2), 1e-3);
}

TEST_F(SliderRenderers, TheWholePartPicksTheLayerAndTheFractionFillsIt) {
  Show(R"("Value": {"components": {"DPStorageForDouble": {}}},
    "Bar": {"components": {"DRResourceProcessSlider": {"dataProvider": "/Value", "sliders": ["L0", "L1", "L2"]},
        "RTEventListener": {"dataRenderer": "."}},
      "children": {"L0": {"components": {"RectTransform": {"sizeDelta": [100, 10]}}},
        "L1": {"components": {"RectTransform": {"sizeDelta": [100, 10]}}},
        "L2": {"components": {"RectTransform": {"sizeDelta": [100, 10]}}}}})");
  struct Case {
    double value;
    std::vector<float> widths;
    const char* top;
  };
  const auto width = [&](const char* layer) { return Part<RectTransform>(Format("Bar/{0}", layer)).Size().x; };
  // Widths carry over from row to row, so the order matters. For 2.25 the layer L2 gets 25, L1
  // beneath it is made full and L0 keeps its 40. For 3.5 the layers wrap round: 3 picks L0 again,
  // at 50, with L2 full. A whole 1.0 picks L1 at width 0 over a full L0.
  for (const Case& each : std::vector<Case>{{0.4, {40, 0, 0}, nullptr},
                                            {2.25, {40, 100, 25}, "L2"},
                                            {3.5, {50, 100, 100}, "L0"},
                                            {1.0, {100, 0, 100}, "L1"}}) {
    Store("Value", each.value);
    EXPECT_EQ((std::vector<float>{width("L0"), width("L1"), width("L2")}), each.widths) << each.value;
    // The layer being filled is moved to the end of the children, behind which no sibling follows.
    // The first row leaves this unchecked.
    if (each.top) EXPECT_EQ(Node("Bar")->Children().back()->Name(), each.top) << each.value;
  }
}

}  // namespace
}  // namespace project
