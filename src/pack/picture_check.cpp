/*
 * Reads an SVG text once from front to back and throws ContentError at the first thing that keeps
 * it from being drawn. Read walks from one `<` to the next, steps over comments and the like, and
 * hands each tag to Tag, which matches closing tags against a stack of open ones. Each opening tag
 * has its attributes parsed, and path data is checked on the way; the root's attributes also go to
 * the size check. The reading position only moves forward, and failures share one message form of
 * file, line and reason.
 */
#include "pack/picture_check.h"

#include <charconv>

#include "base/text/text.h"

namespace pack {
namespace {

class SvgReader {
 public:
  SvgReader(const Path& file, std::string_view text) : m_File(file), m_Text(text) {}

  void Read() {
    while (m_At < m_Text.size()) {
      const size_t open = m_Text.find('<', m_At);
      if (open == m_Text.npos) break;
      m_At = open;
      // The plain `<!` has to come last, since it also matches the start of a comment or CDATA.
      // Tried first, it would end `<!-- a > b -->` at the first `>` and read the rest as content.
      if (Skip("<?", "?>") || Skip("<!--", "-->") || Skip("<![CDATA[", "]]>") || Skip("<!", ">")) continue;
      Tag();
    }
    // Reached when no `<` is left. The innermost open element is the one reported.
    if (!m_Open.empty()) {
      const auto& [name, line] = m_Open.back();
      Fail(LineAt(m_Text.size()), Format("<{0}> of line {1} is not closed: the file is cut off", name, line));
    }
    if (!m_SawRoot) Fail(1, "there is no <svg> element: this is no SVG picture");
  }

 private:
  /// Past a part that holds no elements, from `start` to `end`.
  bool Skip(std::string_view start, std::string_view end) {
    if (!m_Text.substr(m_At).starts_with(start)) return false;
    // The search starts behind `start`, so the two cannot share characters: `<!-->` does not count
    // as a closed comment.
    const size_t close = m_Text.find(end, m_At + start.size());
    if (close == m_Text.npos) Fail(LineAt(m_At), Format("{0} is not closed by {1}: the file is cut off", start, end));
    m_At = close + end.size();
    return true;
  }

  void Tag() {
    // Taken before m_At moves on. Every message about this tag gives the line of its `<`, even if
    // the faulty attribute stands some lines below.
    const int line = LineAt(m_At);
    const size_t close = FindTagEnd(m_At + 1);
    if (close == m_Text.npos) Fail(line, "a tag is not closed by >: the file is cut off");
    std::string_view body = m_Text.substr(m_At + 1, close - m_At - 1);
    m_At = close + 1;
    if (body.starts_with('/')) {
      const std::string name(Trim(body.substr(1)));
      if (m_Open.empty() || m_Open.back().first != name) {
        Fail(line, m_Open.empty()
                       ? Format("</{0}> closes nothing", name)
                       : Format("</{0}> closes <{1}> of line {2}", name, m_Open.back().first, m_Open.back().second));
      }
      m_Open.pop_back();
      return;
    }
    // An element that closes itself is not put on the stack, so no closing tag is expected for it.
    const bool empty = body.ends_with('/');
    if (empty) body.remove_suffix(1);
    // A tag without attributes, such as `<g>`, has no space to find; the minimum turns npos into
    // the whole length.
    const size_t nameEnd = std::min(body.find_first_of(" \t\r\n"), body.size());
    const std::string name(body.substr(0, nameEnd));
    if (name.empty()) Fail(line, "a tag has no name");
    // An empty stack means either before the root or after its end, and m_SawRoot tells the two
    // apart.
    if (m_Open.empty() && m_SawRoot) Fail(line, Format("<{0}> stands after the end of <svg>", name));
    if (m_Open.empty() && name != "svg") Fail(line, Format("<{0}> stands where <svg> belongs", name));
    const bool isRoot = !m_SawRoot;
    m_SawRoot = true;
    // Parsed for every element, though only the root's result is used, because parsing is what
    // finds broken quotes and bad path data.
    const std::map<std::string, std::string, std::less<>> attributes = Attributes(body.substr(nameEnd), name, line);
    if (isRoot) Size(attributes, line);
    if (!empty) m_Open.emplace_back(name, line);
  }

  /// The `>` that ends the tag, passing over any within quotes.
  size_t FindTagEnd(size_t from) const {
    char quote = 0;
    for (size_t i = from; i < m_Text.size(); ++i) {
      if (quote) {
        if (m_Text[i] == quote) quote = 0;
      } else if (m_Text[i] == '"' || m_Text[i] == '\'') {
        quote = m_Text[i];
      } else if (m_Text[i] == '>') {
        return i;
      } else if (m_Text[i] == '<') {
        // A `<` outside quotes means that this tag broke off before its `>`, as in `<g <path>`.
        return m_Text.npos;
      }
    }
    return m_Text.npos;
  }

