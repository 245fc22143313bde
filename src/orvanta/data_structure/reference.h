#pragma once

#include "orvanta/common.h"

namespace orvanta {

class Object;
template <class T>
class Scalar;

using Boolean = Scalar<bool>;
using Byte = Scalar<uint8_t>;
using Int64 = Scalar<int64_t>;
using Double = Scalar<double>;
using String = Scalar<std::string>;
using Color = Scalar<Rgba>;
using Vector2 = Scalar<Vec2>;
using Vector2Int = Scalar<Vec2i>;
using Vector3 = Scalar<Vec3>;
using Vector3Int = Scalar<Vec3i>;
template <class E>
  requires std::is_enum_v<E>
using Enum = Scalar<E>;

/// One immutable value of any kind, as untyped events carry it. Numbers, flags, colours, vectors and objects cost no
/// allocation; texts, enumerators and structs are boxed under `objectValue`.
class Reference {
 public:
  enum class Type : uint32_t {
    defaultValue,
    colorValue,
    vector3IntValue,
    vector3Value,
    vector2IntValue,
    vector2Value,
    doubleValue,
    int64Value,
    objectValue,
    floatValue,
    int32Value,
    boolValue,
    byteValue,
  };

  Reference() = default;

  /// The static type alone picks the tag: an enumerator is not its number, and an Any is always an `objectValue`.
  template <class T>
  static Reference New(const T& value) {
    Reference reference;
    reference.m_Type = kTypeOf<T>;
    if constexpr (kTypeOf<T> == Type::objectValue) {
      reference.m_ObjectValue = Any(value);
    } else {
      __builtin_memcpy(reference.m_Plain.data(), &value, sizeof value);
    }
    return reference;
  }

  /// What New was given. T is its type, or a pointer such as Ref<Entity>. Throws for another tag or class.
  template <class T>
  T Get() const {
    if (m_Type != kTypeOf<T>) ThrowWrongTag(TypeOf<NamedType<T>>());
    if constexpr (kTypeOf<T> == Type::objectValue) {
      return m_ObjectValue.Get<T>();
    } else {
      T value;
      __builtin_memcpy(&value, m_Plain.data(), sizeof value);
      return value;
    }
  }

  bool boolValue() const { return Get<bool>(); }
  int32_t int32Value() const { return Get<int32_t>(); }
  int64_t int64Value() const { return Get<int64_t>(); }
  float floatValue() const { return Get<float>(); }
  double doubleValue() const { return Get<double>(); }
  uint8_t byteValue() const { return Get<uint8_t>(); }
  Rgba colorValue() const;
  Vec2 vector2Value() const;
  Vec2i vector2IntValue() const;
  Vec3 vector3Value() const;
  Vec3i vector3IntValue() const;
  /// Empty when no object is carried.
  std::string stringValue() const;

  // A carried observable, such as the element of an item event; none when no object is carried.
  Ref<Object> ObjectValue() const;
  Ref<Boolean> BoolValue() const;
  Ref<Int64> Int64Value() const;
  Ref<Double> DoubleValue() const;
  Ref<String> StringValue() const;
  Ref<Byte> ByteValue() const;
  Ref<Color> ColorValue() const;
  Ref<Vector2> Vector2Value() const;
  Ref<Vector2Int> Vector2IntValue() const;
  Ref<Vector3> Vector3Value() const;
  Ref<Vector3Int> Vector3IntValue() const;

  /// Boxes a plain value anew.
  Any GetValue() const;
  bool IsDefault() const { return m_Type == Type::defaultValue; }

  /// Exactly that plain type, boxed or not; or, for a class T or a Ref<T>, an instance of it.
  template <class T>
  bool Is() const {
    if constexpr (std::is_polymorphic_v<T>) {
      return m_ObjectValue.Is<Ref<T>>();
    } else {
      return m_Type == Type::objectValue ? m_ObjectValue.Is<T>() : m_Type == kTypeOf<T>;
    }
  }

  /// `other` is a boxed value, an object, nothing, or a boxed Reference.
  bool Equals(const Any& other) const;
  /// By value, for observables too; colours and float vectors within their tolerance. Two empty ones are not equal.
  bool operator==(const Reference& other) const;
  /// As a dictionary compares keys: plain values exactly, objects by identity.
  bool IsSameKey(const Reference& other) const;
  /// Agrees with IsSameKey.
  size_t GetHashCode() const;
  std::string ToString() const;

 private:
  template <class T>
  static constexpr Type kTypeOf = std::is_same_v<T, Rgba>      ? Type::colorValue
                                  : std::is_same_v<T, Vec3i>   ? Type::vector3IntValue
                                  : std::is_same_v<T, Vec3>    ? Type::vector3Value
                                  : std::is_same_v<T, Vec2i>   ? Type::vector2IntValue
                                  : std::is_same_v<T, Vec2>    ? Type::vector2Value
                                  : std::is_same_v<T, double>  ? Type::doubleValue
                                  : std::is_same_v<T, int64_t> ? Type::int64Value
                                  : std::is_same_v<T, float>   ? Type::floatValue
                                  : std::is_same_v<T, int32_t> ? Type::int32Value
                                  : std::is_same_v<T, bool>    ? Type::boolValue
                                  : std::is_same_v<T, uint8_t> ? Type::byteValue
                                                               : Type::objectValue;

  /// The type that a message names: the class behind a pointer.
  template <class T>
  static T* Named(const Ref<T>*);
  template <class T>
  static T* Named(const T*);
  template <class T>
  using NamedType = std::remove_pointer_t<decltype(Named(static_cast<const T*>(nullptr)))>;

  template <class Visitor>
  auto VisitPlain(Visitor visitor) const;
  [[noreturn]] void ThrowWrongTag(const TypeInfo& wanted) const;

  [[no_unique_address]] Any m_ObjectValue;
  Type m_Type = Type::defaultValue;
  std::array<uint64_t, 2> m_Plain{};
};

}  // namespace orvanta
