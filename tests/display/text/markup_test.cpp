/*
 * Parses short marked-up strings and compares the result with lists written by hand. A parsed text
 * is read in two ways: as the string of characters left to show, and as a list of one style field
 * with an entry for each of them. A tag that is understood vanishes from the string; one that is
 * refused stays in it, letter for letter.
 */
#include "display/text/markup.h"
#include "display/common.h"

#include "base/text/text.h"

namespace display {
namespace {

// Percentages and signed sizes in the tests are reckoned from this 20.
Markup Parsed(std::string_view source) { return Markup::Parse(source, {.size = 20}); }

std::string ShownText(const Markup& markup) {
  std::string text;
  for (const MarkupCharacter& character : markup.characters) AppendCodePoint(text, character.code);
  return text;
}

// A character holds an index into the styles, so the field is looked up through it.
template <class T>
std::vector<T> EachCharacters(const Markup& markup, T TextStyle::* setting) {
  std::vector<T> values;
  for (const MarkupCharacter& character : markup.characters) values.push_back(markup.styles[character.style].*setting);
  return values;
}

TEST(Markup, TagsNestAndOverlap) {
  // Tag names match in either case, and a closing tag ends one level: d is still bold by the outer
  // b. The closing u ends nothing and vanishes all the same.
  const Markup markup = Parsed("a<b>b<i><B>c</b>d</b>e</i></u>f");
  EXPECT_EQ(ShownText(markup), "abcdef");
  EXPECT_EQ(EachCharacters(markup, &TextStyle::bold), (std::vector{false, true, true, true, false, false}));
  EXPECT_EQ(EachCharacters(markup, &TextStyle::italic), (std::vector{false, false, true, true, true, false}));
}

TEST(Markup, SizesAreAbsoluteOrRelativeToTheTextsOwn) {
  // 50% is half of 20, not of the 30.5 around it, and +4 makes 24, not 14.
  const Markup markup = Parsed(
      "<size=30.5>a<size=50%>b<size=+4>c</size><size=-4>d</size></size>e</size>f<size=-20>g</size><size=10000>h");
  // The bounds are sizes still: the smallest hides the text.
  EXPECT_EQ(EachCharacters(markup, &TextStyle::size), (std::vector<float>{30.5, 10, 24, 16, 30.5, 20, 0, 10000}));
}

TEST(Markup, AClosingTagMayCarryAValue) {
  const Markup markup = Parsed("<color=red>a<color=#2f8886>岛</color=#2f8886>c</color>d");
  const Rgba red{1, 0, 0, 1};
  EXPECT_EQ(EachCharacters(markup, &TextStyle::color),
            (std::vector<std::optional<Rgba>>{red, Rgba::FromBytes(0x2f, 0x88, 0x86), red, std::nullopt}));
  // Offsets count bytes of the source, tags included: 11 + 1 + 15 + 3 + 16 = 46.
  EXPECT_EQ(markup.characters[2].offset, 46u);
}

TEST(Markup, ReadsLinksAndSprites) {
  const Markup markup =
      Parsed(R"(<link="url=http://a/?b=c^x">a<sprite=5></link><sprite="coin"><sprite anim=2,4,5><sprite anim=0,0,1>)");
  EXPECT_EQ(markup.links, std::vector<std::string>{"url=http://a/?b=c^x"});
  // An index into the links, or -1 outside them; a sprite is a character too and can lie in a
  // link.
  EXPECT_EQ(EachCharacters(markup, &TextStyle::link), (std::vector{0, 0, -1, -1, -1}));
  EXPECT_THAT(markup.sprites, testing::ElementsAre(testing::FieldsAre("", 5, 5, 0), testing::FieldsAre("coin", 0, 0, 0),
                                                   testing::FieldsAre("", 2, 4, 5), testing::FieldsAre("", 0, 0, 1)));
}

TEST(Markup, TheTagsLeftOpenAreNamed) {
  EXPECT_EQ(Markup::Unclosed("<b>bold</b> <color=#f00>red <i>both</i></color> <sprite=1>"), "");
  EXPECT_EQ(Markup::Unclosed("<b>bold</b> <b>again"), "<b> is not closed by </b>");
  EXPECT_EQ(Markup::Unclosed("<b>bold</b"), "</b has no >");
}

TEST(Markup, WhatIsMalformedStaysText) {
  // A size of -21 would leave 20 - 21 = -1, while 0 is still allowed; the animation from 3 to 1
  // runs backwards, and 1,2 lacks its third number.
  for (const char* source : {"1 < 2 > 0",
                             "<",
                             "<>",
                             "<b",
                             "</>",
                             "<blink>",
                             "<b=1>",
                             "<b x>",
                             "<size>",
                             "<size=big>",
                             "<size=NaN>",
                             "<size=1e30>",
                             "<size=-21>",
                             "<color=#12>",
                             "<line-height=%>",
                             "<link>",
                             "<sprite=>",
                             "</sprite>",
                             "<sprite anim=3,1,5>",
                             "<sprite anim=1,2>"}) {
    EXPECT_EQ(ShownText(Parsed(source)), source);
  }
  EXPECT_EQ(ShownText(Parsed("<<b>>")), "<>");
  EXPECT_EQ(ShownText(Markup::Plain("<b>a</b>", {})), "<b>a</b>");
}

}  // namespace
}  // namespace display
