#include "engine/assets/json.h"

#include <nlohmann/json.hpp>

#include "base/text/text.h"

namespace engine {
namespace {

/// Walks the text for the parser, and lets the builder see how far it has read.
class TrackedChar {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  TrackedChar(const char* at, const char** reached) : m_At(at), m_Reached(reached) {}
  const char& operator*() const { return *m_At; }
  TrackedChar& operator++() {
    *m_Reached = ++m_At;
    return *this;
  }
  TrackedChar operator++(int) {
    TrackedChar before = *this;
    ++*this;
    return before;
  }
  bool operator==(const TrackedChar& other) const { return m_At == other.m_At; }

 private:
  const char* m_At;
  const char** m_Reached;
};

}  // namespace

/// Turns the parser's events into a Json, each value with its line.
class JsonBuilder final : public nlohmann::json::json_sax_t {
 public:
  explicit JsonBuilder(std::string_view text) : m_Text(text), m_Counted(text.data()), m_Reached(text.data()) {}

  Json result;
  const char** Reached() { return &m_Reached; }

  bool null() override { return Add(Json()); }
  bool boolean(bool value) override { return Add(value); }
  // The parser reads a character past a number to find its end.
  bool number_integer(int64_t value) override { return Add(value, LineReached(1)); }
  bool number_unsigned(uint64_t value) override {
    return std::in_range<int64_t>(value) ? Add(static_cast<int64_t>(value), LineReached(1))
                                         : Add(value, LineReached(1));
  }
  bool number_float(double value, const std::string&) override { return Add(value, LineReached(1)); }
  bool string(std::string& value) override { return Add(std::move(value)); }
  bool binary(binary_t&) override { return false; }
  bool start_array(size_t) override { return Begin(/*isObject=*/false); }
  bool start_object(size_t) override { return Begin(/*isObject=*/true); }
  bool end_array() override {
    Container container = End();
    return Add(std::move(container.items), container.line);
  }
  bool end_object() override {
    Container container = End();
    return Add(std::move(container.members), container.line);
  }

  bool key(std::string& name) override {
    if (Repeats(m_Open.back(), name)) {
      throw ContentError(Format("the key \"{0}\" appears twice, on line {1}", name, LineReached()));
    }
    m_Open.back().members.emplace_back(std::move(name), Json());
    m_Open.back().members.back().second.m_Line = LineReached();
    return true;
  }

  bool parse_error(size_t position, const std::string&, const nlohmann::json::exception& error) override {
    std::string message(SplitOnce(error.what(), ' ').second);  // without the library's error number
    if (!dynamic_cast<const nlohmann::json::parse_error*>(&error)) {
      // A number too large to hold says nothing of where it stands.
      const std::string_view read = m_Text.substr(0, std::min(position, m_Text.size()));
      const size_t lineStart = read.rfind('\n') == std::string_view::npos ? 0 : read.rfind('\n') + 1;
      message = Format("parse error at line {0}, column {1}: {2}", std::ranges::count(read, '\n') + 1,
                       read.size() - lineStart, message);
    }
    if (Contains(message, "unexpected end of input") && !m_Open.empty()) {
      // The end of the text is far from the mistake: the opening that lacks its end is more use.
      const auto& [line, isObject] =
          m_Unclosed.first ? m_Unclosed : std::pair(m_Open.back().line, m_Open.back().isObject);
      message += Format("; the {0} that opens on line {1} is not closed", isObject ? "object" : "list", line);
    }
    throw ContentError(message);
  }

 private:
  static constexpr size_t kDeepestNesting = 200;

  struct Container {
    int line = 0;
    bool isObject = false;
    /// Of the line on which it opens.
    size_t indent = 0;
    Json::Array items;
    Json::Object members;
    /// Filled only once the object has more keys than are worth comparing one by one.
    std::unordered_set<std::string> keys;
  };

  /// Most objects have a few keys, and comparing them costs less than a set of copies of them; a large object keeps
  /// the set, so that reading it stays linear.
  static bool Repeats(Container& open, const std::string& name) {
    constexpr size_t kCompared = 8;
    if (open.members.size() < kCompared) {
      return std::ranges::find(open.members, name, &Json::Object::value_type::first) != open.members.end();
    }
    if (open.keys.empty()) {
      for (const auto& [key, value] : open.members) open.keys.insert(key);
    }
    return !open.keys.insert(name).second;
  }

  bool Begin(bool isObject) {
    if (m_Open.size() == kDeepestNesting) throw ContentError("the values are nested too deeply");
    Container& container = m_Open.emplace_back();
    container.line = LineReached();
    container.isObject = isObject;
    container.indent = IndentBefore(m_Reached - m_Text.data() - 1).first;
    return true;
  }

  Container End() {
    Container container = std::move(m_Open.back());
    m_Open.pop_back();
    // An end that begins its line, indented otherwise than the line of its opening, likely ends another: the first
    // such opening is where an end was left out.
    const auto [indent, begins] = IndentBefore(m_Reached - m_Text.data() - 1);
    if (begins && indent != container.indent && m_Unclosed.first == 0) {
      m_Unclosed = {container.line, container.isObject};
    }
    return container;
  }

  /// The indentation of the line that holds the character at `at`, and whether only spaces stand before it there.
  /// The parser only goes forward, and so does this, to read each character once.
  std::pair<size_t, bool> IndentBefore(size_t at) {
    at = std::min(at, m_Text.size());
    for (; m_Scanned < at; ++m_Scanned) {
      if (m_Text[m_Scanned] == '\n') m_LineStart = m_Scanned + 1;
    }
    const size_t indent = std::min(m_Text.find_first_not_of(" \t", m_LineStart), m_Text.size()) - m_LineStart;
    return {indent, m_LineStart + indent == at};
  }

