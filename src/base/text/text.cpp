/*
 * Splits, replaces, compares and parses text byte by byte, with no regard to locale. Replacing and
 * splitting into lines are both built on Split, and the number parsers share one strict reader,
 * around which most of them allow blanks and a plus sign. Case changes touch ASCII letters only,
 * so the bytes of other UTF-8 characters pass unchanged.
 */
#include "base/text/text.h"

#include <algorithm>
#include <charconv>

namespace base {
namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }
char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; }

template <class Number>
std::optional<Number> ParseBareNumber(std::string_view text) {
  Number number;
  const auto [end, error] = std::from_chars(text.begin(), text.end(), number);
  // The whole text must be the number: "12a", an empty text and a value out of range all give
  // none.
  if (error != std::errc() || end != text.end()) return std::nullopt;
  return number;
}

template <class Number>
std::optional<Number> ParseNumberText(std::string_view text) {
  text = Trim(text);
  // from_chars takes no plus sign, so one is removed here. "+-5" keeps its plus and fails, rather
  // than being read as -5.
  if (text.starts_with('+') && !text.starts_with("+-")) text.remove_prefix(1);
  return ParseBareNumber<Number>(text);
}

}  // namespace

std::string_view Trim(std::string_view text) { return TrimEnd(TrimStart(text)); }

std::vector<std::string> Split(std::string_view text, std::string_view separator) {
  std::vector<std::string> pieces;
  // An empty separator would be found at 0 forever, so it leaves the text in one piece. There is
  // at least one piece, and "a,,b" gives three, the middle one empty.
  for (size_t end; !separator.empty() && (end = text.find(separator)) != text.npos;) {
    pieces.emplace_back(text.substr(0, end));
    text.remove_prefix(end + separator.size());
  }
  pieces.emplace_back(text);
  return pieces;
}

std::vector<std::string> Split(std::string_view text, char separator) { return Split(text, {&separator, 1}); }

// Both parts are views into `text` and must not outlive it. Without the separator the second is
// empty, just as when the separator comes last.
std::pair<std::string_view, std::string_view> SplitOnce(std::string_view text, char separator) {
  const size_t at = text.find(separator);
  if (at == text.npos) return {text, {}};
  return {text.substr(0, at), text.substr(at + 1)};
}

std::vector<std::string> SplitLines(std::string_view text) {
  // The pairs go first; otherwise "\r\n" would become two line ends.
  std::vector<std::string> lines = Split(Replace(Replace(text, "\r\n", "\n"), "\r", "\n"), '\n');
  // An ending line break adds no line: "a\n" is one line, and an empty text has none.
  if (lines.back().empty()) lines.pop_back();
  return lines;
}

std::string Replace(std::string_view text, std::string_view from, std::string_view to) {
  // Inserted text is not searched again, and an empty `from` replaces nothing.
  return Join(Split(text, from), to);
}

std::string_view WithoutBom(std::string_view text) { return text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text; }

std::string ToLower(std::string_view text) {
  std::string lower(text);
  std::ranges::transform(lower, lower.begin(), LowerAscii);
  return lower;
}

std::string ToUpper(std::string_view text) {
  std::string upper(text);
  std::ranges::transform(upper, upper.begin(), UpperAscii);
  return upper;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  // Lowers letters as it compares, without copying either text.
  return std::ranges::equal(a, b, {}, LowerAscii, LowerAscii);
}

std::optional<int32_t> ParseInt32(std::string_view text) { return ParseNumberText<int32_t>(text); }
std::optional<int64_t> ParseInt64(std::string_view text) { return ParseNumberText<int64_t>(text); }
std::optional<uint32_t> ParseUInt32(std::string_view text) { return ParseNumberText<uint32_t>(text); }
std::optional<uint64_t> ParseUInt64(std::string_view text) { return ParseNumberText<uint64_t>(text); }
std::optional<float> ParseFloat(std::string_view text) { return ParseNumberText<float>(text); }
std::optional<double> ParseDouble(std::string_view text) { return ParseNumberText<double>(text); }
// Unlike the parsers above, refuses surrounding blanks and a plus sign.
std::optional<int64_t> ParseBareInt64(std::string_view text) { return ParseBareNumber<int64_t>(text); }

std::optional<bool> ParseBool(std::string_view text) {
  // Takes the two words in any case, but no numbers: "1" gives none.
  if (EqualsIgnoringCase(Trim(text), "true")) return true;
  if (EqualsIgnoringCase(Trim(text), "false")) return false;
  return std::nullopt;
}

}  // namespace base
