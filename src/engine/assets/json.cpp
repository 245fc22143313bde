#include "engine/assets/json.h"

#include <nlohmann/json.hpp>

#include "base/text/text.h"

namespace engine {
namespace {

/// Turns the parser's events into a Json.
class JsonBuilder final : public nlohmann::json::json_sax_t {
 public:
  Json result;

  bool null() override { return Add(Json()); }
  bool boolean(bool value) override { return Add(value); }
  bool number_integer(int64_t value) override { return Add(value); }
  bool number_unsigned(uint64_t value) override {
    return std::in_range<int64_t>(value) ? Add(static_cast<int64_t>(value)) : Add(value);
  }
  bool number_float(double value, const std::string&) override { return Add(value); }
  bool string(std::string& value) override { return Add(std::move(value)); }
  bool binary(binary_t&) override { return false; }
  bool start_array(size_t) override { return Begin(); }
  bool start_object(size_t) override { return Begin(); }
  bool end_array() override { return Add(End().items); }
  bool end_object() override { return Add(End().members); }

  bool key(std::string& name) override {
    if (!m_Open.back().keys.insert(name).second) throw ContentError(Format("the key \"{0}\" appears twice", name));
    m_Open.back().members.emplace_back(std::move(name), Json());
    return true;
  }

  bool parse_error(size_t, const std::string&, const nlohmann::json::exception& error) override {
    throw ContentError(std::string(SplitOnce(error.what(), ' ').second));  // without the library's error number
  }

 private:
  static constexpr size_t kDeepestNesting = 200;

  struct Container {
    Json::Array items;
    Json::Object members;
    std::unordered_set<std::string> keys;
  };

  bool Begin() {
    if (m_Open.size() == kDeepestNesting) throw ContentError("the values are nested too deeply");
    m_Open.emplace_back();
    return true;
  }

  Container End() {
    Container container = std::move(m_Open.back());
    m_Open.pop_back();
    return container;
  }

  bool Add(Json value) {
    if (m_Open.empty()) {
      result = std::move(value);
    } else if (m_Open.back().members.empty()) {
      m_Open.back().items.push_back(std::move(value));
    } else {
      m_Open.back().members.back().second = std::move(value);
    }
    return true;
  }

  std::vector<Container> m_Open;
};

std::string ScalarJson(const nlohmann::json& scalar) {
  return scalar.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

Json Json::Parse(std::string_view text) {
  JsonBuilder builder;
  nlohmann::json::sax_parse(text, &builder, nlohmann::json::input_format_t::json, /*strict=*/true,
                            /*ignore_comments=*/true);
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
