#include "pack/text_rules.h"

#include <regex>
#include <set>

#include "base/text/text.h"
#include "display/text/markup.h"
#include "toolkit/text/localization_text.h"

namespace pack {
namespace {

/// `{0}`, or `{0:N0}`, which the game fills with the values that the text's user gives, in order.
const std::regex& Placeholder() {
  static const std::regex kPlaceholder(R"(\{(\d+)(?:[,:][^{}]*)?\})");
  return kPlaceholder;
}

std::set<std::string> Placeholders(std::string_view text) {
  static const std::regex kPlaceholder(R"(\{[0-9]+\})");
  const std::string body(text);
  std::set<std::string> found;
  for (auto each = std::sregex_iterator(body.begin(), body.end(), kPlaceholder); each != std::sregex_iterator();
       ++each) {
    found.insert(each->str());
  }
  return found;
}

}  // namespace

std::string PlaceholderMismatch(std::string_view first, std::string_view other) {
  const std::set<std::string> own = Placeholders(first), theirs = Placeholders(other);
  std::vector<std::string> missing, extra;
  std::ranges::set_difference(own, theirs, std::back_inserter(missing));
  std::ranges::set_difference(theirs, own, std::back_inserter(extra));
  if (!missing.empty()) return Format("it leaves out {0}", Join(missing, ", "));
  if (!extra.empty()) return Format("it fills {0}, which the first language's does not", Join(extra, ", "));
  return {};
}

/// The bars of a `|pl2000|`, `|pe...|` or `|pc...|` that has no closing bar, which the game would show as it stands.
std::string UnclosedBar(std::string_view text) {
  for (size_t at = 0; at < text.size(); ++at) {
    const bool opens = std::ranges::any_of(
        std::array{toolkit::LocalizationText::TAG_PL, toolkit::LocalizationText::TAG_PE,
                   toolkit::LocalizationText::TAG_PC},
        [&](std::string_view tag) { return toolkit::LocalizationText::IsTag(text, tag, at, false); });
    if (!opens) continue;
    size_t end = at + 1;
    while (end < text.size() && !toolkit::LocalizationText::IsSpecialChar(text, end)) ++end;
    if (end == text.size()) return Format("{0} has no closing |", text.substr(at));
    at = end;
  }
  return {};
}

/// The placeholder that opens and is not closed, which the game would show as it stands or fail to fill.
std::string UnclosedPlaceholder(std::string_view text) {
  static const std::regex kOpening(R"(\{\d)");
  const std::string body(text);
  for (auto opening = std::sregex_iterator(body.begin(), body.end(), kOpening); opening != std::sregex_iterator();
       ++opening) {
    std::smatch whole;
    const std::string rest = body.substr(opening->position());
    if (!std::regex_search(rest, whole, Placeholder(), std::regex_constants::match_continuous)) {
      return Format("{0} has no closing }}", rest.substr(0, rest.find_first_of(" {", 1)));
    }
  }
  return {};
}

/// The number of values that a text's placeholders take: one more than the largest index.
size_t PlaceholderCount(std::string_view text) {
  const std::string body(text);
  size_t count = 0;
  for (auto found = std::sregex_iterator(body.begin(), body.end(), Placeholder()); found != std::sregex_iterator();
       ++found) {
    count = std::max<size_t>(count, std::stoull((*found)[1].str()) + 1);
  }
  return count;
}

/// A mistake in the markup of a text, which the game would draw with its tags as letters, or in the wrong style to
/// its end.
std::string MarkupMistake(std::string_view text) {
  std::string mistake = UnclosedBar(text);
  if (mistake.empty()) mistake = UnclosedPlaceholder(text);
  return mistake.empty() ? display::Markup::Unclosed(text) : mistake;
}

}  // namespace pack
