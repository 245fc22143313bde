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
  /// Whether a story manager runs; without one, every scene counts as placed.
  static bool StoryRuns() { return s_StoryRuns; }

  static void SetStoryRuns(bool runs) { s_StoryRuns = runs; }
  static void End(int32_t scene) {
    s_Scene = scene;
    OnLoadOver.Raise();
  }

 private:
  friend struct StoryLoadOverReset;
  static inline int32_t s_Scene = 0;
  static inline bool s_StoryRuns = false;
};

}  // namespace project
