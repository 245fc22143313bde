#include "display/events/gestures.h"
#include "display/common.h"
#include "display/events/raycaster.h"
#include "support/display/drawing_test.h"
#include "support/display/pointer_input.h"

namespace display {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// Finds one object in the left half of the screen.
class LeftHalf : public Raycaster {
 public:
  LeftHalf() { SetCasting(true); }
  void Raycast(Vec2 point, std::vector<RaycastHit>& hits) override {
    if (point.x < 640) hits.push_back({object});
  }
  Weak<SceneObject> object = SceneObject::Create("Left");
};

class Gestures : public EngineTest {
 protected:
  Gestures() {
    const Ptr<SceneObject> host = SceneObject::Create("Gestures");
    tap = host->AddComponent<TapRecognizer>();
    host->AddComponent<SwipeRecognizer>();
    host->AddComponent<LongPressRecognizer>();
    host->AddComponent<PinchRecognizer>();
    for (const auto recognizer : host->FindComponents<GestureRecognizer>()) {
      recognizer->OnGesture.Add([this](const Gesture& gesture) { seen.push_back(gesture); });
    }
  }

  std::vector<GestureKind> TakeKinds() {
    std::vector<GestureKind> kinds;
    for (const Gesture& gesture : std::exchange(seen, {})) kinds.push_back(gesture.kind);
    return kinds;
  }

  Weak<TapRecognizer> tap;
  std::vector<Gesture> seen;
};

TEST_F(Gestures, OneFingerMakesAtMostOne) {
  ClickAt({100, 100});
  EXPECT_THAT(TakeKinds(), ElementsAre(GestureKind::Tap));

  // A tap may stray as far and last as long as its recognizer allows.
  PressAt({100, 100});
  MoveTo({120, 100});
  ReleaseAt({120, 100});
  EXPECT_THAT(TakeKinds(), ElementsAre(GestureKind::Tap));
  ClickAt({100, 100});
  ASSERT_EQ(seen.size(), 1u);
  tap->maxSeconds = seen[0].seconds;
  seen.clear();
  ClickAt({100, 100});
  EXPECT_THAT(TakeKinds(), ElementsAre(GestureKind::Tap));
  tap->maxSeconds = 0.5f;

  PressAt({100, 100});
  StepSeconds(2.5);
  ReleaseAt({100, 100});
  EXPECT_THAT(TakeKinds(), ElementsAre(GestureKind::LongPress));

  DragBetween({100, 100}, {200, 100}, /*steps=*/100);
  EXPECT_THAT(TakeKinds(), IsEmpty());

  // A press is long once it has been held for its whole second, not only after it.
  PressAt({100, 100});
  StepFrames(2, 0.5);
  EXPECT_THAT(TakeKinds(), ElementsAre(GestureKind::LongPress));
  ReleaseAt({100, 100});
  TakeKinds();

  // A long press may stray as far as its recognizer allows.
  PressAt({100, 100});
  MoveTo({120, 100});
  StepFrames(2, 0.5);
  EXPECT_THAT(TakeKinds(), ElementsAre(GestureKind::LongPress));
  ReleaseAt({120, 100});
  TakeKinds();

  const LeftHalf left;
  DragBetween({600, 100}, {700, 100});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].kind, GestureKind::Swipe);
  EXPECT_TRUE(Same(seen[0].startSelection, left.object));
  EXPECT_FALSE(seen[0].selection);
  seen.clear();

  // A swipe may be as short as its recognizer allows.
  const Ptr<SwipeRecognizer> swipe = tap->Owner()->FindComponent<SwipeRecognizer>();
  DragBetween({100, 100}, {100 + swipe->minDistance, 100});
  EXPECT_THAT(TakeKinds(), ElementsAre(GestureKind::Swipe));

  // And as slow: here it goes a hundred pixels at exactly its least speed.
  swipe->minSpeed = 200;
  InputFeed::Press({100, 100});
  StepFrames(1, 0.25);
  InputFeed::Move({200, 100});
  StepFrames(1, 0.25);
  InputFeed::Release({200, 100});
  StepFrames(1, 0.25);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].seconds, 0.5f);
  EXPECT_EQ(seen[0].kind, GestureKind::Swipe);
}

TEST_F(Gestures, TwoFingersAndTheWheelPinch) {
  using enum GesturePhase;
  const auto report = [](GesturePhase phase, float delta) {
    return testing::AllOf(testing::Field(&Gesture::phase, phase), testing::Field(&Gesture::delta, delta));
  };
  PressAt({100, 100}, 1);
  PressAt({200, 100}, 2);
  MoveTo({202, 100}, 2);
  MoveTo({205, 100}, 2);  // the gap has changed by the least distance itself
  MoveTo({230, 100}, 2);
  MoveTo({110, 100}, 1);
  ReleaseAt({230, 100}, 2);
  ReleaseAt({110, 100}, 1);
  EXPECT_THAT(seen, ElementsAre(report(Started, 0), report(InProgress, 5), report(InProgress, 25),
                                report(InProgress, -10), report(Ended, 0)));

  seen.clear();
  InputFeed::TurnWheel(-1);
  StepFrames(2);
  EXPECT_THAT(seen, ElementsAre(report(Started, 0), report(InProgress, -40), report(Ended, 0)));
}

}  // namespace
}  // namespace display
