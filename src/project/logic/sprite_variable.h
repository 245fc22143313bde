#pragma once

#include "engine/scene/component.h"
#include "project/common.h"

namespace engine {
class AnimatorController;
class SoundEvent;
}  // namespace engine

namespace project {

class SpriteVariableAsset;

/// The declared class of each sprite variable; the values themselves live on the sprites, which make them on first use.
/// The last one created is the one in use.
class SpriteVariable : public Component {
  REFLECTED(SpriteVariable);

 public:
  static Ptr<SpriteVariable> Instance() { return s_Instance; }

  /// None for an id without a declaration, or whose asset has not loaded yet.
  const TypeInfo* GetVariableType(int64_t id) const { return m_VariableMap.GetOr(id); }

  std::vector<std::string> assets;

 protected:
  void OnCreated() override { s_Instance = this; }
  void OnFirstFrame() override;

 private:
  void Declare(Ptr<SpriteVariableAsset> asset);

  static inline Weak<SpriteVariable> s_Instance;

  OrderedMap<int64_t, const TypeInfo*> m_VariableMap;
};

/// What the resource sprites lying in a scene share: their shadow and twinkle tip, and how a thrown one flies and
/// sounds. The last one created is the one in use.
class SceneResourceSpriteConfig : public Component {
  REFLECTED(SceneResourceSpriteConfig);

 public:
  static Ptr<SceneResourceSpriteConfig> Instance() { return s_Instance; }

  std::string ShadowAsset;
  /// Units a second, along the throw's direction.
  float InitSpeed = 16;
  float Drag = 4;
  Ref<engine::AnimatorController> JumpAnimatorController;
  Ref<engine::SoundEvent> eventAsset;
  /// A template, copied for a sprite that has no tip.
  std::string twinkleTip;

 protected:
  void OnCreated() override;

 private:
  static inline Weak<SceneResourceSpriteConfig> s_Instance;
};

}  // namespace project
