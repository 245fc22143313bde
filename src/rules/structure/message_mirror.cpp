/*
 * Walks protobuf messages by reflection and pairs observables with fields by their position in the
 * descriptor. Reading runs from ReadMembers through ReadMember to a list, a dictionary or a single
 * value, where NewMirror builds a fresh observable and UpdateMirror brings an existing one in
 * line. Writing runs from WriteMembers through WriteMember to WriteValue. Both directions recurse
 * at sub-messages: NewMirror comes back to ReadMembers for a nested collection, and WriteValue
 * goes through WriteMessage.
 */
#include "rules/structure/message_mirror.h"

#include "rules/protobuf/entity.pb.h"
#include "rules/structure/resource_utility.h"
#include "rules/structure/tarnwick_utility.h"

namespace rules {
namespace {

using google::protobuf::FieldDescriptor;
using google::protobuf::Reflection;

// The position counts fields in declaration order and is not the field number: position 0 is the
// first declared field, even if its number is 5. Reordering fields in a message therefore breaks
// the pairing.
const FieldDescriptor* FieldAt(const Message& message, size_t position) {
  const auto* type = message.GetDescriptor();
  if (position >= static_cast<size_t>(type->field_count())) ThrowBadIndex(position, type->field_count());
  return type->field(static_cast<int>(position));
}

[[noreturn]] void ThrowUnmirrored(const FieldDescriptor* field) {
  throw CastError(Format("No observable mirrors {0}", field->full_name()));
}

// Reading.

/// One value of a message: a single field, or an item of a repeated one.
struct FieldValue {
  // Borrowed, like the descriptor; the message has to outlive this value.
  const Message* message;
  const FieldDescriptor* field;
  // Negative for a single field; from 0 up, the item of a repeated one.
  int index = -1;

  bool IsMessage() const { return field->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE; }

  // For a single field that is not set, reflection returns the default instance, so a caller that
  // cares about presence has to check it first.
  const Message& AsMessage() const {
    const Reflection* access = message->GetReflection();
    return index < 0 ? access->GetMessage(*message, field) : access->GetRepeatedMessage(*message, field, index);
  }

  // The visitor has to return the same type for all four plain types, since the return type is
  // deduced once for the whole switch.
  template <class Visitor>
  auto VisitPlain(Visitor visit) const {
    const auto get = [this](auto single, auto repeated) {
      const Reflection* access = message->GetReflection();
      return index < 0 ? (access->*single)(*message, field) : (access->*repeated)(*message, field, index);
    };
    switch (field->cpp_type()) {
      case FieldDescriptor::CPPTYPE_INT64:
        return visit(get(&Reflection::GetInt64, &Reflection::GetRepeatedInt64));
      case FieldDescriptor::CPPTYPE_DOUBLE:
        return visit(get(&Reflection::GetDouble, &Reflection::GetRepeatedDouble));
      case FieldDescriptor::CPPTYPE_BOOL:
        return visit(get(&Reflection::GetBool, &Reflection::GetRepeatedBool));
      case FieldDescriptor::CPPTYPE_STRING:
        return visit(get(&Reflection::GetString, &Reflection::GetRepeatedString));
      // Other types, such as int32, float and enums, have no mirror and end here.
      default:
        ThrowUnmirrored(field);
    }
  }
};

// For a plain value the field's type picks the scalar class, and the type argument plays no part.
Ref<Object> NewMirror(const FieldValue& value, const TypeInfo& type) {
  if (!value.IsMessage()) {
    return value.VisitPlain([]<class T>(const T& plain) -> Ref<Object> { return Scalar<T>::New(plain); });
  }
  const Message& message = value.AsMessage();
  if (type == TypeOf<Resource>()) return ResourceUtility::NewResource(dynamic_cast<const pb::resource&>(message));
  if (type == TypeOf<Buff>()) return TarnwickUtility::NewBuff(dynamic_cast<const pb::buff&>(message));

  const Ref<Object> mirror = Cast<Object>(type.Create());
  if (const auto record = As<IProtobufSerialize>(mirror)) {
    record->FromProtobuf(message);
  } else {
    // A collection within a collection: it acts as the only member of its message. For a list of
    // lists, each inner list is read from the field at position 0.
    ReadMembers({&mirror, 1}, message);
  }
  return mirror;
}

// The new mirror is complete before the old one is touched, so a sub-message that fails to read
// leaves this member as it was.
void UpdateMirror(Object& mirror, const FieldValue& value) {
  if (value.IsMessage()) return ICollection::UpdateFromTemporary(mirror, NewMirror(value, mirror.GetTypeInfo()));
  value.VisitPlain([&]<class T>(const T& plain) { Cast<Scalar<T>>(&mirror)->SetValue(plain); });
}

/// The items of a repeated field, or the values of a map, as a collection takes them.
class FieldItems final : public ItemSource {
 public:
  // Keeps a view of the values and a reference to the element type, so it must not outlive the
  // vector it is built from. Both callers pass it as a temporary to AssignFrom.
  FieldItems(std::span<const FieldValue> values, const ICollection& collection)
      : m_Values(values), m_ElementType(collection.ElementType()) {}

  Ref<Object> Make(int index) const override { return NewMirror(m_Values[index], m_ElementType); }
  void Update(int index, Object& element) const override {
    const FieldValue& value = m_Values[index];
    if (!value.IsMessage()) return UpdateMirror(element, value);
    ICollection::UpdateElementFromTemporary(element, NewMirror(value, element.GetTypeInfo()));
  }
  bool Matches(int index, const Object& element) const override {
    const auto holds = [&]<class T>(const T& plain) { return Cast<Scalar<T>>(&element)->HoldsExactly(plain); };
    // A message item never counts as a match. Testing that first also keeps VisitPlain from
    // throwing on it.
    return !m_Values[index].IsMessage() && m_Values[index].VisitPlain(holds);
  }

