/*
 * Takes a text from its fields to a mesh in stages: markup and measured characters, then lines
 * placed in a box, then quads for one resolution. Each stage is built when it is asked for and
 * kept until its own inputs change. Changes go to OnTextChanged, which says whether the preferred
 * size may have changed too. Tints, the visible count and the sprite time act only on the last
 * step, so they leave the layout alone.
 */
#include "display/text/text_block.h"

#include "base/text/text.h"

namespace display {
namespace {

int FrameAt(const SpriteTag& tag, double time) {
  // Counts from the start of the range, not from sprite 0. For sprites 4 to 7 at 8 per second,
  // 0.75 seconds make 6 steps, and 6 modulo 4 is frame 2.
  return ToInt32(std::fmod(time * tag.framesPerSecond, tag.last - tag.first + 1.0));
}

}  // namespace

DESCRIBE_ENUM(TextAlignment, "Engine", TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight);

std::string TextBlock::PlainText() const {
  std::string text;
  for (const TextCharacter& character : Measured().Characters()) AppendCodePoint(text, character.code);
  return text;
}

void TextBlock::SetFont(Ref<Font> font) {
  m_Font = std::move(font);
  ForgetLayout();
}

void TextBlock::SetSprites(Ref<TextSprites> sprites) {
  m_Sprites = std::move(sprites);
  ForgetLayout();
}

TextBlock::Settings TextBlock::CurrentSettings() const {
  return {m_Text, m_RichText, m_Font.Get(), m_Sprites.Get(), m_FontSize,
          m_Bold, m_Italic,   m_Alignment,  m_Wrap,          m_LineSpacing};
}

void TextBlock::CheckTextFields() {
  // The layout still holds, but a field outside these settings may have been written, so the mesh
  // is renewed anyway.
  if (m_Layout && m_LayoutSettings == CurrentSettings()) return OnTextChanged(false);
  ForgetLayout();
}

void TextBlock::ForgetLayout() {
  m_Layout.reset();
  // This also retires the quads: with no box on record, GetLayout must arrange again, and it drops
  // them then.
  m_ArrangedIn.reset();
  m_Tints.clear();
  m_Animated = false;
  OnTextChanged(true);
}

TextLayout& TextBlock::Measured() const {
  if (m_Layout) return *m_Layout;
  m_LayoutSettings = CurrentSettings();
  const float size = m_FontSize > 0 ? std::min(m_FontSize, TextStyle::kMaxSize) : 0;
  const TextStyle style{.size = size, .bold = m_Bold, .italic = m_Italic};
  Markup markup = m_RichText ? Markup::Parse(m_Text, style) : Markup::Plain(m_Text, style);
  // Must be set before the layout is built, as its constructor calls SpriteShape, which reads it.
  m_LayoutSprites = m_Sprites || markup.sprites.empty() ? m_Sprites : TextSprites::Default();
  return m_Layout.emplace(std::move(markup), m_Font ? m_Font->GetTypeface() : Typeface::Default(), m_LineSpacing,
                          [this](const SpriteTag& tag) { return SpriteShape(tag); });
}

std::optional<float> TextBlock::SpriteShape(const SpriteTag& tag) const {
  const auto frames = m_LayoutSprites->Frames(tag);
  if (frames.empty()) return std::nullopt;
  // The first frame sets the shape for the whole animation, so the text does not shift as it
  // plays.
  return frames.front()->TextureRect().width / frames.front()->TextureRect().height;
}

const TextLayout& TextBlock::GetLayout() const {
  TextLayout& layout = Measured();
  if (const Rect box = TextBox(); m_ArrangedIn != box) {
    layout.Arrange(box, m_Alignment, m_Wrap);
    m_ArrangedIn = box;
    m_Quads.reset();
  }
  return layout;
}

Vec2 TextBlock::PreferredSize(float width) const { return Measured().Measure(m_Wrap ? width : TextLayout::kUnlimited); }

void TextBlock::SetVisibleCharacters(int count) {
  if (std::exchange(m_VisibleCharacters, count) != count) OnTextChanged(false);
}

void TextBlock::SetCharacterTint(int index, Rgba tint) {
  if (index < 0 || index >= CharacterCount()) return;
  m_Tints.resize(CharacterCount(), Rgba::White());
  if (std::exchange(m_Tints[index], tint) != tint) OnTextChanged(false);
}

void TextBlock::ClearCharacterTints() {
  if (!std::exchange(m_Tints, {}).empty()) OnTextChanged(false);
}

// Needs `m_Layout`, which BuildTextMesh has made by calling GetLayout first.
Rgba TextBlock::ColorOf(const TextQuad& quad, Rgba color) const {
  // Colour tags and sprites bring their own colour, but fade with the text.
  const Rgba fade = Rgba::White().WithAlpha(color.a);
  const auto& tagColor = m_Layout->StyleOf(m_Layout->Characters()[quad.character]).color;
  if (tagColor) color = *tagColor * fade;
  if (quad.frame >= 0) color = fade;
  return m_Tints.empty() ? color : color * m_Tints[quad.character];
}

Ref<Texture> TextBlock::BuildTextMesh(Mesh& mesh, Rgba color, float pixelsPerUnit) {
  const TextLayout& layout = GetLayout();
  if (!m_Quads || m_QuadsPixelsPerUnit != pixelsPerUnit) {
    m_Quads = TextQuads::Build(layout, m_LayoutSprites, pixelsPerUnit);
    m_QuadsPixelsPerUnit = pixelsPerUnit;
  }

  m_Animated = false;
  for (const TextQuad& quad : m_Quads->quads) {
    // Ends at the first hidden character, which relies on the quads being in the order of the
    // characters.
    if (quad.character >= m_VisibleCharacters) break;
    // Stands before the frame check, since quads that are skipped now still show that there are
    // more frames to turn to.
    m_Animated |= quad.frame > 0;
    const int sprite = layout.Characters()[quad.character].sprite;
    if (quad.frame >= 0 && quad.frame != FrameAt(layout.Sprites()[sprite], m_SpriteTime)) continue;
    mesh.AddQuad(quad.rect, quad.uv, Rgba32::From(ColorOf(quad, color)));
  }
  return m_Quads->texture;
}

void TextBlock::AnimateSprites(double time) {
  const double before = std::exchange(m_SpriteTime, time);
  const auto turns = [&](const SpriteTag& tag) { return FrameAt(tag, before) != FrameAt(tag, time); };
  // Reports a change only when some sprite reaches another frame, so most calls between two frames
  // of a slow animation cost no new mesh.
  if (m_Animated && std::ranges::any_of(Measured().Sprites(), turns)) OnTextChanged(false);
}

}  // namespace display
