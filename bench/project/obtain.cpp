#include "base/system/clock.h"
#include "project/bound/resource/resource_obtain_animation.h"
#include "project/common.h"
#include "support/binding/screen_test.h"
#include "support/figure.h"

namespace project {
namespace {

/// A screen with a resource-obtain effect of 20 icons.
struct ObtainScreen : ScreenTest {
  ObtainScreen() {
    SetUp();
    Show(R"("Obtained": {"components": {"DPStorageForList": {}}}, "Done": {"components": {"DPStorageForBool": {}}},
      "Effect": {"components": {"RectTransform": {"sizeDelta": [400, 400]},
          "DRResourceObtainAnimation": {"dataProvider": "/Obtained", "startRect": "Start", "targetRect": "Target",
            "itemAngle": 8, "radius": 100, "itemSize": [10, 10], "targetScale": [2, 2, 2], "stateStorage": "/Done",
            "popTime": 300, "flyTime": 300, "scaleTime": 300}},
        "children": {"Start": {"components": {"RectTransform": {}}},
          "Target": {"components": {"RectTransform": {"anchoredPosition": [0, 150]}}}}})");
    for (int64_t tid = 1; tid <= 20; ++tid) Part<DPStorageForList>("Obtained").Add(Int64::New(tid));
    Settle();
  }
  void TestBody() override {}

  void Start() { Part<DRResourceObtainAnimation>("Effect").Do(); }
  void Frame() { Step(); }
  void Frames(double seconds) { StepSeconds(seconds); }
};

FIGURE("obtain.allocations", 0) {
  Clock::Freeze();
  ObtainScreen screen;
  screen.Start();  // the first effect makes the icons
  screen.Frames(1.2);
  screen.Start();
  screen.Frame();
  // The most in any one frame of the second effect, through its pop, flight and pulse.
  double most = 0;
  for (int frame = 0; frame < 70; ++frame) most = std::max(most, Allocations([&] { screen.Frame(); }));
  return most;
}

}  // namespace
}  // namespace project
