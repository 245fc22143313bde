#include <malloc.h>

#include "engine/common.h"

namespace engine {

// Left alone, the C library hands the memory of a closed form or scene back to the system at once, and the next one
// pays for it again with a page fault every 4 KB.
ON_LOAD(HeapTuning) {
  constexpr int kMegabyte = 1 << 20;
  mallopt(M_TRIM_THRESHOLD, 64 * kMegabyte);
  mallopt(M_MMAP_THRESHOLD, 4 * kMegabyte);
}

}  // namespace engine
