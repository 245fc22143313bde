/*
 * Stores a boxed value as text and reads it back. Values travel in a JSON envelope that names
 * library and type and holds the value as a string, so nested values are envelopes quoted inside
 * envelopes, and EncodeEnvelope and DecodeEnvelope recurse through the helpers for lists,
 * dictionaries, records and plain types. Lists of primitives are the exception and are written
 * bare. Reading prefers the stored type and falls back on the expected one. Both directions share
 * PlainTypes, HeldType and LibraryOf, so a change to one of these affects text already stored.
 */
#include "rules/interface_implement/sqlite_object_codec_implement.h"

#include <charconv>

#include "engine/assets/json.h"
#include "orvanta/data_structure/observables.h"

namespace rules {
namespace {

/// Each level takes four times the backslashes of the one around it.
constexpr int kMaxEnvelopeDepth = 10;

// Plain values.

template <class... Types>
struct PlainTypeList {
  /// Calls `visit` with a default value of that type, if it is among them.
  static bool Visit(const std::type_info& id, auto visit) {
    // The fold stops at the first match, and false tells the caller that the type isn't listed.
    // The default value serves to carry the type; callers fetch the real value themselves.
    return ((id == typeid(Types) && (visit(Types()), true)) || ...);
  }

  static const TypeInfo* Named(std::string_view name) {
    for (const TypeInfo* type : {&TypeOf<Types>()...}) {
      if (type->FullName() == name) return type;
    }
    return nullptr;
  }
};
using PlainTypes =
    PlainTypeList<bool, uint8_t, int32_t, int64_t, float, double, std::string, Rgba, Vec2, Vec2i, Vec3, Vec3i>;

/// What a scalar holds; any other type itself.
const TypeInfo& HeldType(const TypeInfo& type) {
  const TypeInfo* scalar = type.FindGeneric<Scalar>();
  return scalar ? scalar->Argument(0) : type;
}

// The text of these types has no comma, bracket or quote, which is what lets FillList split a bare
// list at its commas. Strings and enums don't count and get envelopes.
bool IsPrimitive(const TypeInfo& type) {
  using enum TypeKind;
  return type.Kind() == Bool || type.Kind() == Integer || type.Kind() == Float || type.Kind() == Double;
}

[[noreturn]] void ThrowUnstorable(const std::type_info& id) {
  throw Error(Format("A {0} cannot be stored as text", ReadableName(id)));
}

// Writing.

std::string QuotedText(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < ' ') {
      quoted += Format("\\u{0:x4}", int{c});
      continue;
    }
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + '"';
}

std::string Bracketed(char open, const std::vector<std::string>& parts, char close) {
  std::string text(1, open);
  // The exchange yields an empty separator the first time and a comma from then on.
  for (const char* separator = ""; const std::string& part : parts) text += std::exchange(separator, ",") + part;
  return text + close;
}

// The writer stores this name and the reader compares with it, so types without a library match as
// "base" on both sides.
std::string_view LibraryOf(const TypeInfo& type) { return type.Library().empty() ? "base" : type.Library(); }

std::string Envelope(const TypeInfo& type, std::string_view valueText) {
  // The value is a string even for numbers: 5 is stored as "value":"5". The doubled braces are the
  // format's way to write single ones.
  return Format(R"({{"assembly":{0},"type":{1},"value":{2}}})", QuotedText(LibraryOf(type)),
                QuotedText(type.FullName()), QuotedText(valueText));
}

std::string EncodeEnvelope(const Any& value, int depth);

// The one place where the depth grows, so EncodeEnvelope's limit counts quoted envelopes and not
// function calls.
std::string NestedEnvelope(const Any& value, int depth) { return QuotedText(EncodeEnvelope(value, depth + 1)); }

template <class T>
std::string PlainText(const T& value, int depth) {
  if constexpr (std::is_same_v<T, std::string>) {
    return value;
  } else if constexpr (std::is_same_v<T, bool>) {
    return value ? "true" : "false";
  } else if constexpr (std::is_arithmetic_v<T>) {
    char digits[32];
    // to_chars writes no terminator, hence the end pointer. Floating-point numbers get the
    // shortest text that reads back exactly, at most 24 characters for a double, so the buffer
    // suffices. A uint8_t of 65 is written as 65, not as a letter.
    return {digits, std::to_chars(std::begin(digits), std::end(digits), value).ptr};
  } else {
    std::vector<std::string> fields;
    for (const FieldInfo* field : TypeOf<T>().Fields()) {
      fields.push_back(QuotedText(field->name) + ": " +
                       NestedEnvelope(field->Type().Box(field->InRecord(&value)), depth));
    }
    return Bracketed('{', fields, '}');
  }
}

std::string PlainText(const Any& value, int depth) {
  std::string text;
  if (!PlainTypes::Visit(value.Type(), [&]<class T>(const T&) { text = PlainText(value.Get<T>(), depth); })) {
    ThrowUnstorable(value.Type());
  }
  return text;
}

std::string ObservableText(const Object& object, int depth) {
  std::vector<std::string> parts;
  if (const auto list = As<ICollectionList>(&object)) {
    // Decided by the element type and not by the elements, so that FillList, which knows just the
    // type, comes to the same answer.
    const bool bare = IsPrimitive(HeldType(list->ElementType()));
    for (const Ref<Object>& element : list) {
      parts.push_back(!bare     ? NestedEnvelope(element, depth)
                      : element ? PlainText(element->GetValue(), depth)
                                : "null");
    }
    return Bracketed('[', parts, ']');
  }
  if (const auto dictionary = As<ICollectionDictionary>(&object)) {
    for (const auto& [key, element] : dictionary) {
      parts.push_back(NestedEnvelope(key, depth) + ": " + NestedEnvelope(element, depth));
    }
  }
  for (const auto& [name, field] : object.GetFields())
    parts.push_back(QuotedText(name) + ": " + NestedEnvelope(field, depth));
  return Bracketed('{', parts, '}');
}

std::string EncodeEnvelope(const Any& value, int depth) {
  if (depth > kMaxEnvelopeDepth) throw Error(Format("A stored value nests more than {0} deep", kMaxEnvelopeDepth));
  // Encode returns empty text for a missing value at the top; one inside another value still needs
  // an envelope to fill its place.
  if (!value.HasValue()) return Envelope(TypeOf<Object>(), "");

  const Ref<Object> object = As<Object>(value.Object());
  if (!object) {
    const TypeInfo* type = nullptr;
    if (!PlainTypes::Visit(value.Type(), [&]<class T>(const T&) { type = &TypeOf<T>(); }))
      ThrowUnstorable(value.Type());
    return Envelope(*type, PlainText(value, depth));
  }

  const TypeInfo& type = HeldType(object->GetTypeInfo());
  if (type.Kind() == TypeKind::Class) return Envelope(type, ObservableText(*object, depth));
  // A scalar is stored as the plain value it holds, under that value's type name. DecodeEnvelope
  // wraps it again if an Object is expected.
  if (type.Kind() != TypeKind::Enum) return EncodeEnvelope(object->GetValue(), depth);
  // Only its own scalar can hold an enumerator, so here that is the type to name.
  int64_t enumerator = 0;
  // Eight bytes have room for an enumerator of any standard underlying type. It is stored by
  // number: enumerator 3 becomes "3".
  type.Unbox(&enumerator, object->GetValue());
  return Envelope(object->GetTypeInfo(), PlainText(type.GetInteger(&enumerator), depth));
}

// Reading.

Any DecodeEnvelope(const std::string& text, const TypeInfo& expected);

template <class T>
T ParsePlain(const std::string& text) {
  T value{};
  if constexpr (std::is_same_v<T, std::string>) {
    value = text;
  } else if constexpr (std::is_same_v<T, bool>) {
    value = Json::Parse(text).Bool();
  } else if constexpr (std::is_arithmetic_v<T>) {
    // The text has to be used up to its end: "12x", an empty text and 3000000000 for an int32_t
    // all throw.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
      throw Error(Format("{0} is no {1}", text, TypeOf<T>()));
  } else {
    for (const Json members = Json::Parse(text); const auto& [name, member] : members.Members()) {
      // A stored field that the type doesn't have is skipped, and one missing from the text keeps
      // the value from `T value{}`.
      const FieldInfo* field = TypeOf<T>().FindField(name);
      if (field) field->Type().Unbox(field->InRecord(&value), DecodeEnvelope(member.String(), field->Type()));
    }
  }
  return value;
}

Any ParsePlain(const std::string& text, const TypeInfo& type) {
  if (type.Kind() == TypeKind::Enum) {
    int64_t enumerator = 0;
    if (!type.SetInteger(&enumerator, ParsePlain<int64_t>(text))) throw Error(Format("{0} is no {1}", text, type));
    return type.Box(&enumerator);
  }
  Any value;
  if (!PlainTypes::Visit(type.Id(), [&]<class T>(const T&) { value = ParsePlain<T>(text); }))
    ThrowUnstorable(type.Id());
  return value;
}

Ref<Object> ParseObservable(const std::string& text, const TypeInfo& type);

Ref<Object> DecodeElement(const Json& envelope, const TypeInfo& type) {
  return DecodeEnvelope(envelope.String(), type).Get<Ref<Object>>();
}

void FillList(ICollectionList& list, const std::string& text) {
  if (!IsPrimitive(HeldType(list.ElementType()))) {
    for (const Json items = Json::Parse(text); const Json& item : items.Items()) {
      // Elements that decode to nothing are left out, so the later ones move up.
      if (const Ref<Object> element = DecodeElement(item, list.ElementType())) list.AddItem(element);
    }
    return;
  }
  // No JSON array, since "nan" and "inf" may be among them.
  if (!text.starts_with('[') || !text.ends_with(']')) throw Error(Format("{0} is no list", text));
  // "[1,null,3]" gives the pieces 1, null and 3 and adds two elements. The last search finds no
  // comma, so its end is capped at the closing bracket. "[]" doesn't enter the loop.
  for (size_t begin = 1, end; begin < text.size() - 1; begin = end + 1) {
    end = std::min(text.find(',', begin), text.size() - 1);
    const std::string piece = text.substr(begin, end - begin);
    if (piece != "null") list.AddItem(ParseObservable(piece, list.ElementType()));
  }
}

void FillDictionary(ICollectionDictionary& dictionary, const Json& entries) {
  for (const auto& [keyText, item] : entries.Members()) {
    // JSON member names are strings, so a key is a whole envelope used as a name. An entry needs
    // both its key and its element to be kept.
    const Any key = DecodeEnvelope(keyText, dictionary.KeyType());
    const Ref<Object> element = DecodeElement(item, dictionary.ElementType());
    if (key.HasValue() && element) dictionary.SetItem(key, element);
  }
}

void FillRecord(Object& record, const Json& fields) {
  // Goes by the fields the object has, not by those stored: stored extras are ignored, and fields
  // missing from the text keep their initial values.
  for (const auto& [name, present] : record.GetFields()) {
    const Json* stored = fields.Find(name);
    if (!stored) continue;
    const Ref<Object> member = As<Object>(present.Object());
    // The expected type comes from what the new object holds in that field. An empty field gives
    // no hint beyond Object, so there the stored type name has to say what to create.
    const TypeInfo& type = present.Is<int64_t>() ? TypeOf<int64_t>()
                           : member              ? member->GetTypeInfo()
                                                 : TypeOf<Object>();
    if (const Any value = DecodeEnvelope(stored->String(), type); value.HasValue()) record.SetField(name, value);
  }
}

Ref<Object> ParseObservable(const std::string& text, const TypeInfo& type) {
  const Ref<Object> object = Cast<Object>(type.Create());
  // Empty text stands for a newly created object, and Json::Parse is never asked to read it.
  if (text.empty()) return object;
  // Scalars are taken out first because their text is a bare value, while the other branches
  // expect bracketed text.
  if (type.FindGeneric<Scalar>()) {
    object->SetValue(ParsePlain(text, HeldType(type)));
  } else if (const auto list = As<ICollectionList>(object)) {
    FillList(*list, text);
  } else if (const auto dictionary = As<ICollectionDictionary>(object)) {
    FillDictionary(*dictionary, Json::Parse(text));
  } else {
    FillRecord(*object, Json::Parse(text));
  }
  return object;
}

Any DecodeEnvelope(const std::string& text, const TypeInfo& expected) {
  // The counterpart of the empty text that Encode gives for a missing value.
  if (text.empty()) return {};
  const Json envelope = Json::Parse(text);
  const std::string& library = envelope["assembly"].String();
  const std::string& name = envelope["type"].String();
  const std::string& valueText = envelope["value"].String();

  // The library must exist; the type need not, as it may have been renamed or dropped since.
  if (std::ranges::count(TypeRegistry::Libraries(), library) == 0)
    throw Error(Format("No library {0} holds the stored {1}", library, name));
  const TypeInfo* named = PlainTypes::Named(name);
  if (!named) named = TypeRegistry::Find(name);
  // A type of the same name from another library is not taken for the stored one; the expected
  // type is used instead, as for a name that isn't found.
  if (named && LibraryOf(*named) != library) named = nullptr;
  const TypeInfo& type = named ? *named : expected;
  // An abstract type can't be created, so the result is an empty one rather than an error.
  if (type.IsA(TypeOf<Object>())) return type.IsAbstract() ? nullptr : ParseObservable(valueText, type);

  const Any value = ParsePlain(valueText, type);
  // Scalars were stored by their plain value, so a 5 read where an Object is expected is wrapped
  // again before it is returned.
  return expected.IsA(TypeOf<Object>()) ? Any(Object::FromObject(value)) : value;
}

}  // namespace

std::string SqliteObjectCodecImplement::Encode(const Any& value) {
  return value.HasValue() ? EncodeEnvelope(value, 0) : "";
}

Any SqliteObjectCodecImplement::Decode(const std::string& text, const TypeInfo& type) {
  return DecodeEnvelope(text, type);
}

}  // namespace rules
