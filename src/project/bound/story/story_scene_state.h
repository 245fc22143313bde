// Scene components that follow a story's scene state.
#pragma once

#include "project/bound/story/story_points.h"

namespace project {

class SpriteBase;

/// Applies a named scene state to one target, with a polarity and a state of its own at start. Main thread.
class StorySceneState : public Component, public IStorySceneState {
  REFLECTED(StorySceneState);

 public:
  enum class DefaultState : int32_t { None, True, False };

  /// The owning story's task tid, a dot, and the point's name.
  std::string sceneState;
  /// Order among the scene-state components of one object, lowest first.
  int32_t priority = 0;
  DefaultState defaultState = DefaultState::None;
  /// Whether the state applies as it is (true) or inverted.
  bool status = true;

  void SetState(bool state) override;

 protected:
  void OnFirstFrame() override;
  void OnDestroyed() override;
  virtual bool HasTarget() const = 0;
  virtual void Apply(bool value) = 0;

 private:
  /// Calls `action` on every point of this component's key.
  void ForEachPoint(const std::function<void(StoryPointSceneState&)>& action);
  bool m_IsStart = false;
};

class StorySceneStateForComponentEnable : public StorySceneState {
  REFLECTED(StorySceneStateForComponentEnable);

 public:
  Weak<Component> targetComponent;

 protected:
  bool HasTarget() const override { return static_cast<bool>(targetComponent); }
  void Apply(bool value) override;
};

class StorySceneStateForObjectActive : public StorySceneState {
  REFLECTED(StorySceneStateForObjectActive);

 public:
  Weak<SceneObject> targetObject;

 protected:
  bool HasTarget() const override { return static_cast<bool>(targetObject); }
  void Apply(bool value) override;
};

class StorySceneStateForSpriteInteractionState : public StorySceneState {
  REFLECTED(StorySceneStateForSpriteInteractionState);

 public:
  Weak<SpriteBase> spriteBase;

 protected:
  bool HasTarget() const override;
  void Apply(bool value) override;
};

}  // namespace project
