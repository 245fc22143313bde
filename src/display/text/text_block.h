#pragma once

#include "base/object/change.h"
#include "display/common.h"
#include "display/render/mesh.h"
#include "display/text/font.h"
#include "display/text/text_quads.h"

namespace display {

/// What UIText and WorldText have in common: a text, how it is set, and which of it shows. Layout and glyphs are worked
/// out when they are asked for, and kept until something that they depend on changes. Main thread only.
class TextBlock {
 public:
  static constexpr int kAllCharacters = std::numeric_limits<int>::max();

  /// With its tags.
  const std::string& Text() const { return m_Text; }
  void SetText(std::string text) {
    if (Change(m_Text, std::move(text))) ForgetLayout();
  }
  /// Without its tags.
  std::string PlainText() const;

  /// When off, tags are shown as they stand.
  bool IsRichText() const { return m_RichText; }
  void SetRichText(bool on) {
    if (Change(m_RichText, on)) ForgetLayout();
  }
  /// None for the default typeface.
  const Ref<Font>& GetFont() const { return m_Font; }
  void SetFont(Ref<Font> font);
  void SetSprites(Ref<TextSprites> sprites);
  float FontSize() const { return m_FontSize; }
  void SetFontSize(float size) {
    if (Change(m_FontSize, size)) ForgetLayout();
  }
  TextAlignment Alignment() const { return m_Alignment; }
  void SetAlignment(TextAlignment alignment) {
    if (Change(m_Alignment, alignment)) ForgetLayout();
  }
  bool Wraps() const { return m_Wrap; }
  void SetWraps(bool on) {
    if (Change(m_Wrap, on)) ForgetLayout();
  }

  /// Up to date at once, also on an inactive object; valid until the next change. Positions are in the text's own
  /// space.
  const TextLayout& GetLayout() const;
  /// Code points and sprites; tags do not count.
  int CharacterCount() const { return static_cast<int>(Measured().Characters().size()); }
  /// The room that the text needs when it is given `width`.
  Vec2 PreferredSize(float width = TextLayout::kUnlimited) const;

  /// The characters after this many keep their places, but are not drawn. A new text leaves it as it is.
  int VisibleCharacters() const { return m_VisibleCharacters; }
  void SetVisibleCharacters(int count);

  /// Multiplies one character's colour, until the text changes. Cheap enough for every frame. A bad index does nothing.
  void SetCharacterTint(int index, Rgba tint);
  void SetCharacterAlpha(int index, float alpha) { SetCharacterTint(index, Rgba::White().WithAlpha(alpha)); }
  void ClearCharacterTints();

 protected:
  ~TextBlock() = default;

  /// Adds the fields to the description of a component.
  template <class Self>
  static void DescribeText(Description type) {
    type.Field(FIELD_AS(m_Text, "text"))
        .Field(FIELD_AS(m_RichText, "richText"))
        .Field(FIELD_AS(m_Font, "font"))
        .Field(FIELD_AS(m_Sprites, "sprites"))
        .Field(FIELD_AS(m_FontSize, "fontSize"))
        .Field(FIELD_AS(m_Bold, "bold"))
        .Field(FIELD_AS(m_Italic, "italic"))
        .Field(FIELD_AS(m_Alignment, "alignment"))
        .Field(FIELD_AS(m_Wrap, "wrap"))
        .Field(FIELD_AS(m_LineSpacing, "lineSpacing"));
  }

  /// Where the text is set.
  virtual Rect TextBox() const = 0;
  /// The mesh is out of date, and with `resized` the preferred size as well.
  virtual void OnTextChanged(bool resized) = 0;

  /// For when the fields were written without their setters. An animation does that in every frame.
  void CheckTextFields();
  /// Adds the visible characters to `mesh`, and returns the texture to draw them with.
  Ref<Texture> BuildTextMesh(Mesh& mesh, Rgba color, float pixelsPerUnit);
  /// Turns animated sprites to their frames for a time in seconds.
  void AnimateSprites(double time);

 private:
  /// All that a layout depends on, but for its box.
  using Settings = std::tuple<std::string, bool, Font*, TextSprites*, float, bool, bool, TextAlignment, bool, float>;

  Settings CurrentSettings() const;
  void ForgetLayout();
  TextLayout& Measured() const;
  std::optional<float> SpriteShape(const SpriteTag& tag) const;
  Rgba ColorOf(const TextQuad& quad, Rgba color) const;

  std::string m_Text;
  bool m_RichText = true;
  Ref<Font> m_Font;
  Ref<TextSprites> m_Sprites;
  float m_FontSize = 24;
  bool m_Bold = false;
  bool m_Italic = false;
  TextAlignment m_Alignment = TextAlignment::TopLeft;
  bool m_Wrap = true;
  float m_LineSpacing = 1;

  int m_VisibleCharacters = kAllCharacters;
  std::vector<Rgba> m_Tints;
  double m_SpriteTime = 0;
  /// Whether the last mesh holds a sprite that has several frames.
  bool m_Animated = false;

  // Each stage is made from the one before it.
  mutable Settings m_LayoutSettings;
  mutable std::optional<TextLayout> m_Layout;
  mutable Ref<TextSprites> m_LayoutSprites;
  mutable std::optional<Rect> m_ArrangedIn;
  mutable std::optional<TextQuads> m_Quads;
  float m_QuadsPixelsPerUnit = 0;
};

}  // namespace display
