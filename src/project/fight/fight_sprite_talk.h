// Speech bubbles over sprites, with a template for each sprite type.
#pragma once

#include "engine/scene/component.h"
#include "project/common.h"

namespace project {

class SpriteAlive;

/// The component that started last serves every bubble. Main thread.
class FightSpriteTalk : public Component {
  REFLECTED(FightSpriteTalk);

 public:
  struct Talk {
    RECORD(Talk);

    int64_t spriteType = 0;
    /// The bubble's template.
    std::string template_;
  };

  std::vector<Talk> talks;

  /// Puts a bubble with the text over the sprite for `time` ms (0: it stays); `callback` hears when it ends. Nothing,
  /// and no callback, when a piece is missing.
  static void ShowTalk(Ptr<SpriteAlive> spriteAlive, std::string text, uint32_t time,
                       std::function<void(Ptr<SpriteAlive>)> callback = {});

 protected:
  void OnFirstFrame() override { s_Instance = this; }

 private:
  static inline Weak<FightSpriteTalk> s_Instance;
};

}  // namespace project
