// Private to this folder's .cpp files.
#pragma once

#include <atomic>

#include "display/common.h"
#include "display/navigation/navigation_mesh.h"

namespace display {

class NavigationSurface;

/// A build on its way through the worker. The worker writes the mesh or the error, then `done`.
struct NavigationJob {
  NavigationSnapshot input;
  std::shared_ptr<const NavigationMesh> mesh;
  std::string error;
  std::atomic<bool> done = false;
};

/// Runs builds, one at a time, on a thread of its own, and hands each finished one back to its surface early in the
/// main thread's frame.
class NavigationBuilds {
 public:
  static std::shared_ptr<NavigationJob> Post(NavigationSurface& surface, NavigationSnapshot input);
  static void HandBack();
  /// Drops what is waiting, and joins the thread.
  static void Stop();
};

}  // namespace display
