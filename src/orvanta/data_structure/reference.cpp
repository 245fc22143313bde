/*
 * Reads, compares, hashes and prints one value, kept either as raw bytes in m_Plain or boxed in
 * m_ObjectValue, with m_Type saying which. Typed reads go through Get, which checks the tag first;
 * VisitPlain serves the raw kinds once the empty and boxed cases are dealt with. Equals and ==
 * compare by value and ask a carried observable's own class, while IsSameKey and GetHashCode use
 * raw bits or the boxed object and must change together.
 */
#include "orvanta/data_structure/reference.h"

#include "orvanta/data_structure/scalar.h"

namespace orvanta {

DESCRIBE_ENUM(Reference::Type, "Orvanta.Reference", defaultValue, colorValue, vector3IntValue, vector3Value,
              vector2IntValue, vector2Value, doubleValue, int64Value, objectValue, floatValue, int32Value, boolValue,
              byteValue);

namespace {

/// The equality of `left`'s own class. Absent equals only absent.
bool BoxedEquals(const Any& left, const Any& right) {
  const Ref<Object> observable = As<Object>(left.Object());
  return observable ? observable->Equals(right) : left.Equals(right);
}

// The fold stops at the first type that matches. A type outside the list keeps the hash of its
// type, so all its values collide but equal ones still agree.
template <class... Ts>
size_t HashOfOneOf(const Any& boxed) {
  size_t hash = boxed.Type().hash_code();
  ((boxed.Is<Ts>() && (hash = std::hash<Ts>()(*boxed.TryGet<Ts>()), true)) || ...);
  return hash;
}

}  // namespace

/// For every tag but `defaultValue` and `objectValue`.
template <class Visitor>
auto Reference::VisitPlain(Visitor visitor) const {
  switch (m_Type) {
    case Type::colorValue:
      return visitor(colorValue());
    case Type::vector3IntValue:
      return visitor(vector3IntValue());
    case Type::vector3Value:
      return visitor(vector3Value());
    case Type::vector2IntValue:
      return visitor(vector2IntValue());
    case Type::vector2Value:
      return visitor(vector2Value());
    case Type::doubleValue:
      return visitor(doubleValue());
    case Type::int64Value:
      return visitor(int64Value());
    case Type::floatValue:
      return visitor(floatValue());
    case Type::int32Value:
      return visitor(int32Value());
    case Type::boolValue:
      return visitor(boolValue());
    // byteValue lands here; an empty or boxed Reference would too, and Get would throw on its tag.
    default:
      return visitor(byteValue());
  }
}

Rgba Reference::colorValue() const { return Get<Rgba>(); }
Vec2 Reference::vector2Value() const { return Get<Vec2>(); }
Vec2i Reference::vector2IntValue() const { return Get<Vec2i>(); }
Vec3 Reference::vector3Value() const { return Get<Vec3>(); }
Vec3i Reference::vector3IntValue() const { return Get<Vec3i>(); }

std::string Reference::stringValue() const {
  return m_Type == Type::objectValue && !m_ObjectValue.HasValue() ? std::string() : Get<std::string>();
}

// These need a boxed object: after New(int64_t{5}), int64Value() gives 5 but Int64Value() throws,
// as the tag is not objectValue.
Ref<Object> Reference::ObjectValue() const { return Get<Ref<Object>>(); }
Ref<Boolean> Reference::BoolValue() const { return Get<Ref<Boolean>>(); }
Ref<Int64> Reference::Int64Value() const { return Get<Ref<Int64>>(); }
Ref<Double> Reference::DoubleValue() const { return Get<Ref<Double>>(); }
Ref<String> Reference::StringValue() const { return Get<Ref<String>>(); }
Ref<Byte> Reference::ByteValue() const { return Get<Ref<Byte>>(); }
Ref<Color> Reference::ColorValue() const { return Get<Ref<Color>>(); }
Ref<Vector2> Reference::Vector2Value() const { return Get<Ref<Vector2>>(); }
Ref<Vector2Int> Reference::Vector2IntValue() const { return Get<Ref<Vector2Int>>(); }
Ref<Vector3> Reference::Vector3Value() const { return Get<Ref<Vector3>>(); }
Ref<Vector3Int> Reference::Vector3IntValue() const { return Get<Ref<Vector3Int>>(); }

Any Reference::GetValue() const {
  if (IsDefault() || m_Type == Type::objectValue) return m_ObjectValue;
  return VisitPlain([](auto value) { return Any(value); });
}

bool Reference::Equals(const Any& other) const {
  if (const Reference* reference = other.TryGet<Reference>()) return *this == *reference;
  // `other` goes on the left so that an observable's own Equals decides: an Int64 holding 5 equals
  // a Reference made from int64_t 5.
  return BoxedEquals(other, GetValue());
}

bool Reference::operator==(const Reference& other) const {
  // The tag counts, so int32_t 5 and int64_t 5 differ.
  if (m_Type != other.m_Type || IsDefault()) return false;
  if (m_Type == Type::objectValue) return BoxedEquals(m_ObjectValue, other.m_ObjectValue);
  return VisitPlain([&]<class T>(T value) { return value == other.Get<T>(); });
}

bool Reference::IsSameKey(const Reference& other) const {
  if (m_Type != other.m_Type) return false;
  // Whole words can be compared because New copies into a zeroed array, leaving the bytes past the
  // value 0. Bits decide, so 0.0 and -0.0 are different keys, while two empty References are the
  // same key.
  return m_Type == Type::objectValue ? m_ObjectValue.Equals(other.m_ObjectValue) : m_Plain == other.m_Plain;
}

size_t Reference::GetHashCode() const {
  // The tag is left out: int64_t 0 and double 0.0 both hash to 0, and IsSameKey tells them apart.
  if (m_Type != Type::objectValue) return m_Plain[0] + 31 * m_Plain[1];
  if (const Ref<RefCounted> object = m_ObjectValue.Object()) return std::hash<Ref<RefCounted>>()(object);
  return HashOfOneOf<int64_t, std::string, int32_t, double, float, bool, uint8_t, Vec2i, Vec3i, Vec2, Vec3, Rgba>(
      m_ObjectValue);
}

std::string Reference::ToString() const {
  const Ref<Object> observable = As<Object>(m_ObjectValue.Object());
  return observable ? observable->ToString() : GetValue().ToString();
}

// A plain Error, not a CastError: asking for the wrong kind is told apart from carrying an object of the wrong class.
void Reference::ThrowWrongTag(const TypeInfo& wanted) const {
  throw Error(Format("{0}不是类型{1}", EnumName(m_Type), wanted));
}

}  // namespace orvanta
