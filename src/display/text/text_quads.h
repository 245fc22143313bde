#pragma once

#include "display/common.h"
#include "display/text/glyph_atlas.h"
#include "display/text/text_layout.h"
#include "display/text/text_sprites.h"

namespace display {

struct TextQuad {
  Rect rect;
  Rect uv;
  /// The index of the character that it belongs to.
  int character = 0;
  /// For a sprite, which of its frames this is. Otherwise -1.
  int frame = -1;
};

/// A layout's glyphs, sprites and lines at one resolution, in the order of their characters. They lie on whole pixels
/// when the layout's origin does.
struct TextQuads {
  Ref<Texture> texture;
  std::vector<TextQuad> quads;

  /// `sprites` are those that the layout was measured with.
  static TextQuads Build(const TextLayout& layout, Ptr<const TextSprites> sprites, float pixelsPerUnit);
};

}  // namespace display
