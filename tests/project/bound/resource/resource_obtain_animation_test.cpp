/*
 * Runs an obtain effect on a small screen and follows its phases: icons pop out in a fan, fly to
 * the target and vanish, then the target pulses and is hidden, and a stored flag turns true.
 * ShowEffect must come first, as it builds the screen, sets the effect pointer and listens to that
 * flag; Obtain then fills the source list and starts a run. Times in the settings are
 * milliseconds, while StepSeconds takes seconds.
 */
#include <numbers>

#include "project/bound/resource/resource_obtain_animation.h"
#include "project/common.h"
#include "support/binding/screen_test.h"

namespace project {
namespace {

class ResourceObtain : public ScreenTest {
 protected:
  // Both strings are pasted into the JSON: scale needs its own trailing comma, while times ends
  // its object and must have none. An empty scale leaves the field out.
  void ShowEffect(const std::string& times = R"("popTime": 100, "flyTime": 200, "scaleTime": 100)",
                  const std::string& scale = R"("targetScale": [2, 2, 2],)") {
    Show(R"("Obtained": {"components": {"DPStorageForList": {}}}, "Done": {"components": {"DPStorageForBool": {}}},
      "Effect": {"components": {"RectTransform": {"sizeDelta": [400, 400]},
          "DRResourceObtainAnimation": {"dataProvider": "/Obtained", "startRect": "Start", "targetRect": "Target",
            "itemAngle": 30, "radius": 100, "itemSize": [10, 10], )" +
         scale + R"( "stateStorage": "/Done", )" + times + R"(}},
        "children": {"Start": {"components": {"RectTransform": {"sizeDelta": [10, 10]}}},
          "Target": {"components": {"RectTransform": {"sizeDelta": [10, 10], "anchoredPosition": [0, 150]}}}}})");
    effect = &Part<DRResourceObtainAnimation>("Effect");
    Listen(Part<DPStorageForBool>("Done"));
  }
  // The list is filled and settled before Do, so the run starts from the new tids.
  void Obtain(std::vector<int64_t> tids) {
    Part<DPStorageForList>("Obtained").Clear();
    for (const int64_t tid : tids) Part<DPStorageForList>("Obtained").Add(Int64::New(tid));
    Settle();
    effect->Do();
  }
  void Listen(DPStorageForBool& done) {
    done.Value()->OnValueChanged.Add([this](Ptr<Object> value, const Reference&, const Reference&) {
      pulses.push_back(Cast<Boolean>(value)->Value());
    });
  }
  // Finished icons stay on as inactive children for reuse, so the active state tells those in use
  // from the pooled ones.
  std::vector<Ptr<SceneObject>> Icons() const {
    std::vector<Ptr<SceneObject>> icons;
    for (const Ptr<SceneObject>& child : Node("Effect")->Children())
      if (child->Name() == "Item" && child->ActiveSelf()) icons.push_back(child);
    return icons;
  }
  Ptr<SceneObject> Target() const { return Node("Effect/Target"); }

  DRResourceObtainAnimation* effect = nullptr;
  std::vector<bool> pulses;
};

TEST(ResourceObtainCurves, PopRisesToItsTopAt40PercentAndIsFlatFrom80) {
  // The curve passes 0.5 on the way up and again on the way down. A fixed tolerance is used
  // because a result meant to be 0 may carry a rounding error that a comparison in float steps
  // would refuse.
  const std::pair<float, float> kPop[] = {{0, 0}, {0.2f, 0.5f}, {0.4f, 1}, {0.6f, 0.5f}, {0.8f, 0}, {1, 0}};
  for (const auto& [x, y] : kPop) EXPECT_NEAR(DRResourceObtainAnimation::Pop(x), y, 1e-6) << x;
  const std::pair<float, float> kEase[] = {{0, 0}, {0.5f, 0.75f}, {1, 1}};
  for (const auto& [x, y] : kEase) EXPECT_FLOAT_EQ(DRResourceObtainAnimation::EaseOut(x), y) << x;
}

TEST_F(ResourceObtain, IconsFanOutUpwardFlyToTheTargetAndTheTargetPulses) {
  ShowEffect(R"("popTime": 100, "flyTime": 200, "scaleTime": 1000)");
  EXPECT_FALSE(Target()->ActiveSelf());
  Obtain({1, 2, 3});
  ASSERT_EQ(Icons().size(), 3u);
  EXPECT_TRUE(Target()->ActiveSelf());
  StepSeconds(0.05);  // popping out towards the fan: 60, 90 and 120 degrees above the start
  // With 30 degrees between them, three icons are centred on straight up: 90 - 30, 90 and 90 + 30.
  // At half the pop time an eased 0.75 of the radius 100 would be 75, within the bounds below.
  const double kDegrees[] = {60, 90, 120};
  for (size_t i = 0; i < 3; ++i) {
    const Vec2 at = RectTransform::Of(Icons()[i])->AnchoredPosition();
    EXPECT_NEAR(std::atan2(at.y, at.x) * 180 / std::numbers::pi, kDegrees[i], 1e-3) << i;
    EXPECT_GT(std::hypot(at.x, at.y), 50) << i;
    EXPECT_LT(std::hypot(at.x, at.y), 100) << i;
  }
  Obtain({4});  // while running: neither restarted nor pulsed
  EXPECT_EQ(Icons().size(), 3u);
  for (int frames = 0; !Icons().empty(); ++frames) {  // flown to the target, and pooled
    // The frame limit turns a flight that never ends into a failure instead of a hang.
    ASSERT_LT(frames, 100);
    Step();
  }
  // The pulse follows the pop curve over 1000 ms: at 0.4 the scale peaks at 2, at 0.9 it is back
  // at 1, and by 1.1 the pulse is over.
  StepSeconds(0.4);
  EXPECT_NEAR(Target()->GetTransform()->LocalScale().x, 2, 0.1);
  StepSeconds(0.5);
  EXPECT_FLOAT_EQ(Target()->GetTransform()->LocalScale().x, 1);
  EXPECT_TRUE(pulses.empty());
  StepSeconds(0.2);
  EXPECT_FALSE(Target()->ActiveSelf());
  EXPECT_EQ(pulses, (std::vector<bool>{true}));
  StepSeconds(2);
  EXPECT_EQ(pulses, (std::vector<bool>{true})) << "one effect, one pulse";

  // The next effect reuses the icons.
  const size_t children = Node("Effect")->ChildCount();
  // Two icons are fewer than the three already pooled, so no child has to be made.
  Obtain({1, 2});
  EXPECT_EQ(Node("Effect")->ChildCount(), children);
}

TEST_F(ResourceObtain, WithoutATargetScaleThePulseShrinksTheTargetToNothing) {
  ShowEffect(R"("popTime": 100, "flyTime": 200, "scaleTime": 1000)", "");
  Obtain({1});
  for (int frames = 0; !Icons().empty(); ++frames) {
    ASSERT_LT(frames, 100);
    Step();
  }
  // A missing target scale counts as 0, so the peak of the curve lies at 0.
  StepSeconds(0.4);
  EXPECT_NEAR(Target()->GetTransform()->LocalScale().x, 0, 0.1);
}

TEST_F(ResourceObtain, NothingObtainedPulsesAtOnceAndZeroDurationsEndAtOnce) {
  ShowEffect(R"("popTime": 0, "flyTime": 0, "scaleTime": 0)");
  Obtain({});
  EXPECT_EQ(pulses, (std::vector<bool>{true}));
  EXPECT_FALSE(Target()->ActiveSelf());
  // A new run first sets the flag back, which is why false stands between the two true values.
  Obtain({7});
  Step(4);
  EXPECT_TRUE(Icons().empty());
  EXPECT_FALSE(Target()->ActiveSelf());
  EXPECT_EQ(pulses, (std::vector<bool>{true, false, true}));
}

TEST_F(ResourceObtain, DisablingMidFlightHidesEveryIconAndTheNextRunStartsFresh) {
  ShowEffect();
  Obtain({1, 2});
  // This is past the pop of 100 ms and 50 ms into the flight of 200 ms.
  StepSeconds(0.15);
  effect->SetEnabled(false);
  EXPECT_TRUE(Icons().empty());
  effect->SetEnabled(true);
  Settle();
  Obtain({1});
  EXPECT_EQ(Icons().size(), 1u);
}

TEST_F(ResourceObtain, AListeningEffectMadeAgainRunsOnce) {
  ShowEffect();
  effect->OpenEventListen();
  Obtain({1, 2});
  // A run takes 100 + 200 + 100 ms, so one second is enough to end it. Two runs after the clear
  // would record false, true, false, true.
  StepSeconds(1);
  ASSERT_FALSE(Target()->ActiveSelf());
  pulses.clear();
  Part<DPStorageForList>("Obtained").ReDoInitialize();  // empty again: one pulse, not two
  Settle();
  EXPECT_EQ(pulses, (std::vector<bool>{false, true}));
}

}  // namespace
}  // namespace project
