/*
 * Reads and writes the fields of a record struct through their byte offsets, so one set of
 * functions serves every struct. A field is an integer key, a member with a `create` function, or
 * an open member without one, and the methods branch on that. A copy has two halves: TakeIdentity
 * moves keys and open members, then CopyMembers passes values to the created members, whose
 * objects stay in place.
 */
#include "orvanta/data_structure/detail/record_layout.h"

namespace orvanta {
namespace {

template <class F>
F& FieldAt(const void* data, ptrdiff_t offset) {
  // Drops the const of `data`, so readers and writers share this one accessor. `F` must be the
  // type the field really has at that offset.
  return *reinterpret_cast<F*>(static_cast<std::byte*>(const_cast<void*>(data)) + offset);
}

}  // namespace

int64_t& RecordLayout::Field::KeyIn(const void* data) const { return FieldAt<int64_t>(data, offset); }

RefBase& RecordLayout::Field::RefIn(const void* data) const { return FieldAt<RefBase>(data, offset); }

Object* RecordLayout::Field::MemberIn(const void* data) const {
  return isKey ? nullptr : static_cast<Object*>(RefIn(data).Untyped());
}

ptrdiff_t RecordLayout::OffsetOf(const void* data, const void* field) {
  return static_cast<const std::byte*>(field) - static_cast<const std::byte*>(data);
}

void RecordLayout::Name(std::string_view names) {
  for (Field& field : m_Fields) {
    // With "Id, Price" the first pass takes "Id" and leaves ", Price", whose separators the next
    // pass strips. The string must hold a name for each field.
    names.remove_prefix(names.find_first_not_of(", "));
    const std::string_view name = names.substr(0, names.find_first_of(", "));
    field.name = base::detail::DataName(name);
    names.remove_prefix(name.size());
  }
}

void RecordLayout::Link(Object& record, const void* data, Slots slots) const {
  Slot* slot = slots.data();
  for (const Field& field : m_Fields) {
    // Keys have no slot and do not advance the pointer: for key, member, key, member, slots 0 and
    // 1 serve the second and fourth fields.
    if (field.isKey) continue;
    Object* member = field.MemberIn(data);
    if (!Same(slot->Element(), member)) slot->Hold(&record, member);
    ++slot;
  }
}

void RecordLayout::CreateMembers(void* data) const {
  for (const Field& field : m_Fields) {
    if (field.create && !field.MemberIn(data)) field.RefIn(data) = field.create();
  }
}

std::vector<Ref<Object>> RecordLayout::Members(const void* data) const {
  std::vector<Ref<Object>> members;
  for (const Field& field : m_Fields) {
    if (Object* member = field.MemberIn(data)) members.emplace_back(member);
  }
  return members;
}

Ref<Object> RecordLayout::Find(const void* data, std::string_view name) const {
  const auto field = std::ranges::find(m_Fields, name, &Field::name);
  // An unknown name, a key and an empty member all give null.
  return field == m_Fields.end() ? nullptr : field->MemberIn(data);
}

std::vector<std::pair<std::string_view, Any>> RecordLayout::List(const void* data) const {
  std::vector<std::pair<std::string_view, Any>> fields;
  for (const Field& field : m_Fields) {
    fields.emplace_back(field.name, field.isKey ? Any(field.KeyIn(data)) : Any(field.MemberIn(data)));
  }
  return fields;
}

void RecordLayout::Store(void* data, std::string_view name, const Any& value) const {
  const auto field = std::ranges::find(m_Fields, name, &Field::name);
  if (field == m_Fields.end()) ThrowMissingKey();
  if (field->isKey) {
    field->KeyIn(data) = value.Get<int64_t>();
    return;
  }
  const Object* present = field->MemberIn(data);
  // Compares with the exact class of the object now held, so a created member must exist by this
  // point. An open member skips the test.
  if (field->create && value.Type() != typeid(*present)) ThrowBadCast(value.Type(), typeid(*present));
  field->RefIn(data) = value.Get<Ref<Object>>();
}

bool RecordLayout::AreEqual(const void* a, const void* b) const {
  return std::ranges::all_of(m_Fields, [&](const Field& field) {
    return field.isKey ? field.KeyIn(a) == field.KeyIn(b) : orvanta::AreEqual(field.MemberIn(a), field.MemberIn(b));
  });
}

bool RecordLayout::IsBlank(const void* data) const {
  return std::ranges::none_of(m_Fields, [&](const Field& field) { return field.isKey && field.KeyIn(data) != 0; });
}

bool RecordLayout::TakeIdentity(void* data, const void* source) const {
  const auto differs = [&](const Field& field) { return field.isKey && field.KeyIn(data) != field.KeyIn(source); };
  // Keys 5, 7 refuse 5, 8 but accept 0, 0, since a side whose keys are all zero counts as blank.
  // Refusal comes before the first write, so `data` stays whole.
  if (!IsBlank(data) && !IsBlank(source) && std::ranges::any_of(m_Fields, differs)) return false;
  for (const Field& field : m_Fields) {
    if (field.isKey) {
      field.KeyIn(data) = field.KeyIn(source);
    } else if (!field.create) {
      field.RefIn(data) = field.RefIn(source);
    }
  }
  return true;
}

void RecordLayout::ClearIdentity(void* data) const {
  for (const Field& field : m_Fields) {
    if (field.isKey) {
      field.KeyIn(data) = 0;
    } else if (!field.create) {
      field.RefIn(data).Reset();
    }
  }
}

void RecordLayout::CopyMembers(const void* data, const void* source) const {
  for (const Field& field : m_Fields) {
    if (Object* member = field.create ? field.MemberIn(data) : nullptr) member->Assign(field.MemberIn(source));
  }
}

void RecordLayout::ResetMembers(const void* data) const {
  for (const Field& field : m_Fields) {
    // Resets open members too. After ClearIdentity those are null, so the objects they referred to
    // keep their values.
    if (Object* member = field.MemberIn(data)) member->Assign(nullptr);
  }
}

}  // namespace orvanta
