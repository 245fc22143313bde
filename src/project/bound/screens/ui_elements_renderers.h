// Renderers of UI elements that the game's start-up or other components name.
#pragma once

#include "binding/renderer/renderer.h"
#include "display/ui/graphics/image.h"
#include "project/common.h"
#include "project/ui/layout/image_fitters.h"

namespace project {

/// Shows or hides every listed object together.
class DRSceneObjectActiveMultiple : public RendererOf<Boolean> {
  REFLECTED(DRSceneObjectActiveMultiple);

 public:
  /// (object, active): told just before each object's active flag is set.
  static Callback<void(Ptr<SceneObject>, bool)> DoActive;

  std::vector<Weak<SceneObject>> sceneObjects;
  /// Nothing of the objects is drawn before the first decision.
  bool hideOnDefault = false;

 private:
  void OnCreated() override;
  void OnFirstFrame() override;
  void OnEnabled() override;
  void Execute() override;

  bool DefaultState() { return Initialized() && dataProvider.Or(false); }
  void Apply(const Ptr<SceneObject>& object, bool active);
  static bool UnderCanvas(const Ptr<SceneObject>& object);
  static void SetCulled(const Ptr<SceneObject>& object, bool culled);
};

/// Shows the sprite of that name in an image. Its OnSpriteSet is never raised for an empty name.
class DRSetImageSprite : public WithSourceType<WatchingRenderer, String>, public IImageSpriteSetter {
  REFLECTED(DRSetImageSprite);

 public:
  Weak<Image> targetImage;
  binding::Input<String> dpSprite;
  /// Its sprites stay loaded for good.
  bool persistent = false;
  bool asyncLoad = false;
  /// Without a sprite, an image is otherwise a plain rectangle.
  bool hideOnNull = true;

 private:
  void OnCreated() override;
  void Execute() override;
  void Dispose() override;
  void Show(const std::string& requested, const Ref<Sprite>& sprite);
};

}  // namespace project
