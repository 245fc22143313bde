#pragma once

#include "display/common.h"

namespace display {

/// What the game draws on: the inside of the window or, without one, a surface of 1280 by 720. Positions on it are
/// pixels from its lower left. The window keeps these values up to date; tests set them. Main thread only.
class Screen {
 public:
  static int Width();
  static int Height();
  static Vec2 Size();
  /// Sides are kept within what can be drawn.
  static void SetSize(int width, int height);

  /// The part that no notch or rounded corner hides.
  static Rect SafeArea();
  static void SetSafeMargins(float left, float bottom, float right, float top);

  /// Pixels to the inch.
  static float Dpi();
  static void SetDpi(float dpi);

  /// Whether the window waits for the display before it shows a frame.
  static bool VerticalSync();
  static void SetVerticalSync(bool on);

  /// Seconds without input until the display may sleep. A desktop keeps its own time, and only heeds kNeverSleep.
  static constexpr int kNeverSleep = -1;
  static int SleepTimeout();
  static void SetSleepTimeout(int seconds);
};

}  // namespace display
