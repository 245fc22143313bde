/*
 * Lays out short texts at a font size of 20 and checks where lines break, where characters and
 * links lie and how carets map to points. The helpers build on each other: one parses and
 * measures, the next arranges the result in a box, the last writes the lines out with bars between
 * them. Ideographs are as wide as the font size, so widths and positions can be worked out by
 * hand.
 */
#include "display/text/text_layout.h"
#include "display/common.h"

#include "base/text/text.h"

namespace display {
namespace {

/// An ideograph is exactly this wide.
constexpr float kEm = 20;

TextLayout LayoutOf(std::string_view source) {
  // Stands in for a sprite set: a sprite called wide is twice as wide as high, and any other name
  // is missing.
  const auto twiceAsWide = [](const SpriteTag& tag) { return tag.name == "wide" ? std::optional(2.f) : std::nullopt; };
  return TextLayout(Markup::Parse(source, {.size = kEm}), Typeface::Default(), 1, twiceAsWide);
}

TextLayout Arranged(std::string_view source, float width, TextAlignment alignment = TextAlignment::TopLeft) {
  TextLayout layout = LayoutOf(source);
  // The box reaches from y = -200 up to 0, so the first line hangs from 0 and points inside have a
  // negative y.
  layout.Arrange({0, -200, width, 200}, alignment, true);
  return layout;
}

/// With a bar between the lines.
std::string WrappedAt(std::string_view source, float width) {
  const TextLayout layout = Arranged(source, width);
  std::string text;
  for (const TextLine& line : layout.Lines()) {
    // Tells the first line by its address, so the loop has to go by reference; a copy would never
    // match.
    if (&line != layout.Lines().data()) text += '|';
    for (int i = line.first; i < line.end; ++i) AppendCodePoint(text, layout.Characters()[i].code);
  }
  return text;
}

TEST(TextLayout, BreaksLinesByTheRulesOfEachScript) {
  EXPECT_EQ(WrappedAt("sail to the island", 4 * kEm), "sail to |the |island");
  EXPECT_EQ(WrappedAt("我们出海去钓鱼", 3 * kEm), "我们出|海去钓|鱼");
  // Three ideographs would fit, but then the stop would start the next line, so the one before it
  // moves down as well.
  EXPECT_EQ(WrappedAt("去钓鱼。好", 3 * kEm), "去钓|鱼。好") << "a line never starts with a full stop";
  EXPECT_EQ(WrappedAt("去钓《鱼》", 3 * kEm), "去钓|《鱼》") << "nor ends with an opening bracket";
  EXPECT_EQ(WrappedAt("𠀀们的island", 4 * kEm), "𠀀们的|island");
  EXPECT_EQ(WrappedAt("岛岛    岛", 2 * kEm), "岛岛    |岛") << "blanks hang";
  // A word longer than the line is broken where it is full. A line takes at least one character
  // even at a width below zero, and a width of NaN breaks nothing.
  EXPECT_EQ(WrappedAt("0000000", 2 * kEm), "000|000|0");
  // Line ends belong to the line they close, and one at the very end opens an empty last line.
  EXPECT_EQ(WrappedAt("a\r\n\nb\n", 100), "a\r\n|\n|b\n|");
  EXPECT_EQ(WrappedAt("ab", -1), "a|b");
  EXPECT_EQ(WrappedAt("a b", NAN), "a b");
}

TEST(TextLayout, ATextFitsTheSizeItAsksFor) {
  const std::string source = "AVAST, <b>ye <size=33.3>岛民</size></b> <sprite=wide>";
  const Vec2 size = LayoutOf(source).Measure();
  // Arranged in exactly the measured width the text must stay on one line; rounding must not push
  // its end over. One unit less has to break it.
  const TextLayout layout = Arranged(source, size.x, TextAlignment::Center);
  EXPECT_EQ(layout.Lines().size(), 1u);
  EXPECT_NEAR(layout.Extent().height, size.y, 0.001);
  EXPECT_GT(layout.Measure(size.x - 1).y, size.y + kEm);
  EXPECT_EQ(LayoutOf("").Measure(), Vec2());
}

TEST(TextLayout, AlignsEachLineInItsBox) {
  const TextLayout corner = Arranged("岛岛岛\n岛 ", 100, TextAlignment::BottomRight);
  EXPECT_FLOAT_EQ(corner.CharacterBox(0).x, 40);
  // Character 4 is the ideograph after the line end. It starts at 100 - 20 = 80, so the blank
  // behind it hangs out of the box and does not push it left.
  EXPECT_FLOAT_EQ(corner.CharacterBox(4).x, 80);
  EXPECT_NEAR(corner.Extent().y, -200, 0.001);
  EXPECT_NEAR(Distance(Arranged("岛\n岛岛", 100, TextAlignment::Center).Extent().Center(), {50, -100}), 0, 0.001);
}

TEST(TextLayout, LineHeightSetsTheDistanceOfBaselines) {
  const auto distance = [](std::string_view source) {
    const TextLayout layout = Arranged(source, 100);
    return layout.Lines()[0].position.y - layout.Lines()[1].position.y;
  };
  // A percentage is taken of the usual distance, a plain number is the distance itself.
  EXPECT_NEAR(distance("<line-height=150%>a\nb</line-height>"), 1.5 * distance("a\nb"), 0.001);
  EXPECT_NEAR(distance("<line-height=7>a\nb"), 7, 0.001);
  EXPECT_GT(distance("a\n<size=60>b"), 2 * distance("a\nb"));
}

// A pair of letters of one font at one size is kerned, by a font that has kerning (the default one has none); across a
// change of size or of font there is no pair to kern.
TEST(TextLayout, LettersOfOneFontAndSizeAreKerned) {
  const Typeface kerned(ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
  const auto firstAdvance = [&](std::string_view source) {
    return TextLayout(Markup::Parse(source, {.size = kEm}), kerned).Characters()[0].advance;
  };
  const float alone = firstAdvance("A");
  EXPECT_LT(firstAdvance("AV"), alone - 1);
  // Equality is exact here: with no kerning the advance is that of the letter alone, to the last
  // bit.
  EXPECT_EQ(firstAdvance("A<size=21>V"), alone);
  EXPECT_EQ(firstAdvance("A岛"), alone) << "the ideograph comes from another font";
}

TEST(TextLayout, ASpriteIsOneCharacterAndAMissingOneIsABox) {
  const TextLayout layout = Arranged("<sprite=wide><sprite=lost>", 100);
  ASSERT_EQ(layout.Characters().size(), 2u);
  // A ratio of 2 comes to 2.2 * 20 = 44 units.
  EXPECT_FLOAT_EQ(layout.Characters()[0].advance, 2.2 * kEm);
  EXPECT_EQ(layout.Characters()[1].glyph, Typeface::Default().GlyphOf(U'□'));
}

TEST(TextLayout, ScriptsAndSymbolsThatTheFontLacksComeFromTheSystemsOtherFonts) {
  for (const std::string_view text : {"שלום", "مرحبا", "😀🐚"}) {
    const TextLayout layout = Arranged(text, 500);
    for (const TextCharacter& character : layout.Characters()) {
      ASSERT_NE(character.typeface, nullptr) << text;
      // Glyph 0 is what a font shows for a character it lacks. The fonts have to be installed on
      // the machine that runs this.
      EXPECT_NE(character.glyph, 0u) << text << ": U+" << std::hex << uint32_t(character.code);
      EXPECT_GT(character.advance, 0) << text;
    }
  }
}

TEST(TextLayout, FindsALinkOnEveryLineItCovers) {
  // The lines hold three ideographs each, so the link covers x from 40 to 60 on the first and from
  // 0 to 20 on the second.
  const TextLayout layout = Arranged("我们<link=7^2>出海</link>去", 3 * kEm);
  EXPECT_EQ(layout.LinkAt({50, -10}), "7^2");
  EXPECT_EQ(layout.LinkAt({10, -35}), "7^2");
  EXPECT_EQ(layout.LinkAt({10, -10}), std::nullopt);
  EXPECT_EQ(layout.LinkAt({30, -35}), std::nullopt);
}

TEST(TextLayout, CaretsAndPointsAgree) {
  const TextLayout layout = Arranged("ab岛\n\ncd\n", 200, TextAlignment::Top);
  // Eight characters, line ends included, have nine caret places, the last after the final line
  // end.
  for (int index = 0; index <= 8; ++index) EXPECT_EQ(layout.CaretAt(layout.CaretBox(index).Center()), index);
  // Points outside go to the nearest line and its nearest end: up and right is 3, before the first
  // line end, and down and left is 8, on the empty last line.
  EXPECT_EQ(layout.CaretAt({999, 999}), 3);
  EXPECT_EQ(layout.CaretAt({-999, -999}), 8);
  const Rect first = layout.CaretBox(0);
  EXPECT_EQ(layout.CaretAt({first.x, first.y}), 0) << "the line's bottom edge is still the line";
  // An empty text measures nothing, yet its caret needs a height to be seen.
  EXPECT_GT(Arranged("", 100).CaretBox(0).height, kEm);
}

}  // namespace
}  // namespace display
