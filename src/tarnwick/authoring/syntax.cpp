/*
 * Parses content text into statements, one for each line with items, with deeper indented lines as
 * children. The parser makes a single pass over the view m_Rest, eating from its front, while
 * m_Place keeps the line for messages. NextLine sets the indentation by which ParseBlock decides
 * whether a line continues its block, opens a nested one or ends it. Any mistake ends the parse
 * through Place::Fail.
 */
#include "tarnwick/authoring/syntax.h"

#include "base/text/text.h"

namespace tarnwick::authoring {
namespace {

class StatementParser {
 public:
  StatementParser(std::string_view file, std::string_view text) : m_Place{file, 1}, m_Rest(WithoutBom(text)) {}

  std::vector<Statement> ParseFile() {
    NextLine();
    std::vector<Statement> statements = ParseBlock(0);
    // With indentations of 0, 4 and 2, the 2 ends the inner block and matches the outer one
    // neither, so text is left over.
    if (!m_Rest.empty()) m_Place.Fail("this line's indentation matches no line above it");
    return statements;
  }

 private:
  // Bounds the recursion, so deeply nested input fails with a message instead of exhausting the
  // stack. Blocks and brackets are counted separately.
  static constexpr int kMaxDepth = 64;

  /// The lines that are indented as the current one is.
  std::vector<Statement> ParseBlock(int depth) {
    CheckDepth(depth);
    std::vector<Statement> block;
    for (size_t indentation = m_Indentation; !m_Rest.empty() && m_Indentation == indentation;) {
      Statement& statement = block.emplace_back();
      while (!AtLineEnd()) statement.items.push_back(ParseItem());
      // Passes over lines without items, so each statement has at least one item, which Subject
      // relies on.
      NextLine();
      if (!m_Rest.empty() && m_Indentation > indentation) statement.children = ParseBlock(depth + 1);
    }
    return block;
  }

  Item ParseItem() {
    Item item{ParseValue(0)};
    // AtLineEnd also skips spaces, so `a = b` and `a=b` give the same item.
    if (AtLineEnd() || !Accept('=')) return item;
    if (AtLineEnd()) m_Place.Fail("a value is missing after =");
    item.value = ParseValue(0);
    return item;
  }

  Value ParseValue(int depth) {
    CheckDepth(depth);
    if (Accept('[')) return ParseItems(Value::Kind::List, ']', depth + 1);
    if (Accept('{')) return ParseItems(Value::Kind::Map, '}', depth + 1);
    if (Accept('"')) return ParseText();
    std::string_view token = TakeWhile([](char c) { return IsLetter(c) || IsDigit(c) || Contains(".+-", {&c, 1}); });
    if (token.empty()) {
      // A file saved in another encoding: what stands in the way is no mistake of the syntax.
      if (!IsValidUtf8(m_Rest.substr(0, m_Rest.find('\n')))) m_Place.Fail("the line is not UTF-8");
      m_Place.Fail("expected a name, a number, a text, a list or a map");
    }
    // The first character decides: in.5 is a word, while -5 and 1_000 are numbers.
    if (!IsLetter(token[0])) return ParseNumber(token);
    return {token == "true" || token == "false" ? Value::Kind::Bool : Value::Kind::Word, m_Place, std::string(token)};
  }

  /// Between brackets, line ends and commas are mere spacing.
  Value ParseItems(Value::Kind kind, char closing, int depth) {
    Value value{kind, m_Place};
    auto skipSpacing = [&] {
      while (AtLineEnd() ? AcceptLineFeed() : Accept(',')) continue;
      // Reported at the opening bracket's line, as the parser itself is at the end of the text by
      // now.
      if (m_Rest.empty()) value.place.Fail("{0} is missing", closing);
    };
    for (skipSpacing(); !Accept(closing); skipSpacing()) {
      value.items.push_back(ParseValue(depth));
      if (kind == Value::Kind::List) continue;
      skipSpacing();
      if (!Accept(':') && !Accept('=')) m_Place.Fail("expected : after a map's key");
      skipSpacing();
      // A map's items hold key and value in turn: {a: 1, b = 2} becomes a, 1, b, 2. Code that
      // reads maps steps by two and needs the count to be even.
      value.items.push_back(ParseValue(depth));
    }
    return value;
  }

