/*
 * Expands patterns in one pass from left to right. FormatList copies plain text, undoes doubled
 * braces and hands what stands between a pair of braces to AppendItem, which parses it and lets
 * the argument append itself. Numbers go on to IntegerText or RealText, while texts ignore the
 * format. Errors are thrown as FormatError, so a partly built result is never returned.
 */
#include "base/text/format.h"

#include "base/text/number_text.h"
#include "base/text/text.h"

namespace base {
namespace {

[[noreturn]] void ThrowBadPattern(std::string_view pattern, std::string_view why) {
  // The faulty pattern is passed as an argument, so its braces are not parsed again.
  throw FormatError(Format("Bad format pattern \"{0}\": {1}", pattern, why));
}

/// `item` is what stands between the braces.
void AppendItem(std::string& out, std::string_view pattern, std::string_view item, std::span<const FormatArg> args) {
  constexpr int kWidestItem = 10000;
  const auto [head, format] = SplitOnce(item, ':');
  const auto [indexText, widthText] = SplitOnce(head, ',');
  const std::optional<int32_t> index = ParseInt32(indexText);
  // SplitOnce gives an empty second part both for "0" and for "0,". Comparing sizes tells them
  // apart: the first has width 0, the second is an error.
  const std::optional<int32_t> width = head.size() == indexText.size() ? 0 : ParseInt32(widthText);
  // The order matters: an empty item has no index, so `item[0]` is not reached. The digit test
  // refuses " 1" and "+1", which ParseInt32 would take.
  if (!index || !IsDigit(item[0]) || !width || *width > kWidestItem || *width < -kWidestItem ||
      format.find('{') != format.npos) {
    ThrowBadPattern(pattern, "an item is not {index[,width][:format]}");
  }
  if (static_cast<size_t>(*index) >= args.size()) ThrowBadPattern(pattern, Format("there is no argument {0}", *index));

  const size_t start = out.size();
  args[*index].AppendTo(out, format);
  if (*width == 0) return;
  // Only what this item added is measured. With 42, a width of 5 puts three spaces before the
  // number, and -5 puts them after it.
  const int padding = std::abs(*width) - Utf16Length(std::string_view(out).substr(start));
  if (padding > 0) out.insert(*width > 0 ? start : out.size(), padding, ' ');
}

}  // namespace

// Keeps its own copy, since the text may come from a temporary. The kind is Text from the start.
void FormatArg::SetText(std::string_view text) { m_Text = text; }

void FormatArg::SetNumber(Integer number) {
  m_Kind = Kind::Integer;
  m_Integer = number;
}

void FormatArg::SetNumber(float number) {
  m_Kind = Kind::Float;
  m_Real = number;
}

void FormatArg::SetNumber(double number) {
  m_Kind = Kind::Double;
  m_Real = number;
}

void FormatArg::AppendTo(std::string& out, std::string_view format) const {
  switch (m_Kind) {
    case Kind::Text:
      out += m_Text;
      return;
    case Kind::Integer:
      out += IntegerText(m_Integer.bits, m_Integer.bytes, m_Integer.isSigned, format);
      return;
    case Kind::Float:
    case Kind::Double:
      out += RealText(m_Real, m_Kind == Kind::Float, format);
      return;
  }
}

std::string FormatList(std::string_view pattern, std::span<const FormatArg> args) {
  std::string out;
  for (std::string_view rest = pattern;;) {
    const size_t brace = rest.find_first_of("{}");
    out += rest.substr(0, brace);
    if (brace == rest.npos) return out;
    rest.remove_prefix(brace);
    if (rest.starts_with("{{") || rest.starts_with("}}")) {
      out += rest[0];
      rest.remove_prefix(2);
      continue;
    }
    // The first closing brace ends the item, so "{0}}}" is item 0 followed by a literal brace. A
    // lone closing brace is found at position 0 and refused.
    const size_t close = rest.find('}');
    if (close == 0 || close == rest.npos) ThrowBadPattern(pattern, "a brace has no partner");
    AppendItem(out, pattern, rest.substr(1, close - 1), args);
    rest.remove_prefix(close + 1);
  }
}

std::string FormatList(std::string_view pattern, std::initializer_list<FormatArg> args) {
  return FormatList(pattern, std::span(args.begin(), args.size()));
}

std::string ToText(const FormatArg& value, std::string_view format) {
  std::string out;
  value.AppendTo(out, format);
  return out;
}

}  // namespace base
