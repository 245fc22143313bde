/*
 * Splits a source string into characters, each with the index of its style. The reader walks the
 * source once: at each position it first tries for a tag, and what is not accepted as one is added
 * as a single character. An accepted style tag, opening or closing, appends a whole new style, and
 * the characters after it refer to that last entry. Styles already in the list are not altered, so
 * earlier characters keep theirs. The search for unclosed tags is a scan of its own that shares
 * the tag splitter and the table of names.
 */
#include "display/text/markup.h"

#include "base/text/text.h"

namespace display {
namespace {

// The order counts twice: a kind is the index of its name in `kTagNames`, and SetFlag takes the
// kinds up to Strikethrough as the ones without a value.
enum class TagKind { Bold, Italic, Underline, Strikethrough, Size, LineHeight, Color, Link };
constexpr std::array<std::string_view, 8> kTagNames = {"b", "i", "u", "s", "size", "line-height", "color", "link"};

/// `<name=value>`, `<name attribute=value>` or `</name>`.
struct TagParts {
  bool closing = false;
  std::string name;
  std::string attribute;
  // None when there is no `=`. It points into the source, so it must not outlive that text.
  std::optional<std::string_view> value;
};

std::string_view Unquoted(std::string_view text) {
  // The length check keeps a lone quote from being taken as both the opening and the closing one.
  const bool quoted = text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front();
  return quoted ? text.substr(1, text.size() - 2) : text;
}

TagParts SplitTag(std::string_view body) {
  TagParts tag{.closing = body.starts_with('/')};
  body.remove_prefix(tag.closing);
  // The `=` is split off before the space, so that a value may hold spaces: "link=a b" has the
  // name "link" and the value "a b", not an attribute.
  const auto [head, value] = SplitOnce(body, '=');
  const auto [name, attribute] = SplitOnce(head, ' ');
  tag.name = ToLower(name);
  tag.attribute = ToLower(Trim(attribute));
  // The head is shorter than the body only if there was a `=`. So `<link=>` has an empty value,
  // while `<b>` has none.
  if (head.size() < body.size()) tag.value = Unquoted(Trim(value));
  return tag;
}

std::optional<float> BoundedSize(std::optional<float> size) {
  // NaN fails both comparisons and is refused with the rest.
  return size && *size >= 0 && *size <= TextStyle::kMaxSize ? size : std::nullopt;
}

/// 1.5 for "150%".
std::optional<float> ParsePercentage(std::string_view text) {
  if (!text.ends_with('%')) return std::nullopt;
  const auto percent = BoundedSize(ParseFloat(text.substr(0, text.size() - 1)));
  return percent ? std::optional(*percent / 100) : std::nullopt;
}

// With a base of 24, "150%" gives 36, "+6" gives 30, "-6" gives 18 and "30" gives 30. "-30" would
// come to -6 and is refused. The bound is checked on the result, not just on the number in the
// tag.
std::optional<float> ParseFontSize(std::string_view text, float baseSize) {
  if (const auto scale = ParsePercentage(text)) return BoundedSize(baseSize * *scale);
  const auto number = ParseFloat(text);
  const bool relative = text.starts_with('+') || text.starts_with('-');
  return BoundedSize(number && relative ? baseSize + *number : number);
}

std::optional<SpriteTag> ParseSpriteAnimation(std::string_view text) {
  const std::vector<std::string> fields = Split(text, ',');
  if (fields.size() != 3) return std::nullopt;
  const auto first = ParseInt32(fields[0]);
  const auto last = ParseInt32(fields[1]);
  const auto rate = BoundedSize(ParseFloat(fields[2]));
  // Both ends are inclusive, so "0,3,8" is four sprites at 8 per second. An accepted range holds
  // at least one sprite, which the frame arithmetic divides by.
  if (!first || !last || !rate || *first < 0 || *last < *first) return std::nullopt;
  return SpriteTag{.first = *first, .last = *last, .framesPerSecond = *rate};
}

std::optional<SpriteTag> ParseSpriteTag(const TagParts& tag) {
  if (tag.closing || !tag.value || tag.value->empty()) return std::nullopt;
  if (tag.attribute == "anim") return ParseSpriteAnimation(*tag.value);
  if (!tag.attribute.empty()) return std::nullopt;
  // A value that reads as an integer is an index, even if a sprite has that name. It becomes a
  // range of one.
  if (const auto index = ParseInt32(*tag.value)) return SpriteTag{.first = *index, .last = *index};
  return SpriteTag{.name = std::string(*tag.value)};
}

/// Copies the part of a style that one kind of tag sets.
void CopyTagSetting(TagKind kind, const TextStyle& from, TextStyle& to) {
  switch (kind) {
    case TagKind::Bold:
      to.bold = from.bold;
      break;
    case TagKind::Italic:
      to.italic = from.italic;
      break;
    case TagKind::Underline:
      to.underline = from.underline;
      break;
    case TagKind::Strikethrough:
      to.strikethrough = from.strikethrough;
      break;
    case TagKind::Size:
      to.size = from.size;
      break;
    case TagKind::LineHeight:
      to.lineHeight = from.lineHeight;
      to.lineHeightScale = from.lineHeightScale;
      break;
    case TagKind::Color:
      to.color = from.color;
      break;
    case TagKind::Link:
      to.link = from.link;
      break;
  }
}

class MarkupReader {
 public:
  MarkupReader(std::string_view source, const TextStyle& style) : m_Source(source), m_Markup{.styles = {style}} {}

