// A revival of the player waits while a timeline of the story plays.
#include "project/bound/player/player_death_renderers.h"
#include "project/bound/story/story_timeline.h"

namespace project {

ON_LOAD(StoryHoldsRevival) {
  PlayerRevivalHolds::storyTimelinePlaying = [] { return StoryPlayableDirectorPlay::HasPlayingPlayableDirector(); };
}

}  // namespace project
