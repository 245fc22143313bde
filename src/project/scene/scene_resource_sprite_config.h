#pragma once

#include "display/animation/animator_controller.h"
#include "display/audio/sound_assets.h"
#include "engine/scene/component.h"
#include "project/common.h"

namespace project {

/// The settings that every resource lying in a scene shares: its shadow, its sparkle, its jump and the physics of a
/// throw. The last one created is the one in use.
class SceneResourceSpriteConfig : public Component {
  REFLECTED(SceneResourceSpriteConfig);

 public:
  static Ptr<SceneResourceSpriteConfig> Instance() { return s_Instance; }

  /// The sprite shown under every resource.
  std::string ShadowAsset;
  /// Units per second along the throw direction.
  float InitSpeed = 16;
  float Drag = 4;
  Ref<AnimatorController> JumpAnimatorController;
  /// Played when a thrown resource is made.
  Ref<SoundEvent> eventAsset;
  /// The template of the sparkle marker.
  std::string twinkleTip;

 protected:
  void OnCreated() override;

 private:
  static inline Weak<SceneResourceSpriteConfig> s_Instance;
};

}  // namespace project
