#pragma once

#include "project/common.h"

namespace project {

/// Whose ship is on display. Main thread.
// TODO(scene): make this the manager that shows another player's ship, and sets these two.
class OtherPlayerDisplayManager {
 public:
  static inline int64_t RoleUid = 0;
  static inline Event<> RoleChanged;
};

}  // namespace project
