/*
 * Measures each character once, when the layout is made, and then breaks and places lines from
 * those advances as often as asked. Measuring for a width works on a temporary list of lines,
 * while arranging replaces the stored lines and writes a position and line number into each
 * character. The queries for boxes, links and carets read those, so they need an Arrange after
 * construction. Lines are first laid out downwards from y = 0 and then shifted into the box.
 */
#include "display/text/text_layout.h"

#include "display/text/line_breaks.h"

namespace display {
namespace {

constexpr char32_t kMissingSpriteCode = U'□';
constexpr int kSpacesPerTab = 4;
/// A text must fit the width that it was measured to need, also after that width has been through a layout group.
constexpr float kWrapTolerance = 1.0005f;

Rect BoxOnLine(const TextLine& line, float x, float width) {
  return {x, line.position.y - line.descent, width, line.ascent + line.descent};
}

Rect ExtentOfLines(const std::vector<TextLine>& lines) {
  // Needs at least one line, which BreakLines and the constructor both provide.
  Vec2 min = lines.front().position;
  Vec2 max = min;
  for (const TextLine& line : lines) {
    const Rect box = BoxOnLine(line, line.position.x, line.width);
    min = Min(min, box.Min());
    max = Max(max, box.Max());
  }
  return Rect::FromMinMax(min, max);
}

/// How much of the spare room lies to the left of the text, and how much above it.
Vec2 SpareRoomShare(TextAlignment alignment) {
  // Relies on the enum running row by row, three to a row. Top is 1 and gives (0.5, 0);
  // BottomRight is 8 and gives (1, 1).
  const int index = static_cast<int>(alignment);
  return ToVec2(Vec2i{index % 3, index / 3}) / 2;
}

}  // namespace

TextLayout::TextLayout(Markup markup, const Typeface& typeface, float lineSpacing, const SpriteShape& spriteShape)
    : m_Markup(std::move(markup)), m_Typeface(&typeface), m_LineSpacing(lineSpacing) {
  std::u32string codes;
  m_Characters.reserve(m_Markup.characters.size());
  for (const MarkupCharacter& character : std::exchange(m_Markup.characters, {})) {
    m_Characters.push_back({character});
    MeasureCharacter(m_Characters.back(), spriteShape);
    codes += character.code;
  }
  // Runs after the loop because kerning needs the typeface and glyph of both neighbours.
  KernCharacters();

  const std::vector<bool> breaks = FindLineBreaks(codes);
  for (size_t i = 0; i < breaks.size(); ++i) m_Characters[i].mayStartLine = breaks[i];
  // Gives the queries an empty line to work with before the first Arrange.
  m_Lines = {MeasureLine(0, 0)};
}

void TextLayout::MeasureCharacter(TextCharacter& character, const SpriteShape& spriteShape) const {
  const TextStyle& style = StyleOf(character);
  // Set ahead of the early returns, so that sprites and ignorable characters have a height too. It
  // comes from the text's own typeface even if another one supplies the glyph, which keeps line
  // heights even.
  character.ascent = m_Typeface->Ascent() * style.size;
  character.descent = m_Typeface->Descent() * style.size;

  char32_t code = character.code;
  if (character.sprite >= 0) {
    if (const auto aspect = spriteShape ? spriteShape(m_Markup.sprites[character.sprite]) : std::nullopt) {
      // A sprite is 1.1 em high, so one twice as wide as high takes 44 units at size 20.
      character.advance = *aspect * (kSpriteAscent + kSpriteDescent) * style.size;
      return;
    }
    // From here on it is an ordinary glyph, and later stages do not look for a sprite. Its `code`
    // stays as it was.
    character.sprite = -1;
    code = kMissingSpriteCode;
  }
  if (IsIgnorable(code)) return;
  if (code == U'\t') {
    character.advance = kSpacesPerTab * m_Typeface->Advance(m_Typeface->GlyphOf(U' ')) * style.size;
    return;
  }

  const Typeface& typeface = m_Typeface->GlyphOf(code) != 0 ? *m_Typeface : Typeface::Covering(code);
  character.glyph = typeface.GlyphOf(code);
  const float advance = typeface.Advance(character.glyph);
  // Characters without an advance, such as combining marks, must not gain one by being bold.
  character.advance = (style.bold && advance > 0 ? advance + Typeface::kBoldWidening : advance) * style.size;
  if (!IsBreakingSpace(code)) character.typeface = &typeface;
}

void TextLayout::KernCharacters() {
  for (size_t i = 1; i < m_Characters.size(); ++i) {
    TextCharacter& left = m_Characters[i - 1];
    const TextCharacter& right = m_Characters[i];
    const float size = StyleOf(left).size;
    // Blanks and sprites have no typeface, so pairs with them are left out here as well.
    if (!left.typeface || left.typeface != right.typeface || size != StyleOf(right).size) continue;
    left.advance += left.typeface->Kerning(left.glyph, right.glyph) * size;
  }
}

// With advances of 10 and a width of 45, "ab cd" overflows at "d", where 50 are used. The last
// place to break was before "c", so the line ends at 3 and keeps the blank.
int TextLayout::EndOfLine(int first, float width) const {
  const int count = static_cast<int>(m_Characters.size());
  int lastBreak = first;
  float used = 0;
  for (int i = first; i < count; ++i) {
    const TextCharacter& character = m_Characters[i];
    if (IsLineEnd(character.code)) return i + 1;
    if (character.mayStartLine) lastBreak = i;
    used += character.advance;
    const bool sticksOut = used > width * kWrapTolerance && character.advance > 0 && !IsBreakingSpace(character.code);
    // A word longer than the line is cut where it overflows.
    if (sticksOut && i > first) return lastBreak > first ? lastBreak : i;
  }
  return count;
}

TextLine TextLayout::MeasureLine(int first, int end) const {
  TextLine line{.first = first, .end = end};
  // An empty line is as high as the character before it would make it, or as the starting style
  // when the text is empty.
  if (first == end) {
    const float size = (first > 0 ? StyleOf(m_Characters[first - 1]) : m_Markup.styles.front()).size;
    line.ascent = m_Typeface->Ascent() * size;
    line.descent = m_Typeface->Descent() * size;
  }
  float used = 0;
  for (int i = first; i < end; ++i) {
    const TextCharacter& character = m_Characters[i];
    // A line feed gives height only to a line that holds nothing else.
    if (IsLineEnd(character.code) && i > first) break;
    used += character.advance;
    // Blanks count only once something follows them, so trailing ones stay out of the width.
    if (!IsBreakingSpace(character.code)) line.width = used;
    line.ascent = std::max(line.ascent, character.ascent);
    line.descent = std::max(line.descent, character.descent);
  }
  return line;
}

float TextLayout::BaselineDistance(const TextLine& upper, const TextLine& lower) const {
  // The last character of the upper line decides. That line must not be empty, and BreakLines adds
  // no line after an empty one.
  const TextStyle& style = StyleOf(m_Characters[upper.end - 1]);
  return (style.lineHeight + style.lineHeightScale * (upper.descent + lower.ascent)) * m_LineSpacing;
}

std::vector<TextLine> TextLayout::BreakLines(float width) const {
  std::vector<TextLine> lines = {MeasureLine(0, EndOfLine(0, width))};
  lines.front().position.y = -lines.front().ascent;
  const auto goesOn = [&](const TextLine& line) {
    // A final line feed opens one more, empty line, where the caret can stand: "a" and a line feed
    // make two lines. The check that the line is not empty stops it there, and also keeps `back()`
    // off an empty text.
    return line.end < std::ssize(m_Characters) || (line.end > line.first && IsLineEnd(m_Characters.back().code));
  };
  while (goesOn(lines.back())) {
    const TextLine& upper = lines.back();
    TextLine line = MeasureLine(upper.end, EndOfLine(upper.end, width));
    // `upper` refers into `lines`, so it must not be used after the push.
    line.position.y = upper.position.y - BaselineDistance(upper, line);
    lines.push_back(line);
  }
  return lines;
}

Vec2 TextLayout::Measure(float width) const {
  return m_Characters.empty() ? Vec2{} : ExtentOfLines(BreakLines(width)).Size();
}

void TextLayout::Arrange(const Rect& box, TextAlignment alignment, bool wrap) {
  m_Lines = BreakLines(wrap ? box.width : kUnlimited);
  const Vec2 share = SpareRoomShare(alignment);
  const Rect extent = Extent();
  // In a box from 0 to 100, centred lines of height 40 reach from 0 down to -40. The rise is 100 -
  // 60 / 2 - 0 = 70, so they end up between 70 and 30. If the text is too high the spare room is
  // negative, and it sticks out by the same shares.
  const float rise = box.Max().y - (box.height - extent.height) * share.y - extent.Max().y;
  for (int index = 0; TextLine & line : m_Lines) {
    line.position += Vec2{box.x + (box.width - line.width) * share.x, rise};
    Vec2 pen = line.position;
    for (int i = line.first; i < line.end; ++i) {
      m_Characters[i].position = pen;
      m_Characters[i].line = index;
      pen.x += m_Characters[i].advance;
    }
    ++index;
  }
}

Rect TextLayout::Extent() const { return ExtentOfLines(m_Lines); }

Rect TextLayout::CharacterBox(int index) const {
  const TextCharacter& character = At(m_Characters, index);
  return BoxOnLine(m_Lines[character.line], character.position.x, character.advance);
}

std::optional<std::string> TextLayout::LinkAt(Vec2 point) const {
  for (int i = 0; i < std::ssize(m_Characters); ++i) {
    const int link = StyleOf(m_Characters[i]).link;
    if (link >= 0 && CharacterBox(i).Contains(point)) return m_Markup.links[link];
  }
  return std::nullopt;
}

Rect TextLayout::CaretBox(int index) const {
  if (index >= 0 && index < std::ssize(m_Characters)) {
    const TextCharacter& character = m_Characters[index];
    return BoxOnLine(m_Lines[character.line], character.position.x, 0);
  }
  const TextLine& line = index < 0 ? m_Lines.front() : m_Lines.back();
  // An empty last line has no character of its own, and the last one in the text belongs to the
  // line above.
  if (index < 0 || line.first == line.end) return BoxOnLine(line, line.position.x, 0);
  return BoxOnLine(line, m_Characters.back().position.x + m_Characters.back().advance, 0);
}

int TextLayout::CaretAt(Vec2 point) const {
  // Lines run from top to bottom, so the first whose lower edge is not above the point is taken.
  // Leaving the last line out of the search makes it the answer for points below everything.
  const auto line = std::find_if(m_Lines.begin(), m_Lines.end() - 1,
                                 [&](const TextLine& line) { return point.y >= line.position.y - line.descent; });
  // The gap after a line's last character is the start of the next line.
  const int last = line == m_Lines.end() - 1 ? line->end : line->end - 1;
  for (int i = line->first; i < last; ++i) {
    const TextCharacter& character = m_Characters[i];
    // The middle of a character divides its two gaps: one from 10 to 20 gives its own index at 14
    // and a later gap at 16. Those without an advance are passed over, so the caret does not land
    // in front of a combining mark.
    if (character.advance > 0 && point.x < character.position.x + character.advance / 2) return i;
  }
  return last;
}

}  // namespace display
