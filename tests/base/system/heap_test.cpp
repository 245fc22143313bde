#include "base/system/heap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

extern "C" int mallctl(const char* name, void* old, size_t* oldSize, void* value, size_t size) __attribute__((weak));

namespace base {
namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer) || __has_feature(thread_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

/// What this thread has allocated through the size-class allocator so far.
uint64_t AllocatedByThisThread() {
  uint64_t allocated = 0;
  size_t size = sizeof(allocated);
  EXPECT_EQ(mallctl("thread.allocated", &allocated, &size, nullptr, 0), 0);
  return allocated;
}

// A program whose C library's malloc came first would still find the control, and allocate beside it.
TEST(Heap, EveryAllocationOfAnUnsanitizedProgramGoesThroughTheSizeClassedAllocator) {
  if (kSanitized) GTEST_SKIP() << "a sanitizer's allocator serves this build";
  ASSERT_TRUE(Heap::IsSizeClassed());
  const uint64_t before = AllocatedByThisThread();
  void* block = std::malloc(1 << 20);
  std::memset(block, 1, 1 << 20);
  const uint64_t after = AllocatedByThisThread();
  std::free(block);
  EXPECT_GE(after - before, 1u << 20);
  Heap::GiveBackFreeMemory();
}

}  // namespace
}  // namespace base
