#include "pack/text_rules.h"

#include <regex>
#include <set>

#include "base/text/text.h"

namespace pack {
namespace {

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

}  // namespace pack
