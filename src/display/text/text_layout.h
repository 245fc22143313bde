#pragma once

#include "display/common.h"
#include "display/text/markup.h"
#include "display/text/typeface.h"

namespace display {

enum class TextAlignment { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

struct TextCharacter : MarkupCharacter {
  /// None for a character that draws no glyph: a blank, a control or a sprite.
  const Typeface* typeface = nullptr;
  uint32_t glyph = 0;
  /// How far it reaches to the right of, above and below its `position`.
  float advance = 0;
  float ascent = 0;
  float descent = 0;
  bool mayStartLine = false;

  /// Its left end, on the baseline.
  Vec2 position;
  int line = 0;
};

struct TextLine {
  /// Its characters are [first, end), trailing blanks and the line feed included.
  int first = 0;
  int end = 0;
  /// Its left end, on the baseline.
  Vec2 position;
  /// Without trailing blanks.
  float width = 0;
  float ascent = 0;
  float descent = 0;
};

/// Where the characters of a text stand, with y up. It draws nothing and is the same at every resolution.
class TextLayout {
 public:
  /// How far an inline sprite reaches above and below the baseline, in ems.
  static constexpr float kSpriteAscent = 0.9f;
  static constexpr float kSpriteDescent = 0.2f;
  static constexpr float kUnlimited = std::numeric_limits<float>::infinity();

  /// A sprite's width over its height, or nothing when there is no such sprite.
  using SpriteShape = std::function<std::optional<float>(const SpriteTag&)>;

  /// Measures the characters. `typeface` must outlive the layout. Missing sprites become hollow boxes.
  TextLayout(Markup markup, const Typeface& typeface, float lineSpacing = 1, const SpriteShape& spriteShape = {});

  /// The room that the text needs when its lines are wrapped at `width`. Zero for the empty text.
  Vec2 Measure(float width = kUnlimited) const;
  /// Breaks the text into lines and places them. What does not fit sticks out.
  void Arrange(const Rect& box, TextAlignment alignment, bool wrap);

  const std::vector<TextCharacter>& Characters() const { return m_Characters; }
  const TextStyle& StyleOf(const TextCharacter& character) const { return m_Markup.styles[character.style]; }
  const std::vector<SpriteTag>& Sprites() const { return m_Markup.sprites; }

  // These answer for the last Arrange.

  /// At least one, even for the empty text.
  const std::vector<TextLine>& Lines() const { return m_Lines; }
  /// Around all lines.
  Rect Extent() const;
  /// As wide as the character and as high as its line.
  Rect CharacterBox(int index) const;
  /// The id of the link under the point.
  std::optional<std::string> LinkAt(Vec2 point) const;
  /// The gap before character `index`, or after the last: without width, and as high as its line.
  Rect CaretBox(int index) const;
  /// The index of the gap nearest to the point.
  int CaretAt(Vec2 point) const;

 private:
  void MeasureCharacter(TextCharacter& character, const SpriteShape& spriteShape) const;
  void KernCharacters();
  int EndOfLine(int first, float width) const;
  TextLine MeasureLine(int first, int end) const;
  float BaselineDistance(const TextLine& upper, const TextLine& lower) const;
  /// Left-aligned, and hanging from y = 0.
  std::vector<TextLine> BreakLines(float width) const;

  Markup m_Markup;  // its characters have gone to m_Characters
  const Typeface* m_Typeface;
  float m_LineSpacing;
  std::vector<TextCharacter> m_Characters;
  std::vector<TextLine> m_Lines;
};

}  // namespace display
