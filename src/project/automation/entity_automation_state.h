#pragma once

#include "project/common.h"

namespace project {

/// What automation tells the rest of the game about its state. Main thread.
class EntityAutomationState {
 public:
  /// Whether automated work waits for bubbles that the player lacks.
  // TODO(automation): the scheduler sets it; until automation runs it stays false.
  static bool BubbleNoEnough() { return s_BubbleNoEnough; }
  static void SetBubbleNoEnough(bool lacking) {
    if (std::exchange(s_BubbleNoEnough, lacking) != lacking) OnBubbleNoEnoughStateChanged(lacking);
  }

  [[clang::no_destroy]] static inline Event<bool> OnBubbleNoEnoughStateChanged;

 private:
  static inline bool s_BubbleNoEnough = false;
};

}  // namespace project
