// The scene component through which the story plays a timeline.
#pragma once

#include "display/timeline/timeline_director.h"
#include "engine/scene/component.h"
#include "project/common.h"

namespace project {

/// Binds its director to the story's timeline points of the same key. Main thread.
class StoryPlayableDirectorPlay : public Component {
  REFLECTED(StoryPlayableDirectorPlay);

 public:
  Weak<TimelineDirector> playableDirector;
  /// Matched against the timeline points' key.
  std::string animatorAsset;

  /// Plays, and with a callback runs it once the director is not playing.
  void Play(std::function<void()> callback);
  void Stop();
  /// Whether a director that the story started still plays. Forgets the ones that stopped.
  static bool HasPlayingPlayableDirector();
  static void ResetPlaying() { s_PlayingPlayableDirectorList.clear(); }

 protected:
  void OnFirstFrame() override;

 private:
  static inline std::vector<Weak<TimelineDirector>> s_PlayingPlayableDirectorList;
};

}  // namespace project
