#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/object/ref.h"

namespace base {
namespace detail {

/// Containers declare `==` whether or not their elements have one.
template <class T>
constexpr bool HasEquality() {
  if constexpr (requires { typename T::value_type; }) {
    return std::equality_comparable<T> && HasEquality<typename T::value_type>();
  } else {
    return std::equality_comparable<T>;
  }
}

struct Box : RefCounted {
  virtual const std::type_info& Type() const = 0;
  virtual const void* Value() const = 0;
  virtual bool Equals(const void* other) const = 0;
};

template <class T>
struct BoxOf final : Box {
  explicit BoxOf(T given) : value(std::move(given)) {}
  const std::type_info& Type() const override { return typeid(T); }
  const void* Value() const override { return &value; }
  bool Equals(const void* other) const override {
    if constexpr (HasEquality<T>()) return value == *static_cast<const T*>(other);
    return false;
  }
  const T value;
};

template <class T>
concept ObjectPointer =
    requires { typename T::Pointee; } || (std::is_pointer_v<T> && std::is_polymorphic_v<std::remove_pointer_t<T>>);

}  // namespace detail

/// Nothing, an immutable value that keeps its exact type (an int32_t is not an int64_t), or a shared object.
/// Any text becomes a std::string; any pointer to an object becomes a Ref, and is read as any class it has.
class Any {
 public:
  Any() = default;
  Any(std::nullptr_t) {}

  template <class T>
    requires(!std::is_same_v<T, Any>)
  Any(T value) {
    if constexpr (detail::ObjectPointer<T>) {
      m_Content = detail::Erase(detail::Address(value));
    } else {
      using Stored = std::conditional_t<std::is_convertible_v<T, std::string_view>, std::string, T>;
      m_Content = Make<detail::BoxOf<Stored>>(Stored(std::move(value)));
      m_Boxed = true;
    }
  }

  bool HasValue() const { return m_Content.Get() != nullptr; }
  /// The type of the value, the run-time class of the object, or void.
  const std::type_info& Type() const;
  /// The object, if it holds one.
  Ref<RefCounted> Object() const { return m_Boxed ? nullptr : m_Content; }

  /// The value if it is exactly a T, else null.
  template <class T>
  const T* TryGet() const {
    return static_cast<const T*>(Find(typeid(T)));
  }

  /// T is a value type, or a pointer such as Ref<Class>.
  template <class T>
  bool Is() const {
    if constexpr (requires { typename T::Pointee; }) {
      return base::Is<typename T::Pointee>(Object());
    } else {
      return TryGet<T>() != nullptr;
    }
  }

  /// Throws CastError for another type. Nothing reads as an empty pointer, and is an AbsentError for a value type.
  template <class T>
  T Get() const {
    if constexpr (std::is_same_v<T, Any>) {
      return *this;
    } else if constexpr (requires { typename T::Pointee; }) {
      if (m_Boxed) ThrowMismatch(typeid(typename T::Pointee));
      return Cast<typename T::Pointee>(m_Content);
    } else {
      const T* value = TryGet<T>();
      if (!value) ThrowMismatch(typeid(T));
      return *value;
    }
  }

  /// Values are equal by type and value, objects by identity.
  bool Equals(const Any& other) const;
  /// Numbers, text and math values as Format shows them; anything else by its type's name.
  std::string ToString() const;
  /// What ToString asks first: the text of a value of a type that it knows, or nothing. The math folder sets it at
  /// load, since this one stands below those values and their formats.
  using Reader = std::optional<std::string> (*)(const Any& value);
  static void SetReader(Reader reader);

 private:
  const void* Find(const std::type_info& type) const;
  [[noreturn]] void ThrowMismatch(const std::type_info& wanted) const;

  Ref<RefCounted> m_Content;
  bool m_Boxed = false;
};

}  // namespace base
