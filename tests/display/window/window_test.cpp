#include "display/window/window.h"
#include "display/common.h"

#include <SDL.h>

#include "display/input/input.h"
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

}  // namespace
}  // namespace display