  Markup Read(bool withTags) && {
    while (m_Offset < m_Source.size()) {
      if (withTags && ReadTag()) continue;
      // NextCodePoint moves `m_Offset` on, so the start is kept first.
      const size_t start = m_Offset;
      Add(NextCodePoint(m_Source, m_Offset), start);
    }
    return std::move(m_Markup);
  }

 private:
  int CurrentStyle() const { return static_cast<int>(m_Markup.styles.size()) - 1; }

  void Add(char32_t code, size_t offset, int sprite = -1) {
    m_Markup.characters.push_back({.code = code, .offset = offset, .style = CurrentStyle(), .sprite = sprite});
  }

  bool ReadTag() {
    if (m_Source[m_Offset] != '<') return false;
    // Stopping at a second `<` leaves the first one as text and gives the second its own chance:
    // in "1 < 2 <b>" the `<b>` still works.
    const size_t end = m_Source.find_first_of("<>", m_Offset + 1);
    if (end == m_Source.npos || m_Source[end] != '>') return false;
    // The offset moves only after Apply, because AddSprite records it as the place of the `<`. On
    // failure it stays there, and Read adds the `<` as a character.
    if (!Apply(SplitTag(m_Source.substr(m_Offset + 1, end - m_Offset - 1)))) return false;
    m_Offset = end + 1;
    return true;
  }

  bool Apply(const TagParts& tag) {
    if (tag.name == "sprite") return AddSprite(tag);
    const auto name = std::find(kTagNames.begin(), kTagNames.end(), tag.name);
    if (name == kTagNames.end() || !tag.attribute.empty()) return false;

    const auto kind = static_cast<TagKind>(name - kTagNames.begin());
    std::vector<int>& outer = m_OuterStyles[name - kTagNames.begin()];
    TextStyle style = m_Markup.styles.back();
    if (!tag.closing) {
      // A tag must have a value exactly when its kind needs one, so `<size>` and `<b=1>` both stay
      // text.
      if (!(tag.value ? SetValue(kind, *tag.value, style) : SetFlag(kind, style))) return false;
      // The new style is not in the list yet, so this is the index of the one outside the tag.
      outer.push_back(CurrentStyle());
    } else if (!outer.empty()) {
      // In `<b><i></b></i>` the styles are 0 plain, 1 bold, 2 both. `</b>` takes bold from style
      // 0, which leaves italic, and `</i>` takes italic from style 1, which leaves plain.
      CopyTagSetting(kind, m_Markup.styles[outer.back()], style);
      outer.pop_back();
    }
    m_Markup.styles.push_back(style);
    return true;
  }

