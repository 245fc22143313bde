#pragma once

#include "rules/common.h"

namespace rules {

/// The handle of the scene that holds the scene manager, which routes work to the emergency lane; 0 without one, as in
/// a process that shows nothing. The scene manager sets it; the logic's replies are routed by it. Any thread.
class OwnSceneHandle {
 public:
  static int32_t Get() { return s_Handle.load(std::memory_order_relaxed); }
  static void Set(int32_t handle) { s_Handle.store(handle, std::memory_order_relaxed); }

 private:
  static inline std::atomic<int32_t> s_Handle = 0;
};

}  // namespace rules
