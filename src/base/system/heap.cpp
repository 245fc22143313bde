#include "base/system/heap.h"

#include <malloc.h>

#include "base/common.h"

// The size-class allocator's control, found only where the program links it.
extern "C" int mallctl(const char* name, void* old, size_t* oldSize, void* value, size_t size) __attribute__((weak));

namespace base {

bool Heap::IsSizeClassed() { return mallctl != nullptr; }

void Heap::GiveBackFreeMemory() {
  if (!IsSizeClassed()) {
    malloc_trim(0);
    return;
  }
  // Every arena's unused pages, at once rather than as they age. 4096 names all arenas.
  mallctl("arena.4096.purge", nullptr, nullptr, nullptr, 0);
}

// Left alone, the C library hands the memory of a closed form or scene back to the system at once, and the next one
// pays for it again with a page fault every 4 KB. The size-class allocator keeps freed pages for some seconds already.
ON_LOAD(HeapTuning) {
  if (Heap::IsSizeClassed()) return;
  constexpr int kMegabyte = 1 << 20;
  mallopt(M_TRIM_THRESHOLD, 64 * kMegabyte);
  mallopt(M_MMAP_THRESHOLD, 4 * kMegabyte);
}

}  // namespace base
