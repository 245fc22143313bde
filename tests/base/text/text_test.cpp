/*
 * Exercises the text helpers on the inputs that are easy to get wrong: empty pieces, the limits of
 * the integer types, broken UTF-8 and incomplete encodings. Parsers and decoders answer bad input
 * with no value, whereas the Unicode conversions put U+FFFD in its place and go on.
 */
#include "base/text/text.h"

namespace base {
namespace {

using testing::ElementsAre;

TEST(Text, SplitsTrimsAndReplaces) {
  EXPECT_THAT(Split(",a,,b", ','), ElementsAre("", "a", "", "b"));
  // A \r\n, a lone \n and a lone \r each end one line, and the final \n opens no empty line after
  // c.
  EXPECT_THAT(SplitLines("a\r\n\nb\rc\n"), ElementsAre("a", "", "b", "c"));
  EXPECT_EQ(Trim("\u3000 a b\t\u00a0"), "a b");
  // The search goes on behind the replacement: the first two letters become a, the third is left,
  // and the result aa is not searched again.
  EXPECT_EQ(Replace("aaa", "aa", "a"), "aa");
  EXPECT_EQ(Replace("abc", "", "-"), "abc");
  EXPECT_EQ(Join(std::vector{1.5, 2.0}, ", "), "1.5, 2");
}

TEST(Text, ParsesWholeNumbersOnly) {
  EXPECT_EQ(ParseInt64(" +12 "), 12);
  EXPECT_EQ(ParseInt64("-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(ParseDouble("-1.5e3"), -1500);
  // 2147483648 is one more than an int32_t can hold; it gives no value rather than wrapping round.
  for (const char* text : {"", "+", "+-1", "1.0", "1 2", "0x10", "2147483648"}) EXPECT_FALSE(ParseInt32(text)) << text;
  EXPECT_FALSE(ParseUInt64("-1"));
  EXPECT_EQ(ParseBool("FALSE "), false);
  EXPECT_FALSE(ParseBool("1").has_value());
}

TEST(Text, ParsesBareWholeNumbersWithNothingAround) {
  EXPECT_EQ(ParseBareInt64("12"), 12);
  EXPECT_EQ(ParseBareInt64("-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(ParseBareInt64("007"), 7);
  for (const char* text : {"", "-", "+12", " 12", "12 ", "1.0", "12a", "0x10", "9223372036854775808"}) {
    EXPECT_FALSE(ParseBareInt64(text)) << text;
  }
}

TEST(Text, MeasuresUnicode) {
  const std::string text = "e\u0301岛👨‍👩‍👧";
  // In UTF-16 units: e and its accent 2, 岛 1, and the family 8, three emoji of 2 units each with
  // two joiners between them.
  EXPECT_EQ(Utf16Length(text), 11);
  EXPECT_THAT(Graphemes(text), ElementsAre("e\u0301", "岛", "👨‍👩‍👧"));
  EXPECT_THAT(Graphemes({}), ElementsAre());
  EXPECT_EQ(FromUtf16(ToUtf16(text)), text);
  EXPECT_FALSE(IsValidUtf8("\xE5\xB2"));
  // The cut-off pair E5 B2 yields one U+FFFD, not one for each byte.
  EXPECT_EQ(ToUtf32("a\xFF\xE5\xB2"), U"a\uFFFD\uFFFD");
  EXPECT_EQ(FromUtf16(std::u16string(1, 0xD83D)), "\uFFFD");
  // A NUL is a character like any other, not a broken one.
  const std::string_view nul("a\0b", 3);
  size_t offset = 1;
  EXPECT_EQ(NextCodePoint(nul, offset), U'\0');
  EXPECT_EQ(offset, 2);
  EXPECT_EQ(NextCodePoint("\xFF", offset = 0), U'\uFFFD');
}

TEST(Text, TellsTheLettersThatDrawNothing) {
  for (char32_t blank : {U' ', U'\u3000', U'\u200B', U'\u00AD', U'\u2800', U'\u3164'}) {
    EXPECT_TRUE(DrawsNothing(blank)) << static_cast<uint32_t>(blank);
  }
  for (char32_t shown : {U'a', U'岛', U'\u0301'}) EXPECT_FALSE(DrawsNothing(shown)) << static_cast<uint32_t>(shown);
}

TEST(Text, JudgesUtf8WithinTheViewOnly) {
  // A line is judged as a view into the whole text: the bytes after the view are not part of it.
  const std::string_view text = "a\u00e9\xFF";
  EXPECT_TRUE(IsValidUtf8(text.substr(0, 3)));
  EXPECT_FALSE(IsValidUtf8(text));
}

TEST(Text, ChangesTheCaseOfAsciiLettersOnly) {
  EXPECT_EQ(ToUpper("az@[`{\u00e9"), "AZ@[`{\u00e9");
  EXPECT_EQ(ToLower("AZ@[`{\u00c9"), "az@[`{\u00c9");
  EXPECT_TRUE(EqualsIgnoringCase("Zebra", "zEBRA"));
  EXPECT_FALSE(EqualsIgnoringCase("[", "{"));
}

TEST(Text, EncodesBytes) {
  for (auto [bytes, text] : {std::pair{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo\xFF\xFE\xFD", "Zm9v//79"}}) {
    EXPECT_EQ(ToBase64(bytes), text);
    EXPECT_EQ(FromBase64(text), bytes);
  }
  // Missing padding, too much of it, padding in the middle and a letter outside the alphabet are
  // refused.
  for (const char* text : {"Zg", "Z===", "Zg==Zg==", "Zm9*"}) EXPECT_FALSE(FromBase64(text)) << text;
  EXPECT_EQ(ToHex("\x01\xAB"), "01ab");
  EXPECT_EQ(FromHex("01Ab"), "\x01\xAB");
  EXPECT_FALSE(FromHex("abc"));
}

}  // namespace
}  // namespace base
