/*
 * Turns a page into text in one pass from left to right. At each position Read tries markup, then
 * an entity, and otherwise puts the byte out as text. Matching is done on a lower-case copy with
 * the same offsets, while the text is taken from the page itself. Put and EndLine keep blanks and
 * line ends from piling up.
 */
#include "engine/sdk/html_text.h"

#include <charconv>

#include "base/text/text.h"

namespace engine {
namespace {

constexpr std::string_view kBlockTags[] = {"br", "p",  "div", "li", "tr", "hr",      "h1",
                                           "h2", "h3", "h4",  "h5", "h6", "section", "article"};
constexpr std::string_view kUnseenTags[] = {"script", "style", "title"};
constexpr std::pair<std::string_view, char32_t> kEntities[] = {{"amp", '&'},  {"lt", '<'},    {"gt", '>'},
                                                               {"quot", '"'}, {"apos", '\''}, {"nbsp", 0xA0}};
// Counts both "&" and ";", so "&#x10ffff;", with exactly ten characters, still fits. The limit
// also keeps a lone "&" from searching the whole page.
constexpr size_t kLongestEntity = 10;

/// `name` is what stands between "&" and ";".
std::optional<char32_t> EntityValue(std::string_view name) {
  for (const auto& [known, value] : kEntities) {
    if (name == known) return value;
  }
  if (!name.starts_with('#')) return std::nullopt;
  const bool hex = name.starts_with("#x");
  uint32_t value = 0;
  const auto [end, error] = std::from_chars(name.data() + (hex ? 2 : 1), name.end(), value, hex ? 16 : 10);
  // The number must fill the whole name: "#x41" gives 65, while "#12a" stops early and is refused.
  if (error != std::errc() || end != name.end() || value == 0 || value > 0x10FFFF) return std::nullopt;
  return value;
}

class HtmlReader {
 public:
  explicit HtmlReader(std::string_view html) : m_Html(html), m_Lower(ToLower(html)) {}

  std::string Read() {
    while (m_At < m_Html.size()) {
      if (!ReadMarkup() && !ReadEntity()) Put(m_Html[m_At++]);
    }
    return std::string(Trim(m_Text));
  }

 private:
  std::string_view Rest() const { return std::string_view(m_Lower).substr(m_At); }
  // If `end` is not found, m_At lands beyond the page, which ends Read. Rest must not be called
  // then, as substr would throw.
  void SkipPast(std::string_view end) { m_At = std::min(m_Lower.find(end, m_At), m_Lower.size()) + end.size(); }

  bool ReadMarkup() {
    const std::string_view rest = Rest();
    if (rest.starts_with("<!--")) return SkipPast("-->"), true;
    if (rest.size() < 2 || rest[0] != '<' ||
        !(rest[1] == '/' || rest[1] == '!' || (rest[1] >= 'a' && rest[1] <= 'z'))) {
      return false;
    }
    const bool closing = rest[1] == '/';
    std::string_view name = rest.substr(closing ? 2 : 1);
    name = name.substr(0, name.find_first_of(" \t\r\n/>"));
    // Jumps to the closing tag, so that a "<" within a script is not taken for markup. SkipPast
    // below then passes its ">".
    if (!closing && std::ranges::count(kUnseenTags, name)) SkipPast("</" + std::string(name));
    // Opening and closing tags both end the line, but EndLine adds no second break, so
    // "<p>a</p><p>b</p>" puts a and b on neighbouring lines.
    if (std::ranges::count(kBlockTags, name)) EndLine();
    SkipPast(">");
    return true;
  }

  bool ReadEntity() {
    if (m_Html[m_At] != '&') return false;
    const size_t end = Rest().substr(0, kLongestEntity).find(';');
    const auto value = end == std::string_view::npos ? std::nullopt : EntityValue(Rest().substr(1, end - 1));
    if (!value) return false;
    AppendCodePoint(m_Text, *value);
    m_At += end + 1;
    return true;
  }

  void Put(char c) {
    // Without the cast, bytes of UTF-8 letters would be negative where char is signed, and be
    // taken for blanks.
    if (static_cast<unsigned char>(c) > ' ') return m_Text.push_back(c);
    if (!m_Text.ends_with(' ') && !m_Text.ends_with('\n')) m_Text.push_back(' ');
  }

  void EndLine() {
    if (m_Text.ends_with(' ')) m_Text.pop_back();
    if (!m_Text.ends_with('\n')) m_Text.push_back('\n');
  }

  const std::string_view m_Html;
  /// For matching names; its offsets are those of the page.
  const std::string m_Lower;
  size_t m_At = 0;
  std::string m_Text;
};

}  // namespace

std::string HtmlToText(std::string_view html) { return HtmlReader(WithoutBom(html)).Read(); }

}  // namespace engine
