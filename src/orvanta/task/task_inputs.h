#pragma once

#include "orvanta/common.h"

namespace orvanta {

/// The whole game's rule for the inputs of tasks: the resources that the player hands in to complete them.
class TaskInputs {
 public:
  /// Whether the player holds the inputs of all these tasks together. A task without inputs asks for nothing.
  static bool Enough(std::span<const Tid> taskTids);
};

}  // namespace orvanta
