/*
 * Decodes, encodes, measures and segments text with ICU. UTF-8 is read through DecodeAt, which is
 * negative for ill-formed bytes; NextCodePoint turns that into U+FFFD, and the conversions, the
 * length and the trimming build on it, so they agree on where a code point ends. Graphemes relies
 * on ICU's break iterator instead, and throws when ICU fails.
 */
#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include "base/text/text.h"

namespace base {
namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

/// Negative for ill-formed bytes.
UChar32 DecodeAt(std::string_view text, size_t& offset) {
  UChar32 codePoint;
  // Moves on by at least one byte even over ill-formed input, which is what ends the callers'
  // loops.
  U8_NEXT(text.data(), offset, text.size(), codePoint);
  return codePoint;
}

void CheckIcu(UErrorCode status) {
  if (U_FAILURE(status)) throw Error(Format("Cannot split text into characters: {0}", u_errorName(status)));
}

}  // namespace

char32_t NextCodePoint(std::string_view text, size_t& offset) {
  const UChar32 codePoint = DecodeAt(text, offset);
  return codePoint < 0 ? kReplacementCharacter : codePoint;
}

void AppendCodePoint(std::string& text, char32_t codePoint) {
  // U8_APPEND_UNSAFE checks nothing, so what UTF-8 cannot hold is replaced first: 0xD800 and
  // 0x110000 both become EF BF BD.
  if (codePoint > UCHAR_MAX_VALUE || U_IS_SURROGATE(codePoint)) codePoint = kReplacementCharacter;
  char bytes[U8_MAX_LENGTH];
  size_t size = 0;
  U8_APPEND_UNSAFE(bytes, size, codePoint);
  text.append(bytes, size);
}

bool IsValidUtf8(std::string_view text) {
  for (size_t offset = 0; offset < text.size();) {
    // Not NextCodePoint, because a properly encoded U+FFFD is valid.
    if (DecodeAt(text, offset) < 0) return false;
  }
  return true;
}

bool DrawsNothing(char32_t codePoint) {
  // Letters and symbols by their properties, yet drawn as an empty cell: the braille blank, the Hangul choseong and
  // jungseong fillers, and the Hangul filler and its half-width form.
  constexpr char32_t kBlankLetters[] = {0x2800, 0x115F, 0x1160, 0x3164, 0xFFA0};
  return u_isUWhiteSpace(codePoint) || u_hasBinaryProperty(codePoint, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) ||
         u_charType(codePoint) == U_FORMAT_CHAR || std::ranges::count(kBlankLetters, codePoint) > 0;
}

std::u32string ToUtf32(std::string_view text) {
  std::u32string wide;
  for (size_t offset = 0; offset < text.size();) wide += NextCodePoint(text, offset);
  return wide;
}

std::string FromUtf32(std::u32string_view text) {
  std::string narrow;
  for (char32_t codePoint : text) AppendCodePoint(narrow, codePoint);
  return narrow;
}

std::u16string ToUtf16(std::string_view text) {
  std::u16string wide;
  for (char32_t codePoint : ToUtf32(text)) {
    if (U_IS_BMP(codePoint)) {
      wide += static_cast<char16_t>(codePoint);
    } else {
      // U+1F600 becomes D83D DE00.
      wide += {U16_LEAD(codePoint), U16_TRAIL(codePoint)};
    }
  }
  return wide;
}

std::string FromUtf16(std::u16string_view text) {
  std::string narrow;
  for (size_t offset = 0; offset < text.size();) {
    UChar32 codePoint;
    // An unpaired surrogate comes out as it stands, and AppendCodePoint makes it U+FFFD.
    U16_NEXT(text.data(), offset, text.size(), codePoint);
    AppendCodePoint(narrow, codePoint);
  }
  return narrow;
}

int Utf16Length(std::string_view text) {
  int length = 0;
  for (size_t offset = 0; offset < text.size();) length += U16_LENGTH(NextCodePoint(text, offset));
  return length;
}

std::string_view TrimStart(std::string_view text) {
  // `size` must be 0 again before each read, since remove_prefix has moved the start of the text.
  for (size_t size = 0; !text.empty() && u_isUWhiteSpace(NextCodePoint(text, size)); size = 0) text.remove_prefix(size);
  return text;
}

std::string_view TrimEnd(std::string_view text) {
  size_t end = 0;
  for (size_t offset = 0; offset < text.size();) {
    // `end` stays behind the last code point that is not white space: 3 for "a b  ", and 0 for a
    // blank text.
    if (!u_isUWhiteSpace(NextCodePoint(text, offset))) end = offset;
  }
  return text.substr(0, end);
}

std::vector<std::string_view> Graphemes(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  // Reads the caller's bytes in place, so the breaks found below are byte offsets into `text`.
  const icu::LocalUTextPointer source(utext_openUTF8(nullptr, text.data(), text.size(), &status));
  const std::unique_ptr<icu::BreakIterator> breaks(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  // ICU calls do nothing once `status` is a failure, so one check covers both calls above, before
  // `breaks` is used.
  CheckIcu(status);
  breaks->setText(source.getAlias(), status);
  CheckIcu(status);

  std::vector<std::string_view> graphemes;
  for (int start = 0, end; (end = breaks->next()) != icu::BreakIterator::DONE; start = end) {
    graphemes.push_back(text.substr(start, end - start));
  }
  return graphemes;
}

}  // namespace base
