#pragma once

#include "orvanta/common.h"

namespace orvanta {

/// Positive, and never given to another thread; 0 stands for no thread.
inline int32_t CurrentThreadId() {
  static constinit std::atomic<int32_t> last = 0;
  static constinit thread_local int32_t id = 0;
  if (id == 0) [[unlikely]]
    id = ++last;
  return id;
}

}  // namespace orvanta
