/*
 * Submits the sprite as one tinted quad; `sprite` must be set, which ShowsIn checks before Collect
 * calls Draw.
 */
#include "display/render/components/sprite_renderer.h"

namespace display {

DESCRIBE(SpriteRenderer, "Engine").Field(FIELD(sprite)).Field(FIELD(color));

void SpriteRenderer::Draw(DrawList& list, const View&) {
  list.AddQuad(sprite->LocalRect(), sprite->Uv(), ToWorld(), PaintOf(0, sprite->GetTexture().Get()), color);
}

}  // namespace display
