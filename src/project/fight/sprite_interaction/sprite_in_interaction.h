// The sprite that the player can interact with now.
#pragma once

#include "project/common.h"

namespace project {

/// The process-wide choice of the sprite that the player can interact with now, by its uid in its scene; the
/// highlights and tips follow it. The interaction data provider makes the choice. Main thread.
class SpriteInInteraction {
 public:
  /// 0 for none.
  static int64_t Uid() { return s_Uid; }
  /// Raises Changed when it changes.
  static void Set(int64_t uid) {
    if (uid == s_Uid) return;
    s_Uid = uid;
    Changed();
  }
  static inline Event<> Changed;

 private:
  static inline int64_t s_Uid = 0;
};

}  // namespace project
