/*
 * Holds the one set of screen values that the whole program reads and writes through static
 * methods. Nothing here acts on a change: the setters only store, and readers see the new value at
 * their next call.
 */
#include "display/render/screen.h"

#include "display/render/bitmap.h"

namespace display {
namespace {

struct {
  int width = 1280;
  int height = 720;
  Vec2 lowerLeftMargin;
  Vec2 upperRightMargin;
  float dpi = 96;
  bool verticalSync = true;
  int sleepTimeout = 0;
} s_Screen;

}  // namespace

int Screen::Width() { return s_Screen.width; }
int Screen::Height() { return s_Screen.height; }
Vec2 Screen::Size() { return {static_cast<float>(Width()), static_cast<float>(Height())}; }

void Screen::SetSize(int width, int height) {
  // A side is at least 1, so a size of 0 by 720 is kept as 1 by 720.
  s_Screen.width = std::clamp(width, 1, Bitmap::kMaxSide);
  s_Screen.height = std::clamp(height, 1, Bitmap::kMaxSide);
}

// Worked out at each call, so it follows both the size and the margins. At 1280 by 720, margins of
// 40 on the left and 30 at the top leave the area from (40, 0) to (1280, 690).
Rect Screen::SafeArea() { return Rect::FromMinMax(s_Screen.lowerLeftMargin, Size() - s_Screen.upperRightMargin); }

void Screen::SetSafeMargins(float left, float bottom, float right, float top) {
  s_Screen.lowerLeftMargin = {left, bottom};
  s_Screen.upperRightMargin = {right, top};
}

float Screen::Dpi() { return s_Screen.dpi; }
void Screen::SetDpi(float dpi) { s_Screen.dpi = dpi; }
bool Screen::VerticalSync() { return s_Screen.verticalSync; }
void Screen::SetVerticalSync(bool on) { s_Screen.verticalSync = on; }
int Screen::SleepTimeout() { return s_Screen.sleepTimeout; }
void Screen::SetSleepTimeout(int seconds) { s_Screen.sleepTimeout = seconds; }

}  // namespace display
