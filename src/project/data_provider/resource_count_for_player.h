#pragma once

#include "project/common.h"

namespace project {

/// How much of a resource the player has.
class DPResourceCountForPlayer {
 public:
  /// A currency's amount; else the stacks of the tid in the backpack and, through the container table's `children`,
  /// in every container below it. With `onlyMainContainer`, storages and what lies below them count nothing.
  static int64_t GetBackpackResourceCount(bool onlyMainContainer, Tid resourceTid);
  /// The containers that count: the backpack and those below it, each once.
  static std::vector<Tid> BackpackContainers(bool onlyMainContainer);
};

}  // namespace project