  /// The size at which the game draws it: its width and height, or else its view box's. One that is 0, or not given,
  /// would be drawn as a smudge or not at all.
  void Size(const std::map<std::string, std::string, std::less<>>& attributes, int line) const {
    // Reads the leading number and ignores what follows, so `24px` gives 24; text that starts with
    // no number gives 0, which the callers refuse.
    const auto number = [](std::string_view text) {
      double value = 0;
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
      return error == std::errc() ? value : 0.0;
    };
    const auto width = attributes.find("width"), height = attributes.find("height");
    if (width != attributes.end() || height != attributes.end()) {
      // Giving one of the two is an error even beside a good viewBox. `!(x > 0)` also refuses NaN,
      // which `x <= 0` would let through.
      if (width == attributes.end() || height == attributes.end() || !(number(Trim(width->second)) > 0) ||
          !(number(Trim(height->second)) > 0)) {
        Fail(line, Format("<svg> is {0} by {1}: a picture has a width and a height above 0",
                          width == attributes.end() ? "of no width" : width->second,
                          height == attributes.end() ? "of no height" : height->second));
      }
      return;
    }
    const auto box = attributes.find("viewBox");
    if (box == attributes.end()) Fail(line, "<svg> has no size: give it a width and a height, or a viewBox");
    std::vector<double> parts;
    // Commas and spaces both separate: `0, 0, 24, 24` leaves empty parts, which are dropped, and
    // four numbers remain. The last two are the width and height.
    for (std::string_view part : Split(Replace(box->second, ",", " "), ' ')) {
      if (!Trim(part).empty()) parts.push_back(number(Trim(part)));
    }
    if (parts.size() != 4 || !(parts[2] > 0) || !(parts[3] > 0)) {
      Fail(line, Format("<svg> has the viewBox \"{0}\": a picture has a width and a height above 0", box->second));
    }
  }

  // Reads name, `=` and quoted value, with space allowed around the `=`.
  std::map<std::string, std::string, std::less<>> Attributes(std::string_view text, const std::string& element,
                                                             int line) const {
    std::map<std::string, std::string, std::less<>> attributes;
    size_t at = 0;
    const auto skipSpace = [&] {
      while (at < text.size() && IsSpace(text[at])) ++at;
    };
    for (skipSpace(); at < text.size(); skipSpace()) {
      const size_t nameStart = at;
      while (at < text.size() && !IsSpace(text[at]) && text[at] != '=') ++at;
      const std::string_view name = text.substr(nameStart, at - nameStart);
      const auto fail = [&] {
        Fail(line, Format("<{0}> has an attribute that cannot be read: {1}", element, Trim(text.substr(nameStart))));
      };
      skipSpace();
      if (name.empty() || at == text.size() || text[at] != '=') fail();
      ++at;
      skipSpace();
      if (at == text.size() || (text[at] != '"' && text[at] != '\'')) fail();
      const size_t close = text.find(text[at], at + 1);
      if (close == text.npos) fail();
      if (element == "path" && name == "d") PathData(text.substr(at + 1, close - at - 1), line);
      // Of a repeated name, emplace keeps the first value.
      attributes.emplace(name, text.substr(at + 1, close - at - 1));
      at = close + 1;
    }
    return attributes;
  }

  static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

  /// Commands, each followed by its numbers; the first moves.
  void PathData(std::string_view data, int line) const {
    static constexpr std::string_view kCommands = "MmLlHhVvCcSsQqTtAaZz";
    bool first = true;
    for (size_t at = 0; at < data.size();) {
      if (IsSpace(data[at]) || data[at] == ',') {
        ++at;
        continue;
      }
      const size_t start = at;
      if (kCommands.find(data[at]) != kCommands.npos) {
        if (first && data[at] != 'M' && data[at] != 'm') {
          Fail(line, Format("the path data starts with \"{0}\", where a move (M) belongs", data[at]));
        }
        first = false;
        ++at;
        continue;
      }
      // A number: a sign, digits with one point, and an exponent.
      if (data[at] == '+' || data[at] == '-') ++at;
      size_t digits = 0;
      bool point = false;
      // A second point ends the number, so `1.5.5` is read as 1.5 and .5; likewise a sign starts a
      // new one, and `10-5` is 10 and -5.
      for (; at < data.size() && (std::isdigit(static_cast<unsigned char>(data[at])) || (data[at] == '.' && !point));
           ++at) {
        point |= data[at] == '.';
        digits += data[at] != '.';
      }
      if (digits > 0 && at < data.size() && (data[at] == 'e' || data[at] == 'E')) {
        size_t exponent = at + 1;
        if (exponent < data.size() && (data[exponent] == '+' || data[exponent] == '-')) ++exponent;
        // The `e` is taken only with a digit behind it. In `1em` the number ends at 1, and the
        // next round fails on `em`.
        if (exponent < data.size() && std::isdigit(static_cast<unsigned char>(data[exponent]))) {
          for (at = exponent; at < data.size() && std::isdigit(static_cast<unsigned char>(data[at])); ++at) {
          }
        }
      }
      // Without digits `at` may not have moved, so throwing here also keeps the loop from standing
      // still. A number before any command fails too, as in `10 10`.
      if (digits == 0 || first) {
        Fail(line, first && digits > 0 ? Format("the path data starts with \"{0}\", where a move (M) belongs",
                                                data.substr(start, at - start))
                                       : Format("the path data cannot be read from \"{0}\"", data.substr(start, 20)));
      }
    }
  }

  int LineAt(size_t offset) const {
    // Counts the line breaks before the offset, so the first line is 1.
    return 1 + static_cast<int>(std::count(m_Text.begin(), m_Text.begin() + std::min(offset, m_Text.size()), '\n'));
  }

  // Being noreturn, it lets callers use a value right after its check without a return of their
  // own.
  [[noreturn]] void Fail(int line, const std::string& reason) const {
    throw ContentError(Format("{0}:{1}: {2}", m_File, line, reason));
  }

  // The file and text belong to the caller and must outlive the reader, which here lives for a
  // single call.
  const Path& m_File;
  std::string_view m_Text;
  size_t m_At = 0;
  bool m_SawRoot = false;
  /// Each open element, with the line of its tag.
  std::vector<std::pair<std::string, int>> m_Open;
};

}  // namespace

void CheckSvgPicture(const Path& file, std::string_view text) { SvgReader(file, text).Read(); }

}  // namespace pack
