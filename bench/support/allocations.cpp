#include <cstdlib>
#include <new>

#include "support/figure.h"

namespace bench {
namespace {

std::atomic<bool> s_Counting = false;
std::atomic<int64_t> s_Allocations = 0;
std::atomic<int64_t> s_AllocatedBytes = 0;

double Count(const std::function<void()>& work, std::atomic<int64_t>& counter) {
  counter = 0;
  s_Counting = true;
  work();
  s_Counting = false;
  return static_cast<double>(counter);
}

}  // namespace

double Allocations(const std::function<void()>& work) { return Count(work, s_Allocations); }

double AllocatedBytes(const std::function<void()>& work) { return Count(work, s_AllocatedBytes); }

}  // namespace bench

// The thread sanitizer has operators of its own, and no figure is measured under it.
#if !__has_feature(thread_sanitizer)
void* operator new(size_t size) {
  if (bench::s_Counting.load(std::memory_order_relaxed)) {
    ++bench::s_Allocations;
    bench::s_AllocatedBytes += size;
  }
  if (void* memory = std::malloc(size ? size : 1)) return memory;
  throw std::bad_alloc();
}

// The standard library's array form need not come here through the one above: an array counts all the same.
void* operator new[](size_t size) { return operator new(size); }

void operator delete(void* memory) noexcept { std::free(memory); }

void operator delete(void* memory, size_t) noexcept { std::free(memory); }

void operator delete[](void* memory) noexcept { std::free(memory); }

void operator delete[](void* memory, size_t) noexcept { std::free(memory); }
#endif