  bool AddSprite(const TagParts& tag) {
    const auto sprite = ParseSpriteTag(tag);
    if (!sprite) return false;
    Add(MarkupCharacter::kSpriteCode, m_Offset, static_cast<int>(m_Markup.sprites.size()));
    m_Markup.sprites.push_back(*sprite);
    return true;
  }

  static bool SetFlag(TagKind kind, TextStyle& style) {
    if (kind > TagKind::Strikethrough) return false;
    CopyTagSetting(kind, {.bold = true, .italic = true, .underline = true, .strikethrough = true}, style);
    return true;
  }

  /// When this fails, `style` is of no further use.
  bool SetValue(TagKind kind, std::string_view value, TextStyle& style) {
    switch (kind) {
      case TagKind::Size: {
        // Relative sizes start from the text's own size, not from the enclosing tag, so nested
        // `<size=50%>` tags do not multiply.
        const auto size = ParseFontSize(value, m_Markup.styles.front().size);
        style.size = size.value_or(0);
        return size.has_value();
      }
      case TagKind::LineHeight: {
        const auto scale = ParsePercentage(value);
        const auto height = BoundedSize(ParseFloat(value));
        // Both fields are written, as their sum is what counts: "30" must also clear the scale,
        // which is 1 by default.
        style.lineHeightScale = scale.value_or(0);
        style.lineHeight = height.value_or(0);
        return scale || height;
      }
      case TagKind::Color:
        style.color = Rgba::Parse(value);
        return style.color.has_value();
      case TagKind::Link:
        style.link = static_cast<int>(m_Markup.links.size());
        m_Markup.links.emplace_back(value);
        return true;
      default:
        return false;
    }
  }

  std::string_view m_Source;
  size_t m_Offset = 0;
  Markup m_Markup;
  /// For each kind, the styles that held where its open tags began. Kinds nest independently, so tags may overlap.
  std::array<std::vector<int>, kTagNames.size()> m_OuterStyles;
};

}  // namespace

Markup Markup::Parse(std::string_view source, const TextStyle& style) { return MarkupReader(source, style).Read(true); }

Markup Markup::Plain(std::string_view source, const TextStyle& style) {
  return MarkupReader(source, style).Read(false);
}

std::string Markup::Unclosed(std::string_view source) {
  std::array<std::vector<size_t>, kTagNames.size()> open;
  for (size_t at = source.find('<'); at != source.npos; at = source.find('<', at + 1)) {
    const size_t end = source.find_first_of("<>", at + 1);
    const std::string_view body = source.substr(at + 1, end == source.npos ? end : end - at - 1);
    const TagParts tag = SplitTag(body);
    const auto name = std::ranges::find(kTagNames, tag.name);
    // Unknown names are passed over before the `>` is looked for, so a plain "a < b" is not
    // reported.
    if (name == kTagNames.end() && tag.name != "sprite") continue;
    if (end == source.npos || source[end] != '>') return Format("<{0} has no >", body);
    // A sprite needs its `>` but has nothing to close.
    if (name == kTagNames.end()) continue;
    std::vector<size_t>& opened = open[name - kTagNames.begin()];
    if (!tag.closing) {
      opened.push_back(at);
    } else if (!opened.empty()) {
      opened.pop_back();
    }
  }
  // Reports by the order of `kTagNames`, not of the text: "<i><b>" names `b`.
  for (size_t kind = 0; kind < open.size(); ++kind) {
    if (!open[kind].empty()) return Format("<{0}> is not closed by </{0}>", kTagNames[kind]);
  }
  return {};
}

}  // namespace display
