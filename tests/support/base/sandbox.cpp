#include "support/base/sandbox.h"

#include <cstdlib>

#include "support/base/temp_folder.h"

namespace base {

void EnterSandbox() {
  // Created first, so it outlives the statics that save something when the process ends.
  static const TempFolder home;
  setenv("XDG_DATA_HOME", home.Root().c_str(), /*overwrite=*/1);
  setenv("SDL_VIDEODRIVER", "offscreen", /*overwrite=*/1);
  setenv("SDL_AUDIODRIVER", "dummy", /*overwrite=*/1);
  // Tests run side by side already, and the thread sanitizer cannot follow the threads of the software rasteriser.
  setenv("LP_NUM_THREADS", "0", /*overwrite=*/1);
  setenv("no_proxy", "*", /*overwrite=*/1);
}

}  // namespace base
