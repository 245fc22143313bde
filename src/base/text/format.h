// Composite formatting. Patterns also come from content, so they are read at run time; see docs/engine/values.md.
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <variant>

#include "base/object/error.h"
#include "base/reflect/describe.h"

namespace base {

class FormatError : public Error {
 public:
  using Error::Error;
};

/// One argument of Format: a number, which a format can shape, or a text. Absent values give the empty text, and
/// booleans "True" and "False". An enumerator gives what a `ToString(Enum)` beside its type returns, else its EnumName.
class FormatArg {
 public:
  template <class T>
    requires(!std::same_as<T, FormatArg>)
  FormatArg(const T& value) {
    Take(value);
  }

  /// Appends the value, shaped by `format` when it is a number.
  void AppendTo(std::string& out, std::string_view format) const;

 private:
  struct Integer {
    uint64_t bits;
    uint8_t bytes;
    bool isSigned;
  };

  template <class T>
  void Take(const T& value) {
    if constexpr (std::same_as<T, bool>) {
      SetText(value ? "True" : "False");
    } else if constexpr (std::same_as<T, char>) {
      SetText({&value, 1});
    } else if constexpr (std::integral<T>) {
      SetNumber(Integer{static_cast<uint64_t>(value), sizeof(T), std::is_signed_v<T>});
    } else if constexpr (std::floating_point<T>) {
      SetNumber(value);
    } else if constexpr (std::is_null_pointer_v<T>) {
      SetText("");
    } else if constexpr (std::same_as<T, const char*> || std::same_as<T, char*>) {
      SetText(value ? value : "");
    } else if constexpr (std::convertible_to<const T&, std::string_view>) {
      SetText(value);
    } else if constexpr (std::is_enum_v<T>) {
      if constexpr (requires { ToString(value); }) {
        Take(ToString(value));
      } else {
        SetText(EnumName(value));
      }
    } else if constexpr (requires { value.ToFormatArg(); }) {
      *this = value.ToFormatArg();
    } else if constexpr (requires { value.ToString(); }) {
      Take(value.ToString());
    } else if constexpr (requires { value->ToString(); }) {
      value ? Take(value->ToString()) : SetText("");
    } else if constexpr (requires { value.has_value(); }) {
      value.has_value() ? Take(*value) : SetText("");
    } else if constexpr (requires { value.native(); }) {
      SetText(value.native());
    } else {
      static_assert(sizeof(T) == 0, "Format takes numbers, texts, enumerators and what has a ToString()");
    }
  }

  void SetText(std::string_view text);
  void SetNumber(Integer number);
  void SetNumber(float number);
  void SetNumber(double number);

  enum class Kind : uint8_t { Text, Integer, Float, Double };
  Kind m_Kind = Kind::Text;
  Integer m_Integer{};
  double m_Real = 0;
  std::string m_Text;
};

/// Format, for arguments gathered at run time.
std::string FormatList(std::string_view pattern, std::span<const FormatArg> args);
std::string FormatList(std::string_view pattern, std::initializer_list<FormatArg> args);

/// Replaces each `{index[,width][:format]}` of the pattern; "{{" and "}}" stand for braces. A format is a letter with a
/// precision (D, E, F, G, N, P, R, X) or a picture made of `0 # . , %`, with `;` between the sections for positive,
/// negative and zero. Throws FormatError for a bad pattern or format, or an index without an argument.
template <class... Args>
std::string Format(std::string_view pattern, const Args&... args) {
  return FormatList(pattern, std::initializer_list<FormatArg>{FormatArg(args)...});
}

/// One value as text: `ToText(1234.5, "N0")`. Without a format, reals take the shortest form that reads back the same.
std::string ToText(const FormatArg& value, std::string_view format = {});

}  // namespace base
