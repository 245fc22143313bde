#pragma once

#include "engine/scene/scene_item.h"
#include "orvanta/common.h"

namespace orvanta {

class Object;

/// A walk over `Source` that converts each element when it is asked for. It borrows the source.
template <class Source, class Convert>
class ConvertedRange {
 public:
  struct Iterator {
    auto operator*() const { return Convert()(*position); }
    void operator++() { ++position; }
    bool operator==(const decltype(std::declval<const Source&>().end())& end) const { return position == end; }

    decltype(std::declval<const Source&>().begin()) position;
  };

  explicit ConvertedRange(const Source& source) : m_Source(source) {}
  Iterator begin() const { return {m_Source.begin()}; }
  auto end() const { return m_Source.end(); }

 private:
  const Source& m_Source;
};

struct BaseUtility {
  /// Whether `type` is `targetType`, derives from it, or is made from the same template with arguments that satisfy
  /// this test: a list of Int64 is a list of Object, and every type is an Any.
  static bool Is(const TypeInfo* type, const TypeInfo* targetType);
  /// Whether `type` itself, not a base of it, is made from the template.
  template <template <class...> class Template>
  static bool Is(const TypeInfo* type) {
    return type && type->FindGeneric<Template>() == type;
  }

  static bool Contains(std::span<const int64_t> sources, int64_t value) {
    return std::ranges::find(sources, value) != sources.end();
  }
  static bool Contains(std::span<const int32_t> sources, int32_t value) {
    return std::ranges::find(sources, value) != sources.end();
  }

  /// The elements with `text` between them; nested arrays are flattened.
  template <class Array>
  static std::string ToString(const Array& array, std::string_view text) {
    std::string result;
    for (bool first = true; const auto& element : array) {
      if (!std::exchange(first, false)) result += text;
      if constexpr (requires { element.begin(); } && !std::is_convertible_v<decltype(element), std::string_view>) {
        result += ToString(element, text);
      } else {
        FormatArg(element).AppendTo(result, {});
      }
    }
    return result;
  }

  /// Plain values as new observable ones, which the consumer owns: `for (auto id : Cast<Int64>(ids))`.
  template <class Observable, class Source>
  static auto Cast(Source& source) {
    return ConvertedRange<Source, decltype([](const auto& value) { return Observable::New(value); })>(source);
  }
  /// Observable values as plain ones.
  template <class Source>
  static auto Cast(Source& source) {
    return ConvertedRange<Source, decltype([](const auto& element) { return element->Value(); })>(source);
  }

  /// Copies the value of one observable into another of its class, or the default for none. No `obj` is no error.
  static void SetValue(Ptr<Object> obj, Ptr<const Object> value);

  /// "Main/Canvas[3]/List[1]", for messages: the scene and the objects down to this one, with their places among their
  /// siblings if `sibling`. With `ignoreForm`, the nearest form and all above it are left out. Empty for no object.
  static std::string GetPath(Ptr<const SceneItem> item, bool sibling = true, bool ignoreForm = false);

  /// A copy of the described fields, down through arrays and records; none for none.
  template <class T>
  static Ref<T> Clone(const Ref<T>& obj) {
    return obj ? base::Cast<T>(CloneObject(*obj)) : nullptr;
  }

 private:
  static Ref<Reflected> CloneObject(const Reflected& original);
};

}  // namespace orvanta
