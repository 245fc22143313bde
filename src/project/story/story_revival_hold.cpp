// A revival of the player waits while a timeline of the story plays.
#include "project/data_renderer/world/sprites/player_death.h"
#include "project/story/story_timeline.h"

namespace project {

ON_LOAD(StoryHoldsRevival) {
  PlayerRevivalHolds::storyTimelinePlaying = [] { return StoryPlayableDirectorPlay::HasPlayingPlayableDirector(); };
}

}  // namespace project
