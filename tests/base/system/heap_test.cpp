#include "base/system/heap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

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

/// The pages that the size-class allocator holds freed but not yet handed back, over all its arenas.
size_t DirtyPages() {
  uint64_t epoch = 1;
  size_t epochSize = sizeof(epoch);
  EXPECT_EQ(mallctl("epoch", &epoch, &epochSize, &epoch, epochSize), 0);
  size_t pages = 0;
  size_t size = sizeof(pages);
  EXPECT_EQ(mallctl("stats.arenas.4096.pdirty", &pages, &size, nullptr, 0), 0);
  return pages;
}

// Freed blocks would otherwise stay with the process for seconds, where a waiting server is measured by what it keeps.
TEST(Heap, GivingBackLeavesNoFreedPagesWithTheProcess) {
  if (kSanitized) GTEST_SKIP() << "a sanitizer's allocator serves this build";
  // Blocks under the size at which the allocator hands memory back at once.
  constexpr size_t kBlock = 1 << 20;
  std::vector<void*> blocks(16);
  for (void*& block : blocks) std::memset(block = std::malloc(kBlock), 1, kBlock);
  for (void* block : blocks) std::free(block);
  const size_t freed = DirtyPages();
  ASSERT_GT(freed, 0u);
  Heap::GiveBackFreeMemory();
  // Another thread of the program may free something meanwhile.
  EXPECT_LT(DirtyPages(), freed / 4);
}

}  // namespace
}  // namespace base
