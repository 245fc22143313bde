#pragma once

#include "project/common.h"

namespace display {
class Renderer;
}  // namespace display

namespace project {

class SpriteBase;

/// Shows and hides renderers that are not the sprite's own together with a scene sprite.
class SpriteVisibleBinder : public Component {
  REFLECTED(SpriteVisibleBinder);

 public:
  Weak<SpriteBase> sprite;
  std::vector<Weak<Renderer>> renderers;

 protected:
  void OnCreated() override;
  void OnDestroyed() override;

 private:
  void OnVisibleChange(Ptr<SpriteBase> sprite, bool visible);
};

}  // namespace project
