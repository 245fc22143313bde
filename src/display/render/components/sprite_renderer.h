#pragma once

#include "display/common.h"
#include "display/render/components/renderer.h"
#include "display/render/sprite.h"

namespace display {

/// Draws a sprite with its pivot on the object. A negative scale mirrors it.
class SpriteRenderer : public Renderer {
  REFLECTED(SpriteRenderer);

 public:
  Ref<Sprite> sprite;
  /// Sprites that differ only in this are still drawn together.
  Rgba color = Rgba::White();

  Bounds LocalBounds() const override { return sprite ? sprite->LocalBounds() : Bounds{}; }
  bool ShowsIn(const View& view) const override { return sprite && Renderer::ShowsIn(view); }
  void Draw(DrawList& list, const View& view) override;
};

}  // namespace display
