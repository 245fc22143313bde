#pragma once

#include "project/common.h"

namespace project {

/// The uid in its scene of the sprite that the player can interact with now; 0 for none. Main thread.
// TODO(data_provider): the provider itself, which follows the player's interaction trigger each frame and on its
// enter and exit, and publishes the uid; until then whoever finds the target sets it here.
class DPSpriteInteractionInstanceId {
 public:
  static int64_t SpriteUidInInteraction() { return s_SpriteUidInInteraction; }
  /// Raises OnSpriteInInteractionChange when it changes.
  static void SetSpriteUidInInteraction(int64_t uid) {
    if (uid == s_SpriteUidInInteraction) return;
    s_SpriteUidInInteraction = uid;
    OnSpriteInInteractionChange();
  }
  static inline Event<> OnSpriteInInteractionChange;

 private:
  static inline int64_t s_SpriteUidInInteraction = 0;
};

}  // namespace project
