// When a task that a character is connected to counts as complete. The talk manager asks it to choose the talk that
// a character opens for a task, and the character's task controls ask it for their flags.
#pragma once

#include "rules/common.h"

namespace rules {

struct SpriteTaskCompletion {
  /// False for a task that has not been started. Main thread.
  static bool CheckComplete(Tid spriteId, Tid taskId);

  /// The main mission's judgement of a talk task, which its handle installs; without it the framework's stands.
  static inline bool (*MainMissionComplete)(Tid taskId) = nullptr;
};

}  // namespace rules
