/*
 * Turns a measured text into textured quads. TextQuads::Build runs a QuadBuilder over the
 * characters; it looks up each glyph and sprite frame in the glyph atlas, works out positions in
 * pixels and stores them back in layout units. When the atlas has no room, the partial result is
 * dropped, a new atlas is started and the whole text is built again by a fresh builder, which
 * picks up the atlas that is then current.
 */
#include "display/text/text_quads.h"

namespace display {
namespace {

/// Larger glyphs are magnified from this size.
constexpr int kLargestGlyphPixels = 256;
/// In small proportional type, whole-pixel positions would make the spacing visibly uneven.
constexpr int kLargestPhasedPixels = 40;
constexpr char32_t kFirstWideCode = 0x2E80;

// In ems; heights are above the baseline.
constexpr float kRuleThickness = 0.06f;
constexpr float kUnderlineHeight = -0.19f;
constexpr float kStrikethroughHeight = 0.28f;

/// Works in pixels, and stores quads in the layout's units.
class QuadBuilder {
 public:
  QuadBuilder(const TextLayout& layout, Ptr<const TextSprites> sprites, float pixelsPerUnit)
      : m_Layout(layout), m_Sprites(sprites), m_Scale(pixelsPerUnit), m_Atlas(GlyphAtlas::Current()) {}

  /// False when the atlas ran out of room.
  bool Build() {
    for (const TextCharacter& character : m_Layout.Characters()) {
      if (character.typeface && !AddGlyph(character)) return false;
      if (character.sprite >= 0 && !AddSprite(character)) return false;
      if (m_Layout.StyleOf(character).underline) AddRule(character, kUnderlineHeight);
      if (m_Layout.StyleOf(character).strikethrough) AddRule(character, kStrikethroughHeight);
    }
    return true;
  }

  TextQuads Take() { return {m_Atlas->GetTexture(), std::move(m_Quads)}; }

 private:
  float EmOf(const TextCharacter& character) const { return m_Layout.StyleOf(character).size * m_Scale; }
  // Halves go up on both sides of zero, 2.5 to 3 and -2.5 to -2, so steps stay even across the
  // origin.
  float Snapped(float units) const { return std::floor(units * m_Scale + 0.5f); }

  void Add(const TextCharacter& character, Vec2 corner, Vec2 size, const Rect& uv, int frame = -1) {
    const Rect rect = Rect::FromMinMax(corner / m_Scale, (corner + size) / m_Scale);
    // Worked out from the address, so `character` must refer into the layout's own list and not to
    // a copy.
    const auto index = static_cast<int>(&character - m_Layout.Characters().data());
    if (!rect.IsEmpty()) m_Quads.push_back({rect, uv, index, frame});
  }

  bool AddGlyph(const TextCharacter& character) {
    const TextStyle& style = m_Layout.StyleOf(character);
    const float em = EmOf(character);
    GlyphRequest request{.glyph = character.glyph,
                         .pixelSize = std::min(RoundToInt32(em), kLargestGlyphPixels),
                         .bold = style.bold,
                         .italic = style.italic};
    // Type too small to round to one pixel draws nothing but counts as done; false would start a
    // new atlas.
    if (request.pixelSize < 1) return true;

    Vec2 pen{Snapped(character.position.x), Snapped(character.position.y)};
    if (request.pixelSize <= kLargestPhasedPixels && character.code < kFirstWideCode) {
      // Rounds to the nearest third of a pixel by adding half a step first: 10.3 becomes 10.47, so
      // pen 10 with phase 1; 10.9 becomes 11.07, so pen 11 with phase 0.
      const float x = character.position.x * m_Scale + 0.5f / GlyphRequest::kPhases;
      pen.x = std::floor(x);
      request.phase = ToInt32((x - pen.x) * GlyphRequest::kPhases);
    }

    const auto entry = m_Atlas->Find(*character.typeface, request);
    if (!entry) return false;
    // An em of 512 pixels is rasterised at 256 and its box doubled; up to 256 the box keeps its
    // size.
    const float magnification = std::max(1.f, em / kLargestGlyphPixels);
    Add(character, pen + entry->box.Min() * magnification, entry->box.Size() * magnification, entry->uv);
    return true;
  }

  bool AddSprite(const TextCharacter& character) {
    const float em = EmOf(character);
    const Vec2 corner{Snapped(character.position.x),
                      Snapped(character.position.y) - RoundHalfEven(TextLayout::kSpriteDescent * em)};
    const Vec2 size{Snapped(character.advance),
                    RoundHalfEven((TextLayout::kSpriteAscent + TextLayout::kSpriteDescent) * em)};
    for (int frame = 0; const Ref<Sprite>& sprite : m_Sprites->Frames(m_Layout.Sprites()[character.sprite])) {
      // Only the atlas picture is limited in height; the quad keeps its full size. All frames
      // share one place and differ by number.
      const auto entry = m_Atlas->Find(sprite, Clamp(ToInt32(size.y), 1, kLargestGlyphPixels));
      if (!entry) return false;
      Add(character, corner, size, entry->uv, frame++);
    }
    return true;
  }

  /// Each character has its own piece of a line, so that the line appears and fades with it.
  void AddRule(const TextCharacter& character, float height) {
    const TextLine& line = m_Layout.Lines()[character.line];
    const float em = EmOf(character);
    const float left = Snapped(character.position.x);
    // Cut at the line's width, so what hangs past it gets no rule. Ends snap as positions do, so
    // adjoining pieces meet.
    const float right = Snapped(std::min(character.position.x + character.advance, line.position.x + line.width));
    Add(character, {left, Snapped(character.position.y) + RoundHalfEven(height * em)},
        {right - left, std::max(1.f, RoundHalfEven(kRuleThickness * em))}, m_Atlas->SolidUv());
  }

  const TextLayout& m_Layout;
  Weak<const TextSprites> m_Sprites;
  float m_Scale;
  Ref<GlyphAtlas> m_Atlas;
  std::vector<TextQuad> m_Quads;
};

}  // namespace

TextQuads TextQuads::Build(const TextLayout& layout, Ptr<const TextSprites> sprites, float pixelsPerUnit) {
  // A text has one texture, so it must fit one atlas. What even the largest cannot hold is cut short.
  for (int side = GlyphAtlas::kUsualSide;; side *= 2) {
    QuadBuilder builder(layout, sprites, pixelsPerUnit);
    // `side` is the size of the next atlas, so once it is past the largest, the largest has been
    // tried. With limits of 1024 and 4096, the attempts are the current atlas, 1024, 2048 and
    // 4096.
    if (builder.Build() || side > GlyphAtlas::kLargestSide) return builder.Take();
    GlyphAtlas::StartNew(side);
  }
}

}  // namespace display
