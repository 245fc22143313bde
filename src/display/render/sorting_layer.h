#pragma once

#include "display/common.h"

namespace display {

/// A named band of the drawing order. Its id is also its rank: lower ids are drawn first.
struct SortingLayer {
  std::string_view name;
  int32_t id;
};

inline constexpr SortingLayer kSortingLayers[] = {{"Background", -2}, {"Ground", -1}, {"Default", 0},
                                                  {"Sprite", 1},      {"Sky", 2},     {"UI", 3}};

/// The default layer's id for a name that no layer has.
constexpr int32_t SortingLayerId(std::string_view name) {
  for (const SortingLayer& layer : kSortingLayers) {
    if (layer.name == name) return layer.id;
  }
  return 0;
}

}  // namespace display
