/*
 * Holds what the web pages need apart from their tables: the completed list kept in the
 * preferences, and the choice of an address by language. The list is parsed on first use and
 * cached, and Write stores the cached state.
 */
#include "project/singletons/community/web_pages.h"

#include "base/text/text.h"
#include "engine/device/preferences.h"
#include "orvanta/localization/localization_manager.h"
#include "project/singletons/community/community_url.h"

namespace project {

DESCRIBE(CommunityURL, "Project.Singletons");
DESCRIBE(Questionnaire, "Project.Singletons");

namespace {

/// A JSON array of integers, as Write leaves it; none for anything else.
std::optional<std::vector<Tid>> ParseTids(std::string_view text) {
  const std::string_view array = Trim(text);
  if (array.size() < 2 || array.front() != '[' || array.back() != ']') return std::nullopt;
  std::vector<Tid> tids;
  const std::string_view items = array.substr(1, array.size() - 2);
  if (Trim(items).empty()) return tids;
  // White space may stand between the tokens, never inside a number.
  for (size_t start = 0;;) {
    // Without a further comma the item runs to the end: "3, 14" yields 3, then 14, and returns.
    const size_t end = std::min(items.find(',', start), items.size());
    const std::optional<Tid> tid = ParseBareInt64(Trim(items.substr(start, end - start)));
    // One bad item rejects the whole text rather than leaving a partial list.
    if (!tid) return std::nullopt;
    tids.push_back(*tid);
    if (end == items.size()) return tids;
    start = end + 1;
  }
}

}  // namespace

std::vector<Tid>& CompletedPages::List() {
  if (!m_List) m_List = ParseTids(Preferences::GetString(m_Key, "[]")).value_or(std::vector<Tid>{});
  return *m_List;
}

void CompletedPages::Write() {
  std::string text = "[";
  // Only the opening bracket stands before the first number, so it gets no comma: 3 and 14 become
  // "[3,14]".
  for (const Tid tid : List()) text += (text.size() > 1 ? "," : "") + ToText(tid);
  Preferences::SetString(m_Key, text + "]");
  Preferences::Save();
}

std::string AddressForLanguage(const std::string& defaultUrl, std::span<const std::string> languages,
                               std::span<const std::string> urls) {
  const Ptr<LocalizationManager> localization = LocalizationManager::Instance();
  if (!localization) return defaultUrl;
  const std::string language = EnumName(localization->Language());
  const auto found = std::ranges::find(languages, language);
  const auto index = static_cast<size_t>(found - languages.begin());
  // The columns are matched by index and may differ in length; a third language with two addresses
  // gets the default.
  return found != languages.end() && index < urls.size() ? urls[index] : defaultUrl;
}

}  // namespace project
