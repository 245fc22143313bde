/*
 * Writes JSON values into the fields of described types, guided by their TypeInfo. Read chooses by
 * the kind of type and comes back to itself for elements, records and objects written in place,
 * while strings in pointer fields go to Follow, which asks the asset loader, a template or the
 * resolver of the scene. Values are written as they are met, so an error leaves the target partly
 * changed. Errors pass outwards through WithinField, which adds one step of the way at each level.
 */
#include "engine/assets/field_reader.h"

#include "base/text/text.h"
#include "engine/assets/asset_kinds.h"
#include "engine/assets/object_reader.h"
#include "engine/assets/template.h"

namespace engine {
namespace {

constexpr std::string_view kTypeKey = "$type";

/// Gathers the way to the field as it leaves each level.
class FieldError : public ContentError {
 public:
  // The base is built first, so both strings are read before they are moved. Only the message
  // loses the leading dot; `way` keeps it, because an outer level may still put its own step in
  // front.
  FieldError(std::string way, std::string reason)
      : ContentError(Format("field {0}: {1}", way.starts_with('.') ? way.substr(1) : way, reason)),
        way(std::move(way)),
        reason(std::move(reason)) {}

  std::string way;
  std::string reason;
};

/// `step` is a field's name or an index.
template <class Step, class Action>
void WithinField(const Step& step, Action action) {
  const auto spelled = [&] { return Format(std::is_integral_v<Step> ? "[{0}]" : ".{0}", step); };
  try {
    action();
  } catch (const FieldError& error) {
    // The bare reason is passed on, not the message, which already holds a way. A bad price in the
    // third item goes from ".price" to "[2].price" to ".items[2].price", and is reported as "field
    // items[2].price".
    throw FieldError(spelled() + error.way, error.reason);
  } catch (const Error& error) {
    throw FieldError(spelled(), error.what());
  }
}

auto& ConstantResolvers() {
  // Being local to the function, the list exists from the first call, even if that comes while
  // other globals are still being set up.
  static std::vector<std::function<std::optional<int64_t>(std::string_view)>> resolvers;
  return resolvers;
}

int64_t NamedInteger(const std::string& name, const TypeInfo& type) {
  // The type's own enumerators come before registered constants, and among the resolvers the first
  // to answer wins, in the order of registration.
  if (const Enumerator* enumerator = type.FindEnumerator(name)) return enumerator->value;
  for (const auto& resolver : ConstantResolvers()) {
    if (const std::optional<int64_t> value = resolver(name)) return *value;
  }
  if (type.Kind() != TypeKind::Enum) throw ContentError(Format("there is no constant \"{0}\"", name));
  throw ContentError(Format("{0} has no value \"{1}\"", type.Name(), name));
}

/// A number, a name, or a list of flags.
int64_t WrittenInteger(const Json& value, const TypeInfo& type) {
  if (value.IsString()) return NamedInteger(value.String(), type);
  // Only an unsigned type of 8 bytes can hold numbers beyond the range of Int64. For smaller types
  // SetInteger decides later whether the value fits.
  if (!value.IsArray()) return type.IsSigned() || type.Size() < 8 ? value.Int64() : value.UInt64();
  int64_t flags = 0;
  for (const Json& flag : value.Items()) {
    if (!flag.IsString()) value.Reject("an integer");
    // Names whose values are 1 and 4 give 5, and an empty list gives 0.
    flags |= NamedInteger(flag.String(), type);
  }
  return flags;
}

double WrittenReal(const Json& value) {
  // JSON has no infinity, and a curve's steps need it.
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  if (value.IsString() && value.String() == "Infinity") return kInfinity;
  if (value.IsString() && value.String() == "-Infinity") return -kInfinity;
  return value.Number();
}

Rgba WrittenColour(const Json& value) {
  const std::optional<Rgba> colour = Rgba::Parse(value.String());
  if (!colour) value.Reject("a colour");
  return *colour;
}

const FieldInfo& RequireField(const TypeInfo& type, std::string_view name) {
  const FieldInfo* field = type.FindField(name);
  if (!field) throw ContentError(Format("{0} has no such field", type.Name()));
  return *field;
}

}  // namespace

void RegisterConstants(std::function<std::optional<int64_t>(std::string_view)> resolver) {
  ConstantResolvers().push_back(std::move(resolver));
}

const TypeInfo& FindClass(std::string_view name, const TypeInfo& base) {
  const TypeInfo* exact = TypeRegistry::Find(name);
  // An exact name hides all suffix matches, even if its type then proves not to derive from the
  // base. Suffix matches that do not derive from it are dropped before the count, so they cannot
  // make a name ambiguous.
  std::vector<const TypeInfo*> types = exact ? std::vector{exact} : TypeRegistry::FindBySuffix(name);
  if (types.empty()) throw ContentError(Format("there is no type \"{0}\"", name));
  std::erase_if(types, [&](const TypeInfo* type) { return !type->IsA(base); });
  if (types.empty()) throw ContentError(Format("{0} is no {1}", name, base.Name()));
  if (types.size() > 1) throw ContentError(Format("\"{0}\" may be {1} or {2}", name, types[0], types[1]));
  return *types[0];
}

Ref<Reflected> CreateAsWritten(const Json& members, const TypeInfo& base) {
  if (const Json* name = members.Find(kTypeKey)) return FindClass(name->String(), base).Create();
  // Asset is the base registered for `.asset` files, where "$type" alone tells the class, so it is
  // refused even if it could be created.
  if (!base.CanCreate() || base == TypeOf<Asset>()) {
    throw ContentError(Format("\"{0}\" must say which {1} this is", kTypeKey, base.Name()));
  }
  return base.Create();
}

void FieldReader::Read(const Json& value, const TypeInfo& type, void* target) const {
  switch (type.Kind()) {
    case TypeKind::Bool:
      *static_cast<bool*>(target) = value.Bool();
      return;
    case TypeKind::Integer:
    case TypeKind::Enum:
      if (!type.SetInteger(target, WrittenInteger(value, type)))
        value.Reject(Format("what fits into {0}", type.Name()));
      return;
    case TypeKind::Float:
      *static_cast<float*>(target) = static_cast<float>(WrittenReal(value));
      return;
    case TypeKind::Double:
      *static_cast<double*>(target) = WrittenReal(value);
      return;
    case TypeKind::String:
      *static_cast<std::string*>(target) = value.String();
      return;
    case TypeKind::Record:
      return ReadRecord(value, type, target);
    case TypeKind::Array:
      return ReadArray(value, type, target);
    case TypeKind::Pointer:
      return ReadPointer(value, type, target);
    case TypeKind::Optional:
      // An optional is treated as a list of no or one element. Null must be caught here, or it
      // would be read as a value of the element's type.
      type.Resize(target, value.IsNull() ? 0 : 1);
      if (!value.IsNull()) Read(value, type.Element(), type.ElementAt(target, 0));
      return;
    case TypeKind::Class:
    case TypeKind::Opaque:
      break;
  }
  // Of the types that leave the switch only Json can be set, and it takes the value as written,
  // without interpreting it.
  if (type != TypeOf<Json>()) throw ContentError(Format("a file cannot set a {0}", type.FullName()));
  *static_cast<Json*>(target) = value;
}

void FieldReader::ReadFields(const Json& members, Reflected& object) const {
  for (const auto& [name, value] : members.Members()) {
    // CreateAsWritten has already used this key; as a field it would be refused as unknown.
    if (name != kTypeKey) ReadField(name, value, object);
  }
}

void FieldReader::ReadField(std::string_view name, const Json& value, Reflected& object) const {
  WithinField(name, [&] {
    const FieldInfo& field = RequireField(object.GetTypeInfo(), name);
    Read(value, field.Type(), field.In(object));
  });
}

void FieldReader::ReadRecord(const Json& value, const TypeInfo& type, void* record) const {
  const auto read = [&](std::string_view name, const Json& written) {
    WithinField(name, [&] {
      const FieldInfo& field = RequireField(type, name);
      Read(written, field.Type(), field.InRecord(record));
    });
  };
  // The order of the forms below matters, as a value may fit several. Fields that an object does
  // not mention keep what the record held.
  const std::span<const FieldInfo> fields = type.OwnFields();
  if (value.IsObject()) {
    for (const auto& [name, member] : value.Members()) read(name, member);
  } else if (fields.size() == 1) {
    // A record with one field is written as the bare value of that field. A list goes here too, so
    // it is read as the field's value and not by position.
    Read(value, fields[0].Type(), fields[0].InRecord(record));
  } else if (type == TypeOf<Rgba>() && value.IsString()) {
    *static_cast<Rgba*>(record) = WrittenColour(value);
  } else if (value.IsArray() && value.Items().size() <= fields.size()) {
    // A short list then leaves the remaining components as in black, not as in the colour that was
    // there before.
    if (type == TypeOf<Rgba>()) *static_cast<Rgba*>(record) = Rgba::Black();
    // Values go to the fields in the order of their description: for fields x and y, [3] sets x
    // and leaves y alone.
    for (size_t i = 0; i < value.Items().size(); ++i) read(fields[i].name, value.Items()[i]);
  } else {
    value.Reject(Format("a {0} (an object, or a list of at most {1} values)", type.Name(), fields.size()));
  }
}

void FieldReader::ReadArray(const Json& value, const TypeInfo& type, void* array) const {
  const Json::Array& items = value.Items();
  // Emptying the array first drops the old elements, so nothing they held shows through where the
  // file leaves a field out.
  type.Resize(array, 0);
  type.Resize(array, items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    WithinField(i, [&] { Read(items[i], type.Element(), type.ElementAt(array, i)); });
  }
}

void FieldReader::ReadPointer(const Json& value, const TypeInfo& type, void* pointer) const {
  const TypeInfo& wanted = type.Element();
  if (value.IsNull()) return type.SetPointer(pointer, nullptr);
  if (!value.IsObject()) return type.SetPointer(pointer, Follow(wanted, value.String()).Get());

  const Ref<Reflected> object = CreateAsWritten(value, wanted);
  // An object written in place has no other owner, so a weak pointer would lose it as soon as
  // `object` goes. Scene objects and the like must be named by a string instead.
  if (type.IsWeak() || !(Is<PolymorphicRecord>(object) || Is<Asset>(object))) value.Reject("a reference");
  ReadFields(value, *object);
  // An asset written in place does not pass through AssetCache::LoadFile, so the call that follows
  // its fields is made here.
  if (const Ref<Asset> asset = As<Asset>(object)) asset->OnLoaded();
  type.SetPointer(pointer, object.Get());
}

Ref<RefCounted> FieldReader::Follow(const TypeInfo& type, std::string_view reference) const {
  // Only the path is filled in, as the place from which relative names are followed; the bytes are
  // not needed.
  const AssetFile file{m_File};
  if (type.IsA(TypeOf<Asset>())) return file.Require(type, reference);
  if (reference.starts_with('@')) {
    // "@shop:button" asks the template "shop" for ":button", and "@shop" asks it for ":" alone.
    // Asset types have returned above, so for them "@" has no special meaning.
    const auto [name, selector] = SplitOnce(reference.substr(1), ':');
    return file.Require<Template>(name)->m_Reader->Resolve(type, Format(":{0}", selector));
  }
  if (!m_Objects) throw ContentError("outside a scene, only a template can be referred to: write \"@name\"");
  return m_Objects(type, reference);
}

}  // namespace engine
