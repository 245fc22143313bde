#include "support/base/sandbox.h"

#include <cstdlib>

#include "support/base/temp_folder.h"

namespace base {

namespace {

const TempFolder& Home() {
  // Created first, so it outlives the statics that save something when the process ends.
  static const TempFolder home;
  return home;
}

}  // namespace

void ClearSandbox() {
  for (const auto& entry : std::filesystem::directory_iterator(Home().Root())) std::filesystem::remove_all(entry);
}

void EnterSandbox() {
  const TempFolder& home = Home();
  setenv("XDG_DATA_HOME", home.Root().c_str(), /*overwrite=*/1);
  setenv("SDL_VIDEODRIVER", "offscreen", /*overwrite=*/1);
  setenv("SDL_AUDIODRIVER", "dummy", /*overwrite=*/1);
  // Tests run side by side already, and the thread sanitizer cannot follow the threads of the software rasteriser.
  setenv("LP_NUM_THREADS", "0", /*overwrite=*/1);
  setenv("no_proxy", "*", /*overwrite=*/1);
}

}  // namespace base
