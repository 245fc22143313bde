/*
 * Feeds made-up pointer, key and text events to Input and checks what it reports frame by frame.
 * Events wait in InputFeed or in SDL's queue until StepFrames takes them in, so the checks come
 * after a step. An event that would hide an earlier one waits for a later frame.
 */
#include <SDL.h>

#include "display/common.h"
#include "display/render/screen.h"
#include "engine/frame/application.h"
#include "support/display/drawing_test.h"
#include "support/display/pointer_input.h"

namespace display {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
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
  // Five events fill only four frames: the two moves merge into one delta, from (30, 30) to (40,
  // 31), which is (10, 1). The fifth frame has no event left and reports Stationary.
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
  // Finger 88 moves to the front of the list but keeps id 1; finger 99 comes after it with id 0,
  // which finger 77 gave up.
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
  // A second KeyDown with no KeyUp between counts as a repeat, so only the keystroke list shows
  // it.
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

// A key let go in the frame that pressed it waits a frame, so that the press is seen; what comes after it waits too,
// and arrives once the key is up.
TEST_F(RawInput, AKeyTappedWithinOneFrameIsPressedThenLetGo) {
  InputFeed::KeyDown(Key::Space);
  InputFeed::KeyUp(Key::Space);
  InputFeed::KeyDown(Key::Left);
  StepFrames();
  EXPECT_TRUE(Input::WasKeyPressed(Key::Space));
  EXPECT_FALSE(Input::IsKeyHeld(Key::Left));
  StepFrames();
  EXPECT_FALSE(Input::IsKeyHeld(Key::Space));
  EXPECT_TRUE(Input::WasKeyPressed(Key::Left));
  EXPECT_TRUE(InputFeed::IsDrained());
}

using WindowInput = DrawingTest;

TEST_F(WindowInput, TheSystemsEventsArriveInTheSameFrameWithYUp) {
  SDL_Event events[] = {{.button = {.type = SDL_MOUSEBUTTONDOWN, .button = SDL_BUTTON_LEFT, .x = 10, .y = 0}},
                        {.key = {.type = SDL_KEYDOWN, .state = SDL_PRESSED, .keysym = {.sym = SDLK_UP}}},
                        {.type = SDL_QUIT}};
  for (SDL_Event& event : events) SDL_PushEvent(&event);
  StepFrames();
  ASSERT_EQ(Input::Touches().size(), 1u);
  // SDL counts rows from the top, Input from the bottom, and both coordinates go to the middle of
  // the pixel: row 0 of 100 becomes 99.5.
  EXPECT_EQ(Input::Touches()[0].position, (Vec2{10.5f, 99.5f}));
  EXPECT_TRUE(Input::WasKeyPressed(Key(273)));
  EXPECT_TRUE(Application::IsQuitting());
}

// The display may sleep as the system says unless the game asks it never to, and the game can change its mind.
TEST_F(WindowInput, TheDisplaySleepsUnlessItIsToldNeverTo) {
  // The timeout belongs to no one test, so it is put back at the end for those that run later.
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
  // The changed variables outlast the test, so whatever runs later in this process sees them too.
  setenv("WAYLAND_DISPLAY", "/nonexistent", /*overwrite=*/1);
  EXPECT_THAT([] { Window window({}); }, ThrowsMessage<Error>(HasSubstr("--headless")));
}

}  // namespace
}  // namespace display
