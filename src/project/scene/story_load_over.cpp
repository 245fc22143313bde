/*
 * Sets the recorded scene back to 0 on a fresh start, through a friend.
 */
#include "project/scene/story_load_over.h"

#include "base/system/fresh_start.h"

namespace project {

struct StoryLoadOverReset {
  static void Reset() { StoryLoadOver::s_Scene = 0; }
};

ON_FRESH_START(StoryLoadOver) { StoryLoadOverReset::Reset(); }

}  // namespace project
