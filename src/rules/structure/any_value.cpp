/*
 * Converts between an any_value message and the object it stands for, with the id choosing the
 * class. DecodePayload tries the table of value kinds first and then the record classes. Some
 * collections are read through a wrapper: Value then holds the collection, while m_ExtensionObject
 * keeps the wrapper for Write. The two must match, so whatever replaces the value also has to deal
 * with the wrapper.
 */
#include "rules/structure/any_value.h"

#include "rules/protobuf/value.pb.h"
#include "rules/structure/extension.h"
#include "rules/structure/value_kinds.h"
#include "rules/table/structure.schema.h"

namespace rules {
namespace {

Ref<Object> ParseRecord(const DataStructureTable& row, std::string_view bytes) {
  const std::unique_ptr<Message> message = NewMessage(row.protobuf_type);
  // A row that names an unknown message is a fault in the table, so it raises a plain Error; bad
  // bytes raise InvalidMessageError from MergeMessage below.
  if (!message) throw Error(Format("DataStructureTable {0}: there is no message {1}", row.tid, row.protobuf_type));
  const Ref<Object> record = Cast<Object>(TypeRegistry::Create(Format("Project.Structure.{0}", row.csharp_type)));
  MergeMessage(*message, bytes);
  Cast<IProtobufSerialize>(record)->FromProtobuf(*message);
  return record;
}

/// A value, or the wrapper of one; none for an id that names no class.
Ref<Object> DecodePayload(const pb::any_value& message) {
  // Lives for the whole call, so that values decoded inside this one count as one level deeper.
  const ValueNesting nesting;
  const auto row = DataStructureTable::Get(message.id());
  if (!row) return nullptr;
  const std::string_view className = row->csharp_type;
  if (const ValueKind* kind = ValueKind::OfClassName(className); kind && kind->read) return kind->read(message);
  // Reached also by a kind that has no read function; a class name without the "DS" prefix then
  // gives null.
  return className.starts_with("DS") ? ParseRecord(*row, message.value()) : nullptr;
}

}  // namespace

DEFINE_STRUCTURE(DSAnyValue)

void DSAnyValue::Read(const Message& message) {
  const auto& any = static_cast<const pb::any_value&>(message);
  // Write prefers the wrapper to the held value, so one left from an earlier read must go before a
  // new value comes in.
  ExchangeExtensionObject(nullptr);
  if (const Ref<Object> decoded = DecodePayload(any)) {
    const auto wrapper = As<IDSExtension>(decoded);
    if (wrapper) ExchangeExtensionObject(decoded);
    Set(&DSAnyValueData::Value, wrapper ? wrapper->ExtensionValue() : decoded);
  }
  // Set even when nothing was decoded, so a caller such as UnwrapAll can still report which id was
  // not supported.
  Members().Id->SetValue(any.id());
}

void DSAnyValue::Write(Message& message) const {
  auto& any = static_cast<pb::any_value&>(message);
  const ValueNesting nesting;
  const Ref<Object> wrapper = ExtensionObject();
  const Ref<Object> value = wrapper ? wrapper : Held();
  // Records and wrappers that serialize themselves come first, then the kinds. With no value, or
  // one of no known kind, only the id is written.
  if (const auto record = As<IProtobufSerialize>(value)) {
    any.set_value(SerializeMessage(*record->ToProtobuf()));
  } else if (const ValueKind* kind = value ? ValueKind::OfClass(value->GetTypeInfo()) : nullptr) {
    kind->write(*kind, value, any);
  }
  any.set_id(Id());
}

void DSAnyValue::CopyFrom(const DSAnyValueData& source) {
  // The wrapper would go on writing the former collection.
  if (!Same(source.Value, Held())) ExchangeExtensionObject(nullptr);
  // Comes after the comparison above, which needs the value held before the copy.
  RecordOf::CopyFrom(source);
}

Ref<Object> DSAnyValue::Unwrap() {
  const Ref<Object> held = Held();
  // Must precede Recycle, which would otherwise recycle the very value that is being returned.
  ClearValue();
  Recycle();
  return held;
}

void DSAnyValue::ResetForRecycle() {
  RecycleMembers();
  // The wrapper is taken out under the lock, but cleared and recycled after the lock is released.
  if (const Ref<Object> wrapper = ExchangeExtensionObject(nullptr)) {
    Cast<IDSExtensionClear>(wrapper)->Clear();
    wrapper->Recycle();
  }
}

void DSAnyValue::Scrub() {
  RecordOf::Scrub();
  m_ExtensionObject.Reset();
}

Ref<Object> DSAnyValue::ExtensionObject() const {
  std::lock_guard lock(m_Lock);
  return m_ExtensionObject;
}

Ref<Object> DSAnyValue::ExchangeExtensionObject(Ref<Object> wrapper) {
  std::lock_guard lock(m_Lock);
  return std::exchange(m_ExtensionObject, std::move(wrapper));
}

std::vector<std::pair<int64_t, Ref<Object>>> UnwrapAll(Dictionary<int64_t, DSAnyValue>& properties,
                                                       const std::function<void(int64_t, int64_t)>& onUnsupported) {
  std::vector<std::pair<int64_t, Ref<Object>>> values;
  for (const auto& [key, property] : properties) {
    // Read before Unwrap, which recycles the property and with it the id.
    const int64_t id = property->Id();
    if (Ref<Object> value = property->Unwrap()) {
      values.emplace_back(key, std::move(value));
    } else if (onUnsupported) {
      onUnsupported(key, id);
    }
  }
  // Unwrap has recycled each property by now, including those that held nothing, so only the
  // entries are left to drop.
  properties.Clear();
  return values;
}

}  // namespace rules
