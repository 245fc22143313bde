// SqLiteManager's conversions between values and stored texts.
#include "base/text/text.h"
#include "orvanta/sqlite/sqlite_manager.h"
#include "orvanta/sqlite/value_json.h"

namespace orvanta {
namespace {

struct DataCodecs {
  std::mutex mutex;
  /// Registrations, and the derived classes that have found one.
  OrderedMap<const TypeInfo*, Ref<IDataCodec>> byType;
  std::unordered_set<const TypeInfo*> typesWithout;
};

DataCodecs& AllDataCodecs() {
  static DataCodecs codecs;
  return codecs;
}

const TypeInfo& ClassOrValueType(const TypeInfo& type) {
  return type.Kind() == TypeKind::Pointer ? type.Element() : type;
}

bool IsUInt64(const TypeInfo& type) { return !type.IsSigned() && type.Size() == sizeof(uint64_t); }

template <class T>
T StoredNumber(std::optional<T> parsed, const std::string& text, const TypeInfo& type) {
  if (!parsed) throw SqLiteError(Format("The stored text \"{0}\" is no {1}", text, type));
  return *parsed;
}

// An unsigned 64-bit text is parsed as such and carried in an int64_t with the same bits:
// "18446744073709551615" travels as -1. A number that SetInteger refuses is reset to nothing, so
// that it ends in the same error as text that does not parse; StoredNumber is called here just for
// that throw.
void DecodeStoredInteger(const std::string& text, void* value, const TypeInfo& type) {
  std::optional<int64_t> number = IsUInt64(type) ? std::optional<int64_t>(ParseUInt64(text)) : ParseInt64(text);
  if (number && !type.SetInteger(value, *number)) number.reset();
  StoredNumber(number, text, type);
}

// Fails in two ways: text that is not an int32_t throws, while a number that the described
// enumeration lacks gives false and leaves `value` untouched.
bool DecodeStoredEnum(const std::string& text, void* value, const TypeInfo& type) {
  const int32_t number = StoredNumber(ParseInt32(text), text, type);
  // Only a described enumeration can say which numbers it has.
  if (!type.Enumerators().empty() && !type.FindEnumerator(int64_t{number})) return false;
  return type.SetInteger(value, number);
}

}  // namespace

// Drops the codec when the table already has an entry for a class derived from this type. The
// type's own entry is left out of that test.
void SqLiteManager::RegisterCodec(const TypeInfo& type, Ref<IDataCodec> codec) {
  DataCodecs& codecs = AllDataCodecs();
  std::lock_guard lock(codecs.mutex);
  auto isDerived = [&](const auto& entry) { return *entry.first != type && entry.first->IsA(type); };
  if (!std::ranges::any_of(codecs.byType, isDerived)) codecs.byType.Set(&type, std::move(codec));
}

Ref<IDataCodec> SqLiteManager::GetCodec(const TypeInfo& type) {
  DataCodecs& codecs = AllDataCodecs();
  std::lock_guard lock(codecs.mutex);
  if (const auto* own = codecs.byType.Find(&type)) return *own;
  if (codecs.typesWithout.contains(&type)) return nullptr;
  for (const auto& [base, codec] : codecs.byType) {
    // The first match in the table's order wins and is stored under the derived type, where the
    // next call finds it directly. Returning right here matters, because Add changes the map that
    // the loop is walking.
    if (type.IsA(*base)) return codecs.byType.Add(&type, codec);
  }
  codecs.typesWithout.insert(&type);
  return nullptr;
}

SqLiteManager::ValueType SqLiteManager::GetValueType(const TypeInfo& type) {
  switch (type.Kind()) {
    case TypeKind::String:
      return ValueType::String;
    case TypeKind::Bool:
      return ValueType::Bool;
    case TypeKind::Integer:
      // A signed byte is no Number: it takes the Object path, by codec or JSON, in both
      // directions.
      return type.IsSigned() && type.Size() == 1 ? ValueType::Object : ValueType::Number;
    case TypeKind::Float:
    case TypeKind::Double:
      return ValueType::Float;
    case TypeKind::Enum:
      return ValueType::Enum;
    default:
      return ValueType::Object;
  }
}

std::string SqLiteManager::EncodeValue(const void* value, const TypeInfo& type) {
  switch (GetValueType(type)) {
    case ValueType::String:
      return *static_cast<const std::string*>(value);
    case ValueType::Bool:
      return *static_cast<const bool*>(value) ? "1" : "0";
    case ValueType::Enum:
      return ToText(static_cast<int32_t>(type.GetInteger(value)));
    case ValueType::Number:
      // GetInteger gives a signed number; the cast brings back the upper half of uint64_t, so -1
      // is written as 18446744073709551615.
      return IsUInt64(type) ? ToText(static_cast<uint64_t>(type.GetInteger(value))) : ToText(type.GetInteger(value));
    case ValueType::Float:
      return type.Box(value).ToString();
    case ValueType::Object:
      break;
  }
  // Codecs are kept under the class itself, so a pointer is looked up by what it points to.
  Ref<IDataCodec> codec = GetCodec(ClassOrValueType(type));
  return codec ? codec->Encode(type.Box(value)) : ValueToJson(value, type);
}

bool SqLiteManager::DecodeValue(const std::string& text, void* value, const TypeInfo& type) {
  switch (GetValueType(type)) {
    case ValueType::String:
      *static_cast<std::string*>(value) = text;
      return true;
    case ValueType::Bool:
      *static_cast<bool*>(value) = StoredNumber(ParseInt32(text), text, type) != 0;
      return true;
    case ValueType::Enum:
      return DecodeStoredEnum(text, value, type);
    case ValueType::Number:
      DecodeStoredInteger(text, value, type);
      return true;
    case ValueType::Float:
      type.Unbox(value, type.Kind() == TypeKind::Float ? Any(StoredNumber(ParseFloat(text), text, type))
                                                       : Any(StoredNumber(ParseDouble(text), text, type)));
      return true;
    case ValueType::Object:
      break;
  }
  Ref<IDataCodec> codec = GetCodec(ClassOrValueType(type));
  if (!codec) {
    ValueFromJson(text, value, type);
    return true;
  }
  Any decoded = codec->Decode(text, ClassOrValueType(type));
  // A codec that gives no value leaves the caller's as it was, and false reports it.
  if (decoded.HasValue()) type.Unbox(value, decoded);
  return decoded.HasValue();
}

}  // namespace orvanta
