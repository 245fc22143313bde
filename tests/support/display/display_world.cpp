// What the screen's modules keep from one test to the next, dropped before each. The programs over the screen name
// island_display_world_cleaned when they link, so that this file is in each of them although no test names it.
#include "display/common.h"
#include "display/render/screen.h"
#include "display/tween/tween.h"
#include "support/base/clean_slate.h"

extern "C" void island_display_world_cleaned() {}

namespace display {

ON_EACH_TEST(DisplayWorld) {
  Tweens::Clear();  // those on values rather than objects outlive the scenes
  Screen::SetSize(1280, 720);
  Screen::SetSafeMargins(0, 0, 0, 0);
  Screen::SetDpi(96);
}

}  // namespace display
