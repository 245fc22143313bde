#pragma once

#include "display/common.h"

namespace display {

/// A texture's share of the graphics card. It may be destroyed on any thread, and after its device.
struct TextureHandle {
  TextureHandle() = default;
  TextureHandle(const TextureHandle&) = delete;
  TextureHandle& operator=(const TextureHandle&) = delete;
  ~TextureHandle();

  void MarkStale(int firstRow, int endRow);

  /// The serial number of the device that the names belong to; 0 before the first upload.
  int device = 0;
  unsigned texture = 0;
  unsigned framebuffer = 0;
  /// The rows that have changed since the last upload.
  int staleFirst = 0;
  int staleEnd = 0;
};

}  // namespace display
