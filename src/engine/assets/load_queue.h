#pragma once

#include "engine/common.h"

namespace engine {

/// The asynchronous loads of assets and scenes. Each runs in the loading phase of a later frame than it was asked for
/// in, in order, as many a frame as the budget allows.
class LoadQueue {
 public:
  /// `tag` is what Waiting lists meanwhile.
  static void Add(std::string tag, Action load);
  /// A load spread over frames: `step` runs once a frame, in its turn, until it returns true, and stays on the list as
  /// one entry all along, so that a frame in which it only waits costs next to nothing.
  static void AddSteps(std::string tag, std::function<bool()> step);
  /// Seconds of a frame that the queued loads may take; the one that crosses it is the frame's last.
  static void SetBudget(double seconds);
  static double Budget();
  static void Clear();
};

}  // namespace engine