 private:
  std::span<const FieldValue> m_Values;
  const TypeInfo& m_ElementType;
};

void ReadList(ICollectionList& list, const Message& message, const FieldDescriptor* field) {
  const int count = message.GetReflection()->FieldSize(message, field);
  std::vector<FieldValue> values;
  for (int index = 0; index < count; ++index) values.push_back({&message, field, index});
  list.AssignFrom(count, FieldItems(values, list));
}

void ReadDictionary(ICollectionDictionary& dictionary, const Message& message, const FieldDescriptor* field) {
  const Reflection* access = message.GetReflection();
  // Sorts by key, so entries that arrive as 7, 3 are assigned as 3, 7. Should a key come twice,
  // the later entry wins.
  std::map<int64_t, const Message*> entries;  // a map's own order differs from run to run
  for (int index = 0, count = access->FieldSize(message, field); index < count; ++index) {
    const Message& entry = access->GetRepeatedMessage(message, field, index);
    entries[entry.GetReflection()->GetInt64(entry, field->message_type()->map_key())] = &entry;
  }

  std::vector<Reference> keys;
  std::vector<FieldValue> values;
  for (const auto& [key, entry] : entries) {
    keys.push_back(Reference::New(key));
    // The index stays at -1, because the value is a single field of its entry message. Keys and
    // values run in parallel, so item i of one belongs to item i of the other.
    values.push_back({entry, field->message_type()->map_value()});
  }
  dictionary.AssignFrom(keys, FieldItems(values, dictionary));
}

void ReadMember(Object& member, const Message& message, const FieldDescriptor* field) {
  // Has to come before the test for repeated, since a map field counts as repeated too.
  if (field->is_map()) return ReadDictionary(*Cast<ICollectionDictionary>(&member), message, field);
  if (field->is_repeated()) return ReadList(*Cast<ICollectionList>(&member), message, field);
  const FieldValue value{&message, field};
  // Without this check an unset sub-message would be read as its default instance. Plain fields
  // are not checked and give their default.
  if (value.IsMessage() && !message.GetReflection()->HasField(message, field)) ThrowAbsent(field->full_name());
  UpdateMirror(member, value);
}

// Writing.

/// Sets a single field, or appends to a repeated one.
void WriteValue(const Ref<Object>& mirror, Message& message, const FieldDescriptor* field) {
  const Reflection* access = message.GetReflection();
  const bool append = field->is_repeated();
  const auto put = [&](auto set, auto add, const auto& scalar) {
    (access->*(append ? add : set))(&message, field, ValueOf(scalar));
  };
  switch (field->cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT64:
      return put(&Reflection::SetInt64, &Reflection::AddInt64, Cast<Int64>(mirror));
    case FieldDescriptor::CPPTYPE_DOUBLE:
      return put(&Reflection::SetDouble, &Reflection::AddDouble, Cast<Double>(mirror));
    case FieldDescriptor::CPPTYPE_BOOL:
      return put(&Reflection::SetBool, &Reflection::AddBool, Cast<Boolean>(mirror));
    case FieldDescriptor::CPPTYPE_STRING:
      return put(&Reflection::SetString, &Reflection::AddString, Cast<String>(mirror));
    case FieldDescriptor::CPPTYPE_MESSAGE:
      // Throws before AddMessage, so that a missing element leaves no empty item behind.
      if (!mirror) ThrowAbsent(field->full_name());
      return WriteMessage(mirror,
                          *(append ? access->AddMessage(&message, field) : access->MutableMessage(&message, field)));
    default:
      ThrowUnmirrored(field);
  }
}

void WriteMember(const Ref<Object>& member, Message& message, const FieldDescriptor* field) {
  if (!field->is_repeated()) return WriteValue(member, message, field);
  for (const auto items = Cast<ICollection>(member)->Items(); const auto& [key, element] : *items) {
    if (field->is_map()) {
      // A map is written as repeated entry messages: the pair 7 to 30 becomes an entry with key 7
      // and value 30. Within the entry the value is a single field, so WriteValue sets it and does
      // not append.
      Message& entry = *message.GetReflection()->AddMessage(&message, field);
      entry.GetReflection()->SetInt64(&entry, field->message_type()->map_key(), key.int64Value());
      WriteValue(element, entry, field->message_type()->map_value());
    } else {
      WriteValue(element, message, field);
    }
  }
}

}  // namespace

// There may be fewer members than fields, and the fields beyond them are ignored. With more
// members than fields, FieldAt throws once the earlier members have been read.
void ReadMembers(std::span<const Ref<Object>> members, const Message& message) {
  for (size_t index = 0; index < members.size(); ++index) ReadMember(*members[index], message, FieldAt(message, index));
}

// Repeated fields are appended to, so items already in the message would stay in front of the new
// ones.
void WriteMembers(std::span<const Ref<Object>> members, Message& message) {
  for (size_t index = 0; index < members.size(); ++index) WriteMember(members[index], message, FieldAt(message, index));
}

// Whatever is no record, resource or buff is taken for a collection and written to the message's
// first field.
void WriteMessage(const Ref<Object>& mirror, Message& message) {
  if (const auto record = As<IProtobufSerialize>(mirror)) {
    record->ToProtobuf(message);
  } else if (const auto resource = As<Resource>(mirror)) {
    dynamic_cast<pb::resource&>(message) = ResourceUtility::ToResource(resource);
  } else if (const auto buff = As<Buff>(mirror)) {
    dynamic_cast<pb::buff&>(message) = TarnwickUtility::ToBuff(buff);
  } else {
    WriteMembers({&mirror, 1}, message);
  }
}

}  // namespace rules
