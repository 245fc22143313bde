/*
 * Collects the ids that each text quotes, then follows them depth first from every text, throwing
 * at the first circle.
 */
#include "pack/text_quotes.h"

#include <regex>
#include <set>

#include "base/text/text.h"

namespace pack {

void CheckTextQuotes(const Path& file, std::span<const LanguageLine> texts) {
  // The lookahead does not consume the closing bar, so in `|pl1|pl2|` the bar after 1 can open the
  // second quote.
  static const std::regex kQuote(R"(\|pl(\d+)(?=[|:\-]))");
  std::map<std::string, const LanguageLine*, std::less<>> byId;
  std::map<std::string_view, std::vector<std::string>> quotes;
  for (const LanguageLine& text : texts) {
    byId.emplace(std::string(text.id), &text);
    const std::string body(text.text);
    for (auto quote = std::sregex_iterator(body.begin(), body.end(), kQuote); quote != std::sregex_iterator();
         ++quote) {
      quotes[text.id].push_back((*quote)[1].str());
    }
  }
  std::set<std::string, std::less<>> done;
  std::vector<std::string> path;
  const std::function<void(const std::string&)> visit = [&](const std::string& id) {
    // Must come before the `done` test: a text still on the path is in `done` too, and would
    // return there unreported.
    if (const auto from = std::ranges::find(path, id); from != path.end()) {
      // With the path 1, 2, 3 and 3 quoting 2, this gives 2 > 3 > 2, without 1, which only leads
      // there.
      std::vector<std::string> circle(from, path.end());
      circle.push_back(id);
      const LanguageLine& quoting = *byId.at(path.back());
      throw ContentError(
          Format("{0}:{1}: the text {2} quotes |pl{3}|, which comes round to it: {4}; the game would "
                 "show the quote as it stands",
                 file, quoting.line, quoting.id, id, Join(circle, " > ")));
    }
    if (!byId.contains(id) || !done.insert(id).second) return;
    path.push_back(id);
    if (const auto found = quotes.find(byId.at(id)->id); found != quotes.end()) {
      for (const std::string& quoted : found->second) visit(quoted);
    }
    path.pop_back();
  };
  for (const LanguageLine& text : texts) visit(std::string(text.id));
}

}  // namespace pack
