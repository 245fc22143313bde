#include "display/window/window.h"
#include "display/common.h"

#include <SDL.h>

#include "display/input/input.h"
#include "display/render/screen.h"
#include "support/display/drawing_test.h"

namespace display {
namespace {

using WindowTest = DrawingTest;

// The system's input method is on while text is entered, each time that it is, and off between.
TEST_F(WindowTest, TheInputMethodIsOnWhileTextIsEntered) {
  for (int entry = 0; entry < 2; ++entry) {
    Input::StartTextEntry({10, 10, 2, 20});
    StepFrames();
    EXPECT_TRUE(SDL_IsTextInputActive()) << entry;
    Input::StopTextEntry();
    StepFrames();
    EXPECT_FALSE(SDL_IsTextInputActive()) << entry;
  }
}

// A sleep timeout of never keeps the screen saver off, and any other lets the desktop's own time rule again.
TEST_F(WindowTest, TheScreenSaverIsHeldOffOnlyWhileTheDisplayMayNeverSleep) {
  for (const int timeout : {Screen::kNeverSleep, 30, Screen::kNeverSleep, 0}) {
    Screen::SetSleepTimeout(timeout);
    StepFrames();
    EXPECT_EQ(SDL_IsScreenSaverEnabled(), timeout != Screen::kNeverSleep) << timeout;
  }
}

// A finger on a touch screen presses, moves and lifts as itself, at its place counted from the screen's lower left.
TEST_F(WindowTest, AFingerOnATouchScreenPressesMovesAndLifts) {
  // Mouse events made into touches give even a machine without a touch screen one that counts as direct.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "1");
  ASSERT_EQ(SDL_GetTouchDeviceType(SDL_MOUSE_TOUCHID), SDL_TOUCH_DEVICE_DIRECT);
  const auto touch = [](Uint32 type, float x, float y) {
    SDL_Event event{.tfinger = {.type = type, .touchId = SDL_MOUSE_TOUCHID, .fingerId = 7, .x = x, .y = y}};
    event.tfinger.pressure = 0.5f;
    SDL_PushEvent(&event);
    StepFrames();
    return Input::Touches().empty() ? Touch{.phase = TouchPhase::Canceled} : Input::Touches()[0];
  };
  const Touch down = touch(SDL_FINGERDOWN, 0.25f, 0.25f);
  EXPECT_EQ(down.phase, TouchPhase::Began);
  EXPECT_EQ(down.position, (Vec2{50, 75}));
  EXPECT_FALSE(down.isMouse);
  EXPECT_EQ(down.pressure, 0.5f);
  const Touch moved = touch(SDL_FINGERMOTION, 0.5f, 0.5f);
  EXPECT_EQ(moved.phase, TouchPhase::Moved);
  EXPECT_EQ(moved.position, (Vec2{100, 50}));
  EXPECT_EQ(touch(SDL_FINGERUP, 0.5f, 0.5f).phase, TouchPhase::Ended);
  StepFrames();
  EXPECT_TRUE(Input::Touches().empty());
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
}

// Only the left button makes the mouse a touch: the others neither press it nor lift it.
TEST_F(WindowTest, OnlyTheLeftMouseButtonPressesAndLifts) {
  const auto button = [](Uint32 type, Uint8 which) {
    SDL_Event event{.button = {.type = type, .button = which, .x = 20, .y = 30}};
    SDL_PushEvent(&event);
    StepFrames();
    return Input::Touches().empty() ? std::nullopt : std::optional(Input::Touches()[0]);
  };
  EXPECT_FALSE(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT));
  const std::optional<Touch> down = button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
  ASSERT_TRUE(down);
  EXPECT_TRUE(down->isMouse);
  EXPECT_EQ(down->position, (Vec2{20.5f, 69.5f}));
  const std::optional<Touch> held = button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT);
  ASSERT_TRUE(held);
  EXPECT_FALSE(held->IsOver()) << "the right button let go, the left is still down";
  const std::optional<Touch> up = button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
  ASSERT_TRUE(up);
  EXPECT_EQ(up->phase, TouchPhase::Ended);
}

}  // namespace
}  // namespace display
