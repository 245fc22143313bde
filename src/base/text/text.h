// Text is UTF-8. Nothing here depends on the locale, and ill-formed bytes count as U+FFFD.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/text/format.h"

namespace base {

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool Contains(std::string_view text, std::string_view part) { return text.find(part) != text.npos; }

// Trimming removes all Unicode white space, and returns a view into `text`.
std::string_view Trim(std::string_view text);
std::string_view TrimStart(std::string_view text);
std::string_view TrimEnd(std::string_view text);
/// Empty, or only white space.
inline bool IsBlank(std::string_view text) { return TrimStart(text).empty(); }

/// Keeps empty pieces, so there is always one more piece than there are separators.
std::vector<std::string> Split(std::string_view text, std::string_view separator);
std::vector<std::string> Split(std::string_view text, char separator);
/// What stands before and after the first separator; all of `text` and nothing when there is none.
std::pair<std::string_view, std::string_view> SplitOnce(std::string_view text, char separator);
/// Lines end with LF, CR LF or CR. The end of the last line is optional.
std::vector<std::string> SplitLines(std::string_view text);

/// The items are whatever Format takes.
template <class Items>
std::string Join(const Items& items, std::string_view separator) {
  std::string text;
  for (bool first = true; const auto& item : items) {
    if (!std::exchange(first, false)) text += separator;
    FormatArg(item).AppendTo(text, {});
  }
  return text;
}

/// Replaces every occurrence, left to right. An empty `from` occurs nowhere.
std::string Replace(std::string_view text, std::string_view from, std::string_view to);
/// Without a leading byte-order mark.
std::string_view WithoutBom(std::string_view text);

// Only ASCII letters have a case here.
std::string ToLower(std::string_view text);
std::string ToUpper(std::string_view text);
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// Decimal numbers, with an optional sign and white space around them. Nothing when malformed or out of range.
std::optional<int32_t> ParseInt32(std::string_view text);
std::optional<int64_t> ParseInt64(std::string_view text);
std::optional<uint32_t> ParseUInt32(std::string_view text);
std::optional<uint64_t> ParseUInt64(std::string_view text);
std::optional<float> ParseFloat(std::string_view text);
std::optional<double> ParseDouble(std::string_view text);
/// The digits alone, after an optional minus: neither white space nor a plus, which ParseInt64 passes over.
std::optional<int64_t> ParseBareInt64(std::string_view text);
/// "true" or "false", in any case.
std::optional<bool> ParseBool(std::string_view text);

/// Reads the code point at `offset`, which must lie inside the text, and moves past it.
char32_t NextCodePoint(std::string_view text, size_t& offset);
void AppendCodePoint(std::string& text, char32_t codePoint);
bool IsValidUtf8(std::string_view text);
std::u32string ToUtf32(std::string_view text);
std::string FromUtf32(std::u32string_view text);
std::u16string ToUtf16(std::string_view text);
std::string FromUtf16(std::u16string_view text);
/// The length by which the server and the tables measure text.
int Utf16Length(std::string_view text);
/// Draws nothing where it stands: white space, the default-ignorable and format characters (joiners, byte-order marks,
/// the Hangul fillers), and the letters that are drawn blank, such as the braille blank.
bool DrawsNothing(char32_t codePoint);
/// What a reader takes for single characters, as views into `text`.
std::vector<std::string_view> Graphemes(std::string_view text);

std::string ToBase64(std::string_view bytes);
/// White space is skipped; padding is required.
std::optional<std::string> FromBase64(std::string_view text);
/// In lower case.
std::string ToHex(std::string_view bytes);
std::optional<std::string> FromHex(std::string_view text);

}  // namespace base
