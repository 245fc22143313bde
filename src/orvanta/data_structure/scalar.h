#pragma once

#include "orvanta/data_structure/object.h"

namespace orvanta {

/// One observable number, flag, text, colour, vector or enumerator. It goes by the names in reference.h: Int64,
/// Boolean, Byte, Double, String, Color, Vector2, Vector2Int, Vector3, Vector3Int and Enum<E>.
///
/// Writing a value that equals the present one is no change; colours and float vectors are equal within 0.00001.
template <class T>
class Scalar final : public ObjectOf<T> {
  REFLECTED(Scalar);

 public:
  static Ref<Scalar> New() {
    return Object::TakeOrMake<Scalar>(s_Pool, [] { return new Scalar; });
  }
  static Ref<Scalar> New(const T& value) {
    Ref<Scalar> scalar = New();
    scalar->SetValue(value);
    return scalar;
  }

  // New(value) under names that can be handed to a collection as its element factory.
  static Ref<Scalar> NewCallback(const T& value) { return New(value); }
  static Ref<Scalar> NewInt32Callback(int32_t value)
    requires std::same_as<T, int64_t>
  {
    return New(value);
  }
  static Ref<Scalar> NewInt16Callback(int16_t value)
    requires std::same_as<T, int64_t>
  {
    return New(value);
  }
  static Ref<Scalar> NewInt8Callback(uint8_t value)
    requires std::same_as<T, int64_t>
  {
    return New(value);
  }
  static Ref<Scalar> NewFloatCallback(float value)
    requires std::same_as<T, double>
  {
    return New(value);
  }

  T Value() const override;
  void SetValue(const T& value) override;

  /// Without tolerance, and a NaN is a NaN: the test by which a bulk assignment passes over an element.
  bool HoldsExactly(const T& value) const;
  bool Equals(const Any& other) const override;
  std::string ToString() const override;

 private:
  using ObjectOf<T>::m_Lock;
  using ObjectOf<T>::m_Value;

  static void Describe(DescriptionOf<Scalar> type);
  static void DoInMainThreadSetCallback(Object& target, int32_t, const Reference& oldValue, const Reference& value);

  Scalar() = default;

  void AnnounceSet(const T& value);
  std::optional<int> CompareTo(const Object& other) const override;
  bool PopHistory(const Reference& saved) override;
  void ApplyHistory(const Reference& saved, bool announce) override;
  void ResetForRecycle() override { SetValue(T()); }
  void Scrub() override { m_Value = m_HistoryPreviousValue = T(); }
  SparePool& Pool() const override { return s_Pool; }

  [[clang::no_destroy]] static constinit inline SparePool s_Pool{SparePool::kScalarCapacity};

