// The form in which localized texts are authored; docs/framework/localized_text.md describes it.
#include "base/text/text.h"
#include "toolkit/text/localization_text.h"

namespace toolkit {
namespace {

// Reads from left to right with a single position. "|pl12-b:|a:|b|" is the text 12 in bold with
// the parameters "a" and "b": ReadElement sees the tag, ReadOwnPart takes "12-b", and
// ReadParameters calls ReadElement again after each ":|". A reader serves for one pass, since the
// position is not set back.
class SerializedTextReader {
 public:
  explicit SerializedTextReader(std::string_view content) : m_Content(content) {}

  LocalizationText::Texts ReadAll() {
    LocalizationText::Texts elements;
    while (m_Position < m_Content.size()) {
      // Each call moves on by at least a byte, which is what ends this loop; a new branch in
      // ReadElement must keep to that.
      if (Ref<LocalizationText> element = ReadElement(0)) elements.push_back(element);
    }
    return elements;
  }

 private:
  /// Parameters of parameters: far more than any text needs, and far less than the stack holds.
  static constexpr int kMaxDepth = 32;

  bool BarAt(size_t index) const { return LocalizationText::IsSpecialChar(m_Content, index); }
  // The bar is tested first, because that also proves the index to be within the text.
  bool SeparatorAt(size_t index) const { return BarAt(index + 1) && m_Content[index] == ':'; }

  std::string_view TagHere() const {
    for (std::string_view tag : {LocalizationText::TAG_PL, LocalizationText::TAG_PE, LocalizationText::TAG_PC}) {
      if (LocalizationText::IsTag(m_Content, tag, m_Position, false)) return tag;
    }
    return {};
  }

  /// Up to the next bar, or to the colon before it if that can be a separator.
  std::string_view ReadBody(bool colonSeparates) {
    const size_t start = m_Position;
    // An escaped bar does not stop the reading and keeps its backslash in the body.
    while (m_Position < m_Content.size() && !BarAt(m_Position) && !(colonSeparates && SeparatorAt(m_Position))) {
      ++m_Position;
    }
    return m_Content.substr(start, m_Position - start);
  }

  bool SkipBar() {
    if (!BarAt(m_Position)) return false;
    ++m_Position;
    return true;
  }

  /// None for a bar that starts no tag, which is skipped.
  Ref<LocalizationText> ReadElement(int depth) {
    if (depth > kMaxDepth) Fail("parameters nested too deeply");
    const size_t start = m_Position;
    const std::string_view tag = TagHere();
    if (tag.empty() && SkipBar()) return nullptr;

    if (!tag.empty()) m_Position += 1 + tag.size();
    // Outside a tag at the top level ":|" separates nothing, so "Time:|pe3|" is the literal
    // "Time:" and then an emoji.
    const std::string_view body = ReadBody(!tag.empty() || depth > 0);
    Ref<LocalizationText> element = Make<LocalizationText>();
    if (tag.empty() || m_Position == m_Content.size()) {
      // A tag that nothing closes is shown as written: "|pe3" becomes a literal of those four
      // characters.
      element->SetLiteral(std::string(m_Content.substr(start, m_Position - start)));
    } else if (tag == LocalizationText::TAG_PL) {
      ReadOwnPart(body, *element);
      ReadParameters(*element, depth + 1);
    } else {
      tag == LocalizationText::TAG_PE ? element->Emoji(body) : element->Texture(body);
      // A separator may stand for the closing bar. In a parameter it is the parent's to read; at the top its bar may
      // open the next element.
      if (!SeparatorAt(m_Position)) {
        SkipBar();
      } else if (depth == 0) {
        // "|pe3:|pe4|" is two emoji: passing just the colon leaves the bar for the second.
        ++m_Position;
      }
    }
    return element;
  }

  /// Through the element's closing bar.
  void ReadParameters(LocalizationText& element, int depth) {
    while (SeparatorAt(m_Position)) {
      m_Position += 2;
      const Ref<LocalizationText> parameter = ReadElement(depth);
      // An empty place still makes a parameter: "|pl7:|a:||" has "a" and an empty one. The bar
      // that ReadElement skipped to return none was this element's closing bar, hence the return
      // below.
      element.Param.push_back(parameter ? parameter : Make<LocalizationText>());
      if (!parameter) return;
    }
    SkipBar();
  }

  void ReadOwnPart(std::string_view part, LocalizationText& element) const {
    if (part.starts_with('<')) {
      // The last ">" ends the literal, so "<1>2>" holds "1>2". The literal is then cut off before
      // the styles are sought, lest a "-" inside it be taken for one.
      const size_t close = part.rfind('>');
      if (close == part.npos) Fail("a literal without its \">\"");
      element.Text = part.substr(1, close - 1);
      part.remove_prefix(close);
    } else {
      const std::optional<int32_t> id = ParseInt32(SplitOnce(part, '-').first);
      if (!id) Fail("neither a text id nor a literal");
      element.TextId = *id;
    }
    const size_t flags = part.find('-');
    if (flags != part.npos) ReadFlags(part.substr(flags), element);
  }

