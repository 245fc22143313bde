#pragma once

#include "rules/common.h"

namespace rules {

/// Whether the player dropped a resource in a scene, to pick it up again: one that comes back so is no gain. The
/// scenes' record answers, and says so at load; without it nothing was dropped. Any thread.
class DroppedResources {
 public:
  using Check = bool (*)(Uid resourceUid);

  static void SetCheck(Check check) { s_Check = check; }
  static bool ByPlayer(Uid resourceUid) {
    const Check check = s_Check.load();
    return check && check(resourceUid);
  }

 private:
  static inline std::atomic<Check> s_Check = nullptr;
};

}  // namespace rules