  /// What other threads read once the open transaction has changed the value.
  T m_HistoryPreviousValue{};
};

/// The value; for an absent scalar 0, false, the empty text and so on. An absent Enum is an AbsentError.
template <class P, class T = typename P::Pointee::ValueType>
T ValueOf(const P& scalar) {
  return scalar || std::is_enum_v<T> ? scalar->Value() : T();
}

template <class T>
T Scalar<T>::Value() const {
  std::lock_guard lock(m_Lock);
  return this->ReadsPreviousValue() ? m_HistoryPreviousValue : m_Value;
}

template <class T>
void Scalar<T>::SetValue(const T& value) {
  if (!this->OnSetEvent.Empty()) AnnounceSet(value);
  std::unique_lock lock(m_Lock);
  if (m_Value == value) return;
  Reference oldValue = Reference::New(m_Value);
  if (this->PushHistory(oldValue)) m_HistoryPreviousValue = m_Value;
  m_Value = value;
  this->DoEvent(lock, std::move(oldValue), Reference::New(value));
}

template <class T>
void Scalar<T>::AnnounceSet(const T& value) {
  // The value held, not the one this thread sees: an assignment that the open transaction will refuse is told too.
  Reference held;
  {
    std::lock_guard lock(m_Lock);
    held = Reference::New(m_Value);
  }
  this->RouteToMainThread(&DoInMainThreadSetCallback, this->EventVersion(), std::move(held), Reference::New(value));
}

template <class T>
void Scalar<T>::DoInMainThreadSetCallback(Object& target, int32_t, const Reference& oldValue, const Reference& value) {
  ObjectOf<T>::OnSetEvent.Raise(static_cast<Scalar*>(&target), oldValue.Get<T>(), value.Get<T>());
}

template <class T>
bool Scalar<T>::PopHistory(const Reference& saved) {
  return !(Value() == saved.Get<T>());
}

template <class T>
void Scalar<T>::ApplyHistory(const Reference& saved, bool announce) {
  const T value = saved.Get<T>();
  std::unique_lock lock(m_Lock);
  const T oldValue = std::exchange(m_Value, value);
  if (announce && !(oldValue == value)) this->DoEvent(lock, Reference::New(oldValue), Reference(saved));
}

template <class T>
bool Scalar<T>::HoldsExactly(const T& value) const {
  const T held = Value();
  if constexpr (std::is_floating_point_v<T>) {
    return held == value || (std::isnan(held) && std::isnan(value));
  } else if constexpr (requires { Identical(held, value); }) {
    return Identical(held, value);
  } else {
    return held == value;
  }
}

template <class T>
bool Scalar<T>::Equals(const Any& other) const {
  if (const Ref<Scalar> scalar = As<Scalar>(other.Object())) return scalar->Value() == Value();
  const T* plain = other.TryGet<T>();
  return !std::is_enum_v<T> && plain && *plain == Value();
}

template <class T>
std::optional<int> Scalar<T>::CompareTo(const Object& other) const {
  if constexpr (std::is_scalar_v<T> || std::is_same_v<T, std::string>) {
    const T a = Value();
    const T b = Cast<Scalar>(&other)->Value();
    if constexpr (std::is_floating_point_v<T>) {
      if (std::isnan(a) || std::isnan(b)) return std::isnan(b) - std::isnan(a);
    }
    return (b < a) - (a < b);
  }
  return std::nullopt;
}

template <class T>
std::string Scalar<T>::ToString() const {
  if constexpr (std::is_enum_v<T>) {
    return EnumName(Value());
  } else {
    return ToText(Value());
  }
}

namespace detail {

template <class T>
constexpr const char* kScalarName = nullptr;
template <>
inline constexpr const char* kScalarName<bool> = "Boolean";
template <>
inline constexpr const char* kScalarName<uint8_t> = "Byte";
template <>
inline constexpr const char* kScalarName<int64_t> = "Int64";
template <>
inline constexpr const char* kScalarName<double> = "Double";
template <>
inline constexpr const char* kScalarName<std::string> = "String";
template <>
inline constexpr const char* kScalarName<Rgba> = "Color";
template <>
inline constexpr const char* kScalarName<Vec2> = "Vector2";
template <>
inline constexpr const char* kScalarName<Vec2i> = "Vector2Int";
template <>
inline constexpr const char* kScalarName<Vec3> = "Vector3";
template <>
inline constexpr const char* kScalarName<Vec3i> = "Vector3Int";

/// Registers an observable class as, for instance,
/// "Orvanta.DataStructure.Dictionary<long,Orvanta.DataStructure.Int64>".
void NameObservable(Description type, std::string_view name, std::initializer_list<const TypeInfo*> arguments = {});

template <class P>
auto Widen() {
  if constexpr (std::is_same_v<P, bool> || std::is_same_v<P, uint8_t>) {
    return P();
  } else if constexpr (std::is_integral_v<P>) {
    return int64_t();
  } else if constexpr (std::is_floating_point_v<P>) {
    return double();
  } else if constexpr (std::is_convertible_v<P, std::string_view>) {
    return std::string();
  } else {
    return P();
  }
}

}  // namespace detail

template <class T>
void Scalar<T>::Describe(DescriptionOf<Scalar> type) {
  if constexpr (std::is_enum_v<T>) {
    detail::NameObservable(type, "Enum", {&TypeOf<T>()});
  } else {
    static_assert(detail::kScalarName<T>, "There is no observable scalar of this type");
    detail::NameObservable(type, detail::kScalarName<T>);
  }
}

/// A value that a scalar can hold, perhaps after widening.
template <class P>
concept PlainValue = std::is_arithmetic_v<P> || std::is_enum_v<P> || detail::kScalarName<P> != nullptr ||
                     (std::is_convertible_v<P, std::string_view> && !std::is_null_pointer_v<P>);

/// The scalar that holds a P: an Int64 for a 32-bit integer, a Byte for a byte, a String for any text.
template <PlainValue P>
using ScalarFor = Scalar<decltype(detail::Widen<std::decay_t<const P>>())>;

/// The ten plain types that have a scalar class of their own, and its name.
#define ORVANTA_FOR_EACH_SCALAR(DO) \
  DO(bool, Boolean)                 \
  DO(uint8_t, Byte)                 \
  DO(int64_t, Int64)                \
  DO(double, Double)                \
  DO(std::string, String)           \
  DO(Rgba, Color)                   \
  DO(Vec2, Vector2)                 \
  DO(Vec2i, Vector2Int)             \
  DO(Vec3, Vector3)                 \
  DO(Vec3i, Vector3Int)

#define ORVANTA_EXTERN_SCALAR(T, Name) \
  extern template class ObjectOf<T>;   \
  extern template class Scalar<T>;
ORVANTA_FOR_EACH_SCALAR(ORVANTA_EXTERN_SCALAR)
#undef ORVANTA_EXTERN_SCALAR

}  // namespace orvanta
