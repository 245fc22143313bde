#pragma once

namespace base {

/// The process's allocator. Every program allocates through a size-class allocator, except a sanitized build, which
/// brings its own; the C library's stands in wherever the former is absent.
class Heap {
 public:
  /// Whether the size-class allocator serves this process.
  static bool IsSizeClassed();
  /// Hands the memory of freed blocks back to the system: for a process about to wait, so that it keeps no more than
  /// it holds. Any thread.
  static void GiveBackFreeMemory();
};

}  // namespace base
