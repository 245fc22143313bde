#include <cstdlib>

#include "support/common.h"

int main(int argc, char** argv) {
  // No test needs a display or a sound card.
  setenv("SDL_VIDEODRIVER", "offscreen", /*overwrite=*/1);
  setenv("SDL_AUDIODRIVER", "dummy", /*overwrite=*/1);
  testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