  Value ParseText() {
    Value value{Value::Kind::Text, m_Place};
    while (true) {
      value.text += TakeWhile([](char c) { return c != '"' && c != '\\' && c != '\n'; });
      if (Accept('"')) break;
      if (!Accept('\\')) m_Place.Fail("a text ends on the line where it starts");
      size_t escape = m_Rest.empty() ? m_Rest.npos : std::string_view("nt\"\\").find(m_Rest[0]);
      if (escape == m_Rest.npos) m_Place.Fail("a backslash comes before n, t, \" or \\");
      // Both strings list the escapes in the same order, so the index found in one picks from the
      // other: `t` is at 1, which gives a tab. A new escape has to go into both.
      value.text += "\n\t\"\\"[escape];
      m_Rest.remove_prefix(1);
    }
    if (!IsValidUtf8(value.text)) m_Place.Fail("the text is not UTF-8");
    return value;
  }

  Value ParseNumber(std::string_view token) const {
    std::string digits = Replace(token, "_", "");
    if (std::optional<int64_t> integer = ParseInt64(digits)) return {Value::Kind::Integer, m_Place, ToText(*integer)};
    // Only a token with a point or an exponent may be a real, so an integer too large for 64 bits
    // fails instead of being rounded.
    std::optional<double> real = digits.find_first_of(".eE") == digits.npos ? std::nullopt : ParseDouble(digits);
    if (!real || !std::isfinite(*real)) m_Place.Fail("{0} is no number, or too large a one", token);
    return {Value::Kind::Real, m_Place, ToText(*real)};
  }

  /// Goes to the first item of the next line that has one.
  void NextLine() {
    do {
      m_Indentation = TakeWhile([](char c) { return c == ' '; }).size();
      // Read before AtLineEnd, which skips tabs as well. A line with only a tab or a comment after
      // it is let through.
      bool tabbed = m_Rest.starts_with('\t');
      if (!AtLineEnd() && tabbed) m_Place.Fail("indent with spaces, not tabs");
    } while (AcceptLineFeed());
  }

  /// Skips spaces and a comment.
  bool AtLineEnd() {
    TakeWhile([](char c) { return c == ' ' || c == '\t' || c == '\r'; });
    if (m_Rest.starts_with('#')) TakeWhile([](char c) { return c != '\n'; });
    return m_Rest.empty() || m_Rest[0] == '\n';
  }

  // Line feeds are consumed only here, which keeps the line count right.
  bool AcceptLineFeed() { return Accept('\n') && ++m_Place.line; }

  bool Accept(char c) {
    if (!m_Rest.starts_with(c)) return false;
    m_Rest.remove_prefix(1);
    return true;
  }

  std::string_view TakeWhile(bool (*belongs)(char)) {
    std::string_view taken(m_Rest.begin(), std::ranges::find_if_not(m_Rest, belongs));
    m_Rest.remove_prefix(taken.size());
    return taken;
  }

  static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

  void CheckDepth(int depth) const {
    if (depth > kMaxDepth) m_Place.Fail("this is nested too deeply");
  }

  Place m_Place;
  std::string_view m_Rest;
  size_t m_Indentation = 0;
};

}  // namespace

const Item& Statement::Subject() const {
  if (items.size() < 2) Where().Fail("a name is missing after {0}", items[0].key.text);
  return items[1];
}

std::vector<Item> Statement::ContinuedItemsFrom(size_t first) const {
  std::vector<Item> all(items.begin() + first, items.end());
  // Children follow in the order of their lines, each with its own children. `first` leaves out
  // items of this statement only.
  for (const Statement& child : children) std::ranges::move(child.ContinuedItemsFrom(0), std::back_inserter(all));
  return all;
}

std::vector<Statement> Parse(std::string_view file, std::string_view text) {
  return StatementParser(file, text).ParseFile();
}

}  // namespace tarnwick::authoring
