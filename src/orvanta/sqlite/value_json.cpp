/*
 * Turns a described value into JSON text and back by walking its TypeInfo recursively. WriteStored
 * and ReadStored pick the form by kind and hand records, pointed-to objects and lists to helpers
 * that call them again for each part, so both have to agree on the form of a kind. Writing builds
 * a new Json tree and counts its depth, while reading fills the caller's value in place as it
 * goes.
 */
#include "orvanta/sqlite/value_json.h"

#include "engine/assets/json.h"

namespace orvanta {
namespace {

// No visited objects are tracked; a circle of pointers is caught by this limit alone. The
// outermost value has depth 0, so depth 32 is still written and 33 throws.
constexpr int kMaxStoredDepth = 32;

void RequireStorable(const TypeInfo& type) {
  if (type.Kind() == TypeKind::Opaque) throw Error(Format("{0} has neither a codec nor described fields", type));
}

Json WriteStored(const void* value, const TypeInfo& type, int depth);
void ReadStored(const Json& json, void* value, const TypeInfo& type);

/// Where a field lies in the record, or in the object of the pointer, at `value`.
void* StoredField(const FieldInfo& field, const void* value, const TypeInfo& type) {
  // For a pointer, `value` is the address of the pointer, and the field lies in the object behind
  // it. That pointer must not be null here, which the callers make sure of before they ask for
  // fields.
  return type.Kind() == TypeKind::Pointer ? field.In(*Cast<Reflected>(type.GetPointer(value))) : field.InRecord(value);
}

std::span<const FieldInfo* const> StoredFields(const TypeInfo& type) {
  // The declared class decides the fields, also when the object is of a derived one; reading
  // creates that same declared class.
  return type.Kind() == TypeKind::Pointer ? type.Element().Fields() : type.Fields();
}

Json WriteStoredFields(const void* value, const TypeInfo& type, int depth) {
  Json::Object members;
  for (const FieldInfo* field : StoredFields(type)) {
    members.emplace_back(field->name, WriteStored(StoredField(*field, value, type), field->Type(), depth + 1));
  }
  return members;
}

Json WriteStoredItems(const void* value, const TypeInfo& type, int depth) {
  Json::Array items;
  for (size_t i = 0; i < type.Count(value); ++i) {
    items.push_back(WriteStored(type.ElementAt(value, i), type.Element(), depth + 1));
  }
  return items;
}

Json WriteStoredReal(double number) {
  // JSON has no form for NaN or infinity.
  if (!std::isfinite(number)) throw Error(Format("JSON cannot hold {0}", number));
  return number;
}

Json WriteStored(const void* value, const TypeInfo& type, int depth) {
  RequireStorable(type);
  if (depth > kMaxStoredDepth) throw Error(Format("{0} is nested too deeply to be stored", type));
  switch (type.Kind()) {
    case TypeKind::Bool:
      return *static_cast<const bool*>(value);
    case TypeKind::Integer:
    case TypeKind::Enum:
      return type.IsSigned() ? Json(type.GetInteger(value)) : Json(static_cast<uint64_t>(type.GetInteger(value)));
    case TypeKind::Float:
      return WriteStoredReal(*static_cast<const float*>(value));
    case TypeKind::Double:
      return WriteStoredReal(*static_cast<const double*>(value));
    case TypeKind::String:
      return *static_cast<const std::string*>(value);
    case TypeKind::Optional:
      return type.Count(value) == 0 ? Json() : WriteStored(type.ElementAt(value, 0), type.Element(), depth);
    case TypeKind::Array:
      return WriteStoredItems(value, type, depth);
    case TypeKind::Pointer:
      return type.GetPointer(value) ? WriteStoredFields(value, type, depth) : Json();
    default:
      return WriteStoredFields(value, type, depth);
  }
}

void ReadStoredFields(const Json& json, void* value, const TypeInfo& type) {
  for (const FieldInfo* field : StoredFields(type)) {
    const Json* member = json.Find(field->name);
    if (member) ReadStored(*member, StoredField(*field, value, type), field->Type());
  }
}

void ReadStoredItems(std::span<const Json> items, void* value, const TypeInfo& type) {
  type.Resize(value, items.size());
  for (size_t i = 0; i < items.size(); ++i) ReadStored(items[i], type.ElementAt(value, i), type.Element());
}

void ReadStored(const Json& json, void* value, const TypeInfo& type) {
  RequireStorable(type);
  switch (type.Kind()) {
    case TypeKind::Bool:
      return type.Unbox(value, json.Bool());
    case TypeKind::Integer:
    case TypeKind::Enum:
      if (!type.SetInteger(value, type.IsSigned() ? json.Int64() : json.UInt64())) json.Reject(type.Name());
      return;
    case TypeKind::Float:
      return type.Unbox(value, static_cast<float>(json.Number()));
    case TypeKind::Double:
      return type.Unbox(value, json.Number());
    case TypeKind::String:
      return type.Unbox(value, json.String());
    case TypeKind::Optional:
      // Read as a list of none or one: null resizes the optional to 0, while 5 is a span of that
      // single Json, resized to 1 and read into element 0.
      return ReadStoredItems({&json, json.IsNull() ? 0u : 1u}, value, type);
    case TypeKind::Array:
      return ReadStoredItems(json.Items(), value, type);
    case TypeKind::Pointer: {
      const Ref<Reflected> object = json.IsNull() ? nullptr : type.Element().Create();
      // The pointer is set before the fields are read, because StoredField reaches the new object
      // through it. A fresh object replaces the old one, so fields that the text lacks keep what
      // Create gave them.
      type.SetPointer(value, object.Get());
      if (object) ReadStoredFields(json, value, type);
      return;
    }
    default:
      return ReadStoredFields(json, value, type);
  }
}

}  // namespace

std::string ValueToJson(const void* value, const TypeInfo& type) { return WriteStored(value, type, 0).ToString(); }

void ValueFromJson(std::string_view text, void* value, const TypeInfo& type) {
  ReadStored(Json::Parse(text), value, type);
}

}  // namespace orvanta
