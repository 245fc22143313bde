#include <SDL.h>

#include "display/common.h"
#include "display/events/raycaster.h"
#include "display/input/gestures.h"
#include "display/window/screen.h"
#include "engine/frame/application.h"
#include "support/display/drawing_test.h"
#include "support/display/pointer_input.h"

namespace display {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::ThrowsMessage;
using enum TouchPhase;
using RawInput = EngineTest;

TEST_F(RawInput, AClickWithinOneFrameStillShowsEveryPhase) {
  InputFeed::Press({10, 20});
  InputFeed::Release({12, 20});
  InputFeed::Press({30, 30});
  InputFeed::Move({35, 30});
  InputFeed::Move({40, 31});
  std::vector<TouchPhase> phases;
  for (int frame = 0; frame < 5; ++frame) {
    StepFrames();
    ASSERT_EQ(Input::Touches().size(), 1u);
    phases.push_back(Input::Touches()[0].phase);
    if (phases.back() == Moved) EXPECT_EQ(Input::Touches()[0].delta, (Vec2{10, 1}));
  }
  EXPECT_THAT(phases, ElementsAre(Began, Ended, Began, Moved, Stationary));
}

TEST_F(RawInput, FingersKeepTheirIdsAndFreedOnesAreReused) {
  PressAt({1, 1}, 77);
  PressAt({2, 2}, 88);
  ReleaseAt({1, 1}, 77);
  PressAt({3, 3}, 99);
  ASSERT_EQ(Input::Touches().size(), 2u);
  EXPECT_EQ(Input::Touches()[0].fingerId, 1);
  EXPECT_EQ(Input::Touches()[1].fingerId, 0);
  EXPECT_FALSE(Input::MousePosition());

  InputFeed::CancelAll();
  StepFrames();
  EXPECT_EQ(Input::Touches()[1].phase, Canceled);
  EXPECT_FALSE(Input::IsAnyKeyHeld());
}

TEST_F(RawInput, ARepeatIsAKeystrokeButNoNewPress) {
  InputFeed::KeyDown(Key::Shift);
  InputFeed::KeyDown(Key::Left);
  StepFrames();
  EXPECT_TRUE(Input::WasKeyPressed(Key::Left));
  InputFeed::KeyDown(Key::Left);
  StepFrames();
  EXPECT_FALSE(Input::WasKeyPressed(Key::Left));
  EXPECT_TRUE(Input::IsKeyHeld(Key::Left));
  ASSERT_EQ(Input::Keystrokes().size(), 1u);
  EXPECT_TRUE(Input::Keystrokes()[0].shift);

  InputFeed::Compose("ni");
  StepFrames(2);
  EXPECT_EQ(Input::Composition(), "ni");
  TypeText("你");
  EXPECT_EQ(Input::Composition(), "");
  EXPECT_EQ(Input::Keystrokes()[0].text, "你");
}

using WindowInput = DrawingTest;

TEST_F(WindowInput, TheSystemsEventsArriveInTheSameFrameWithYUp) {
  SDL_Event events[] = {{.button = {.type = SDL_MOUSEBUTTONDOWN, .button = SDL_BUTTON_LEFT, .x = 10, .y = 0}},
                        {.key = {.type = SDL_KEYDOWN, .state = SDL_PRESSED, .keysym = {.sym = SDLK_UP}}},
                        {.type = SDL_QUIT}};
  for (SDL_Event& event : events) SDL_PushEvent(&event);
  StepFrames();
  ASSERT_EQ(Input::Touches().size(), 1u);
  EXPECT_EQ(Input::Touches()[0].position, (Vec2{10.5f, 99.5f}));
  EXPECT_TRUE(Input::WasKeyPressed(Key(273)));
  EXPECT_TRUE(Application::IsQuitting());
}

// The display may sleep as the system says unless the game asks it never to, and the game can change its mind.
TEST_F(WindowInput, TheDisplaySleepsUnlessItIsToldNeverTo) {
  const int former = Screen::SleepTimeout();
  StepFrames();
  EXPECT_TRUE(SDL_IsScreenSaverEnabled());
  Screen::SetSleepTimeout(Screen::kNeverSleep);
  StepFrames();
  EXPECT_FALSE(SDL_IsScreenSaverEnabled());
  Screen::SetSleepTimeout(30);
  StepFrames();
  EXPECT_TRUE(SDL_IsScreenSaverEnabled());
  Screen::SetSleepTimeout(former);
}

TEST(WindowOpeningInItsOwnProcess, WithoutADisplayItPointsToHeadless) {
  for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "XDG_RUNTIME_DIR"}) unsetenv(name);
  setenv("WAYLAND_DISPLAY", "/nonexistent", /*overwrite=*/1);
  EXPECT_THAT([] { Window window({}); }, ThrowsMessage<Error>(HasSubstr("--headless")));
}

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
    host->AddComponent<TapRecognizer>();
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

  std::vector<Gesture> seen;
};

TEST_F(Gestures, OneFingerMakesAtMostOne) {
  ClickAt({100, 100});
  EXPECT_THAT(TakeKinds(), ElementsAre(GestureKind::Tap));

  PressAt({100, 100});
  StepSeconds(2.5);
  ReleaseAt({100, 100});
  EXPECT_THAT(TakeKinds(), ElementsAre(GestureKind::LongPress));

  DragBetween({100, 100}, {200, 100}, /*steps=*/100);
  EXPECT_THAT(TakeKinds(), IsEmpty());

  const LeftHalf left;
  DragBetween({600, 100}, {700, 100});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].kind, GestureKind::Swipe);
  EXPECT_TRUE(Same(seen[0].startSelection, left.object));
  EXPECT_FALSE(seen[0].selection);
}

TEST_F(Gestures, TwoFingersAndTheWheelPinch) {
  using enum GesturePhase;
  const auto report = [](GesturePhase phase, float delta) {
    return testing::AllOf(testing::Field(&Gesture::phase, phase), testing::Field(&Gesture::delta, delta));
  };
  PressAt({100, 100}, 1);
  PressAt({200, 100}, 2);
  MoveTo({202, 100}, 2);
  MoveTo({230, 100}, 2);
  MoveTo({110, 100}, 1);
  ReleaseAt({230, 100}, 2);
  ReleaseAt({110, 100}, 1);
  EXPECT_THAT(seen, ElementsAre(report(Started, 0), report(InProgress, 30), report(InProgress, -10), report(Ended, 0)));

  seen.clear();
  InputFeed::TurnWheel(-1);
  StepFrames(2);
  EXPECT_THAT(seen, ElementsAre(report(Started, 0), report(InProgress, -40), report(Ended, 0)));
}

}  // namespace
}  // namespace display
