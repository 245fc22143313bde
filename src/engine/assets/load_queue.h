#pragma once

#include "engine/common.h"

namespace engine {

/// The asynchronous loads of assets and scenes. Each runs in the loading phase of a later frame than it was asked for
/// in, in order, as many a frame as the budget allows.
class LoadQueue {
 public:
  /// `tag` is what Waiting lists meanwhile.
  static void Add(std::string tag, Action load);
  static void SetBudget(double seconds);
  static void Clear();
};

}  // namespace engine