  /// Read while a "-" starts the next one; a size, colour or line height runs to the next "-". Any other style is one
  /// letter, and what follows it without a "-" ends the reading.
  static void ReadFlags(std::string_view flags, LocalizationText& element) {
    // In "-b-size30-c#ff0000" the "b" moves on by two bytes, the size runs from byte 7 to the "-"
    // at 9, and the colour keeps its "#".
    size_t at = 0;
    const auto valueFrom = [&](size_t start) {
      at = std::min(flags.find('-', start), flags.size());
      return flags.substr(start, at - start);
    };
    while (at < flags.size() && flags[at] == '-') {
      const std::string_view rest = flags.substr(at + 1);
      // Tested before the single letters, since its "s" would otherwise be read as strikethrough.
      if (rest.starts_with("size") && rest.size() > 4) {
        element.Size = ParseFloat(valueFrom(at + 5)).value_or(element.Size);
      } else if (rest.starts_with("c#")) {
        const std::string_view color = valueFrom(at + 2);
        if (Rgba::Parse(color)) element.Color = color;
      } else if (rest.starts_with("lh")) {
        element.LineHeight = ParseFloat(valueFrom(at + 3)).value_or(element.LineHeight);
      } else {
        const char letter = rest.empty() ? '\0' : rest.front();
        element.Bold |= letter == 'b';
        element.Italic |= letter == 'i';
        element.UnderLine |= letter == 'u';
        element.Strikethrough |= letter == 's';
        // After a "-" at the very end this goes past the end, which the loop's condition allows
        // for.
        at += 2;
      }
    }
  }

  [[noreturn]] void Fail(std::string_view problem) const {
    throw FormatError(Format("localized text \"{0}\": {1} before byte {2}", m_Content, problem, m_Position));
  }

  std::string_view m_Content;
  size_t m_Position = 0;
};

}  // namespace

bool LocalizationText::IsSpecialChar(std::string_view text, size_t index) {
  // An index past the end gives false, so callers may ask about the next byte without a check of
  // their own. Just one byte back is looked at for the backslash.
  return index < text.size() && text[index] == '|' && (index == 0 || text[index - 1] != '\\');
}

bool LocalizationText::IsTag(std::string_view text, std::string_view tag, size_t startIndex, bool tail) {
  // The length is tested first, because substr throws for a start past the end.
  return text.size() >= startIndex + tag.size() + 2 && IsSpecialChar(text, startIndex) &&
         text.substr(startIndex + 1).starts_with(tag) && (!tail || IsSpecialChar(text, text.size() - 1));
}

LocalizationText& LocalizationText::DeSerialize(std::string_view content, bool useSelfRichText, int32_t paramCount) {
  LocalizationText all;
  if (content.empty()) return CopyFrom(all, useSelfRichText);
  // Read into a local tree first, so that an exception leaves this piece untouched.
  all.Param = SerializedTextReader(content).ReadAll();
  // Content such as a lone bar yields no element and becomes an empty literal.
  if (all.Param.empty()) all.Text = "";
  // A single element is taken over directly, so one keyed text stays keyed instead of sitting in a
  // container.
  CopyFrom(all.Param.size() == 1 ? *all.Param.front() : all, useSelfRichText);

  if (paramCount >= 0) {
    Param.resize(paramCount);
    for (Ref<LocalizationText>& element : Param) element = Make<LocalizationText>();
  }
  return *this;
}

std::string LocalizationText::Serialize() const {
  if (TextId == 0 && Text) {
    const std::string flags = SerializeFlags();
    // Emoji and textures already carry their own bars and tag, so they are written as they are.
    const bool bare = flags.empty() || Text->empty() || IsTag(*Text, TAG_PE, 0, true) || IsTag(*Text, TAG_PC, 0, true);
    return bare ? *Text : Format("|{0}<{1}>{2}|", TAG_PL, *Text, flags);
  }
  std::string elements;
  for (const Ref<LocalizationText>& element : Param) {
    // Written for a missing element as well, so that it reads back as an empty one and the
    // placeholder numbers hold.
    if (TextId != 0) elements += ":|";
    if (element) elements += element->Serialize();
  }
  return TextId == 0 ? elements : Format("|{0}{1}{2}{3}|", TAG_PL, TextId, SerializeFlags(), elements);
}

std::string LocalizationText::SerializeFlags() const {
  std::string flags;
  if (Bold) flags += "-b";
  if (Italic) flags += "-i";
  if (UnderLine) flags += "-u";
  if (Strikethrough) flags += "-s";
  if (Size > 1) flags += "-size" + ToText(Size);
  if (LineHeight > 1) flags += "-lh" + ToText(LineHeight);
  if (Rgba::Parse(Color)) flags += "-c" + Color;
  return flags;
}

}  // namespace toolkit