  bool Add(Json value, int line = 0) {
    value.m_Line = line ? line : LineReached();
    if (m_Open.empty()) {
      result = std::move(value);
    } else if (m_Open.back().members.empty()) {
      m_Open.back().items.push_back(std::move(value));
    } else {
      // A member stands on the line of its key.
      Json& member = m_Open.back().members.back().second;
      value.m_Line = member.m_Line;
      member = std::move(value);
    }
    return true;
  }

  /// The line of the character `back` before the end of what the parser has read.
  int LineReached(int back = 0) {
    const char* end = std::max(m_Counted, m_Reached - back);
    m_Line += static_cast<int>(std::count(m_Counted, end, '\n'));
    m_Counted = end;
    return m_Line;
  }

  std::vector<Container> m_Open;
  /// The line and kind of the first opening whose end seems to be missing; 0 for none.
  std::pair<int, bool> m_Unclosed{0, false};
  std::string_view m_Text;
  size_t m_Scanned = 0, m_LineStart = 0;
  const char* m_Counted;
  const char* m_Reached;
  int m_Line = 1;
};

namespace {

std::string ScalarJson(const nlohmann::json& scalar) {
  return scalar.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::string InFile(std::string_view file, std::string_view message) {
  if (message.starts_with(file) && message.substr(file.size()).starts_with(':')) return std::string(message);
  return Format("{0}: {1}", file, message);
}

Json Json::Parse(std::string_view text) {
  JsonBuilder builder(text);
  nlohmann::json::sax_parse(TrackedChar(text.data(), builder.Reached()),
                            TrackedChar(text.data() + text.size(), builder.Reached()), &builder,
                            nlohmann::json::input_format_t::json, /*strict=*/true, /*ignore_comments=*/true);
  return std::move(builder.result);
}

template <class T>
const T& Json::Expect(std::string_view wanted) const {
  const T* value = std::get_if<T>(&m_Value);
  if (!value) Reject(wanted);
  return *value;
}

bool Json::Bool() const { return Expect<bool>("true or false"); }

int32_t Json::Int32() const {
  if (!std::in_range<int32_t>(Int64())) Reject("a 32-bit integer");
  return static_cast<int32_t>(Int64());
}

int64_t Json::Int64() const { return Expect<int64_t>("an integer"); }

uint64_t Json::UInt64() const {
  if (IsHugeInteger()) return std::get<uint64_t>(m_Value);
  if (Int64() < 0) Reject("an integer without a sign");
  return Int64();
}

double Json::Number() const {
  if (IsHugeInteger()) return static_cast<double>(UInt64());
  return IsInteger() ? static_cast<double>(Int64()) : Expect<double>("a number");
}

const std::string& Json::String() const { return Expect<std::string>("a text"); }

const Json::Array& Json::Items() const { return Expect<Array>("a list"); }

const Json::Object& Json::Members() const { return Expect<Object>("an object"); }

bool Json::Shed(size_t& pieces) {
  // Recursive: parsing has bounded the depth.
  const auto shed = [&pieces](auto& values, auto valueOf) {
    while (!values.empty() && pieces > 0) {
      // A value emptied with the last piece goes in the next call.
      if (!valueOf(values.back()).Shed(pieces) || pieces == 0) return false;
      values.pop_back();
      --pieces;
    }
    return values.empty();
  };
  if (auto* items = std::get_if<Array>(&m_Value)) return shed(*items, [](Json& item) -> Json& { return item; });
  if (auto* members = std::get_if<Object>(&m_Value)) {
    return shed(*members, [](Object::value_type& member) -> Json& { return member.second; });
  }
  return true;
}

const Json* Json::Find(std::string_view key) const {
  for (const auto& [name, value] : Members()) {
    if (name == key) return &value;
  }
  return nullptr;
}

const Json& Json::operator[](std::string_view key) const {
  const Json* value = Find(key);
  if (!value) throw ContentError(Format("\"{0}\" is missing", key));
  return *value;
}

std::string Json::ToString() const {
  std::string text;
  Print(text, 0);
  return text;
}

void Json::Reject(std::string_view wanted) const {
  throw ContentError(Format("expected {0}, found {1}", wanted,
                            IsArray()    ? "a list"
                            : IsObject() ? "an object"
                                         : ToString()));
}

void Json::Print(std::string& text, int depth) const {
  const auto newLine = [&text](int indent) { text.append("\n").append(2 * indent, ' '); };
  const auto printEach = [&](char open, const auto& entries, char close, auto printOne) {
    text += open;
    for (const auto& entry : entries) {
      if (&entry != entries.data()) text += ',';
      newLine(depth + 1);
      printOne(entry);
    }
    if (!entries.empty()) newLine(depth);
    text += close;
  };
  std::visit(
      [&]<class T>(const T& value) {
        if constexpr (std::is_same_v<T, Array>) {
          printEach('[', value, ']', [&](const Json& item) { item.Print(text, depth + 1); });
        } else if constexpr (std::is_same_v<T, Object>) {
          printEach('{', value, '}', [&](const auto& member) {
            text += ScalarJson(member.first) + ": ";
            member.second.Print(text, depth + 1);
          });
        } else if constexpr (std::is_same_v<T, std::monostate>) {
          text += "null";
        } else {
          text += ScalarJson(value);
        }
      },
      m_Value);
}

}  // namespace engine
