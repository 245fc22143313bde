// A guide is known by the id of its global variable; its table rows have that id with the top bit flipped.
#pragma once

#include <cstdint>

namespace project {

/// From a guide's tid to its variable's id, and back: the flip undoes itself.
constexpr int64_t FlipGuideId(int64_t id) {
  return static_cast<int64_t>(static_cast<uint64_t>(id) ^ (uint64_t{1} << 63));
}

}  // namespace project
