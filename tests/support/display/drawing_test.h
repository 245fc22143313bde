#pragma once

#include "display/common.h"
#include "display/render/components/camera.h"
#include "display/render/sprite.h"
#include "display/window/window.h"
#include "support/engine/engine_test.h"

namespace display {

void PrintTo(Rgba32 color, std::ostream* out);

/// Matches a colour within `tolerance` on every channel.
testing::Matcher<Rgba32> IsAbout(Rgba32 color, int tolerance = 2);

/// A sprite of one colour.
Ref<Sprite> SolidSprite(Rgba32 color, int width, int height, float pixelsPerUnit = 1);

/// An engine test whose frames are really drawn, off screen.
class DrawingTest : public EngineTest {
 public:
  // These also serve other fixtures that have a Window.

  /// A main camera that shows one world unit as one pixel, with the world's origin at the screen's lower left.
  static Ptr<Camera> AddPixelCamera(Rgba background = Rgba::Black());
  /// Steps a frame and returns the screen. Its pixels count from the lower left.
  static Bitmap DrawFrame();
  /// For a person to look at: writes `screenshots/NAME.png` in the build folder.
  static void SaveScreenshot(std::string_view name);

 protected:
  explicit DrawingTest(int width = 200, int height = 100);

 private:
  Window m_Window;
};

}  // namespace display
