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

}  // namespace
}  // namespace display
