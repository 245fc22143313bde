// The scene component through which the story sets animation parameters.
#pragma once

#include "display/animation/animator.h"
#include "orvanta/utility/routine_utility.h"
#include "project/bound/story/story_points.h"

namespace project {

/// Registers with the animator points of its story whose key is its own. Main thread.
class StoryAnimatorParameter : public Component, public IStoryAnimatorParameter {
  REFLECTED(StoryAnimatorParameter);

 public:
  int64_t taskId = 0;
  Weak<Animator> animator;
  std::string animatorAsset;

  void SetParameter(const std::string& parameterName, bool parameterValue, bool rebind) override;
  bool IsState(int32_t layerIndex, const std::string& stateName) override;

 protected:
  void OnFirstFrame() override;
  void OnDestroyed() override;

 private:
  /// Retries a boolean that did not take; at most one.
  RoutineHandle m_DelayRoutine;
};

}  // namespace project
