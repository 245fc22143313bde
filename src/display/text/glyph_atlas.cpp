/*
 * Packs glyphs and sprites into one texture, on shelves stacked along y and each filled along x.
 * Both Find methods look in their cache, then make the picture and pass it to Add, which takes a
 * place from ShelfWithRoom and pastes. Without room they return nullopt and cache nothing, so the
 * same request can be made of a new atlas.
 */
#include "display/text/glyph_atlas.h"

namespace display {
namespace {

/// White, so that filtering does not darken the edges of glyphs.
constexpr Rgba32 kAtlasBlank{255, 255, 255, 0};
constexpr int kAtlasGap = 1;
constexpr int kShelfHeightStep = 4;

Ref<GlyphAtlas> s_CurrentAtlas;

Bitmap GlyphPicture(const GlyphBitmap& glyph) {
  Bitmap picture(glyph.width, glyph.height);
  auto coverage = glyph.coverage.begin();
  // The first row of coverage lands at the highest y, as boxes are measured from the lower left.
  for (int y = glyph.height - 1; y >= 0; --y) {
    for (int x = 0; x < glyph.width; ++x) picture.SetPixel(x, y, {255, 255, 255, *coverage++});
  }
  return picture;
}

/// Each pixel counts by its alpha, and by how much of it lies in `area`.
Rgba32 AverageColor(const Bitmap& source, const Rect& area) {
  Rgba sum;
  // The limits are held to the bitmap because rounding can put the end of the last area just past
  // its edge.
  for (int y = FloorToInt32(area.y); y < std::min(CeilToInt32(area.Max().y), source.Height()); ++y) {
    for (int x = FloorToInt32(area.x); x < std::min(CeilToInt32(area.Max().x), source.Width()); ++x) {
      const Rect covered = area.Intersection({static_cast<float>(x), static_cast<float>(y), 1, 1});
      const Rgba color = source.Pixel(x, y).ToRgba();
      sum = sum + color.WithAlpha(1) * (color.a * covered.width * covered.height);
    }
  }
  // An opaque red pixel beside a clear one, in an area of 2 by 1, gives sum.a = 1: full red at
  // alpha 0.5. A wholly clear area would divide by zero.
  return sum.a > 0 ? Rgba32::From((sum * (1 / sum.a)).WithAlpha(sum.a / (area.width * area.height))) : kAtlasBlank;
}

/// Shrunk to `height`, but never enlarged.
Bitmap SpritePicture(const Sprite& sprite, int height) {
  const Rect& rect = sprite.TextureRect();
  // A sprite of 100 by 50 becomes 40 by 20 for height 20, and stays as it is for height 80.
  const Vec2i wanted = RoundToVec2i(rect.Size() * std::min(1.f, height / rect.height));
  Bitmap picture(std::max(1, wanted.x), std::max(1, wanted.y));
  const Vec2 step = rect.Size() / ToVec2(Vec2i{picture.Width(), picture.Height()});
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      const Rect area{rect.x + x * step.x, rect.y + y * step.y, step.x, step.y};
      picture.SetPixel(x, y, AverageColor(sprite.GetTexture()->Pixels(), area));
    }
  }
  return picture;
}

}  // namespace

GlyphAtlas::GlyphAtlas(int side) : m_Texture(Make<Texture>(Bitmap::Filled(side, side, kAtlasBlank))) {
  // The rectangle is a single point in the middle of a 3 by 3 block, so filtering does not reach
  // the blank pixels around it. This waits for the constructor's body because Add needs m_Shelves,
  // which is constructed after m_SolidUv.
  m_SolidUv = Rect::FromCenter(Add(Bitmap::Filled(3, 3, Rgba32::White()), {}).value().uv.Center(), {});
}

const Ref<GlyphAtlas>& GlyphAtlas::Current() {
  if (!s_CurrentAtlas) StartNew(kUsualSide);
  return s_CurrentAtlas;
}

void GlyphAtlas::StartNew(int side) { s_CurrentAtlas = Make<GlyphAtlas>(side); }

std::optional<GlyphAtlas::Entry> GlyphAtlas::Find(const Typeface& typeface, const GlyphRequest& request) {
  const std::pair key(typeface.Id(), request);
  if (const auto known = m_Glyphs.find(key); known != m_Glyphs.end()) return known->second;

  const GlyphBitmap glyph = typeface.Rasterize(request);
  // A glyph without coverage, or one too large for any atlas, gets an empty Entry that is cached.
  // That keeps it apart from nullopt, which means no room.
  const bool drawable = !glyph.coverage.empty() && std::max(glyph.width, glyph.height) < kLargestSide;
  const auto entry = drawable ? Add(GlyphPicture(glyph), {glyph.left, glyph.top - glyph.height}) : Entry();
  if (entry) m_Glyphs.emplace(key, *entry);
  return entry;
}

std::optional<GlyphAtlas::Entry> GlyphAtlas::Find(const Ref<Sprite>& sprite, int pixelHeight) {
  std::map<int, Entry>& sizes = m_Sprites[sprite];
  if (const auto known = sizes.find(pixelHeight); known != sizes.end()) return known->second;

  const auto entry = Add(SpritePicture(*sprite, pixelHeight), {});
  if (entry) sizes.emplace(pixelHeight, *entry);
  return entry;
}

std::optional<GlyphAtlas::Entry> GlyphAtlas::Add(const Bitmap& picture, Vec2i lowerLeft) {
  const Vec2i size{picture.Width(), picture.Height()};
  Shelf* shelf = ShelfWithRoom(size.x + kAtlasGap, size.y + kAtlasGap);
  if (!shelf) return std::nullopt;

  const Vec2i place{shelf->used, shelf->y};
  shelf->used += size.x + kAtlasGap;
  m_Texture->Paste(picture, place.x, place.y);
  return Entry{.uv = Rect::FromMinMax(ToVec2(place) / m_Texture->Size(), ToVec2(place + size) / m_Texture->Size()),
               .box = Rect::FromMinMax(ToVec2(lowerLeft), ToVec2(lowerLeft + size))};
}

GlyphAtlas::Shelf* GlyphAtlas::ShelfWithRoom(int width, int height) {
  const int side = m_Texture->Width();
  // Rounding up lets pictures of nearly equal height share a shelf: 13 pixels and the gap make 14,
  // which becomes 16.
  height = (height + kShelfHeightStep - 1) / kShelfHeightStep * kShelfHeightStep;
  for (Shelf& shelf : m_Shelves) {
    if (shelf.height == height && shelf.used + width <= side) return &shelf;
  }
  const int top = m_Shelves.empty() ? kAtlasGap : m_Shelves.back().y + m_Shelves.back().height;
  if (top + height > side || kAtlasGap + width > side) return nullptr;
  // The pointer holds until another shelf is added, as the vector may then move; Add uses it at
  // once.
  return &m_Shelves.emplace_back(Shelf{.y = top, .height = height, .used = kAtlasGap});
}

}  // namespace display
