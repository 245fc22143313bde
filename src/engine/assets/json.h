#pragma once

#include "engine/common.h"

namespace engine {

/// A file of the content is wrong. The message says where.
class ContentError : public Error {
 public:
  using Error::Error;
};

/// "file: message", unless the message begins with the file already (and perhaps its line).
std::string InFile(std::string_view file, std::string_view message);

/// A JSON value as a person writes it: with comments, members in their order, and exact 64-bit integers.
/// Asking for another kind than it has throws ContentError.
class Json {
 public:
  using Array = std::vector<Json>;
  using Object = std::vector<std::pair<std::string, Json>>;

  /// Refuses a repeated key, and nesting so deep that a recursive reader would overflow its stack.
  static Json Parse(std::string_view text);

  Json() = default;
  template <class T>
    requires(!std::is_same_v<T, Json> &&
             std::is_constructible_v<std::variant<bool, int64_t, uint64_t, double, std::string, Array, Object>, T>)
  Json(T value) : m_Value(std::move(value)) {}

  bool IsNull() const { return std::holds_alternative<std::monostate>(m_Value); }
  bool IsBool() const { return std::holds_alternative<bool>(m_Value); }
  bool IsInteger() const { return std::holds_alternative<int64_t>(m_Value) || IsHugeInteger(); }
  /// Above the range of int64_t.
  bool IsHugeInteger() const { return std::holds_alternative<uint64_t>(m_Value); }
  bool IsNumber() const { return IsInteger() || std::holds_alternative<double>(m_Value); }
  bool IsString() const { return std::holds_alternative<std::string>(m_Value); }
  bool IsArray() const { return std::holds_alternative<Array>(m_Value); }
  bool IsObject() const { return std::holds_alternative<Object>(m_Value); }

  bool Bool() const;
  int32_t Int32() const;
  int64_t Int64() const;
  uint64_t UInt64() const;
  double Number() const;
  const std::string& String() const;
  const Array& Items() const;
  const Object& Members() const;
  /// The member, or null when the object has none of that name.
  const Json* Find(std::string_view key) const;
  const Json& operator[](std::string_view key) const;

  /// The line of the text on which the value stands, or on which its key does; 0 for a value that was not parsed.
  int Line() const { return m_Line; }

  /// Frees about `pieces` of the values inside it, the last first, and says whether it holds nothing more. A large
  /// document goes a part at a time, where freeing it whole would cost a frame.
  bool Shed(size_t& pieces);

  /// As JSON text, indented.
  std::string ToString() const;
  /// Throws "expected `wanted`, found ...".
  [[noreturn]] void Reject(std::string_view wanted) const;

 private:
  template <class T>
  const T& Expect(std::string_view wanted) const;
  void Print(std::string& text, int depth) const;

  std::variant<std::monostate, bool, int64_t, uint64_t, double, std::string, Array, Object> m_Value;
  int m_Line = 0;

  friend class JsonBuilder;
};

}  // namespace engine
