// When the story has placed its sprites in a scene: the story writes it, and sprites that restore their own state wait
// for it, so that the story's placement comes first.
#pragma once

#include "project/common.h"

namespace project {

struct StoryLoadOver {
  /// The scene whose story load ended last; 0 before the first.
  static int32_t Scene() { return s_Scene; }
  /// Raised after each end.
  static inline Event<> OnLoadOver;
  static void End(int32_t scene) {
    s_Scene = scene;
    OnLoadOver.Raise();
  }

 private:
  friend struct StoryLoadOverReset;
  static inline int32_t s_Scene = 0;
};

}  // namespace project
