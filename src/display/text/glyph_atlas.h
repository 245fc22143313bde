#pragma once

#include "display/common.h"
#include "display/render/sprite.h"
#include "display/text/typeface.h"

namespace display {

/// One texture with glyphs and inline sprites, each at the size it is drawn at. Nothing in it ever moves: a full atlas
/// is succeeded by an empty one, and lives on while some text still uses it. Main thread only.
class GlyphAtlas : public RefCounted {
 public:
  static constexpr int kUsualSide = 1024;
  static constexpr int kLargestSide = 4096;

  struct Entry {
    Rect uv;
    /// What it covers in pixels, with the pen at the origin.
    Rect box;
  };

  explicit GlyphAtlas(int side);

  /// The one that new texts share, and so are drawn in one batch.
  static const Ref<GlyphAtlas>& Current();
  static void StartNew(int side);

  const Ref<Texture>& GetTexture() const { return m_Texture; }
  /// Opaque white, for lines.
  const Rect& SolidUv() const { return m_SolidUv; }

  // Both add what is not there yet, and give nothing when there is no room for it.
  std::optional<Entry> Find(const Typeface& typeface, const GlyphRequest& request);
  std::optional<Entry> Find(const Ref<Sprite>& sprite, int pixelHeight);

 private:
  /// A row of pictures of about one height.
  struct Shelf {
    int y = 0;
    int height = 0;
    int used = 0;
  };

  std::optional<Entry> Add(const Bitmap& picture, Vec2i lowerLeft);
  Shelf* ShelfWithRoom(int width, int height);

  Ref<Texture> m_Texture;
  Rect m_SolidUv;
  std::vector<Shelf> m_Shelves;
  std::map<std::pair<uint32_t, GlyphRequest>, Entry> m_Glyphs;
  std::unordered_map<Weak<Sprite>, std::map<int, Entry>> m_Sprites;
};

}  // namespace display
