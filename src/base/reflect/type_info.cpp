/*
 * Answers questions about a type and works on its values through untyped addresses. Field and
 * method lookups try the type's own lists before its base's. Value operations call the functions
 * in m_Traits, and Require turns a missing one into an Error, while pointer kinds are copied and
 * boxed through GetPointer and SetPointer. The caller must pass the address of a value of exactly
 * this type, since a void pointer cannot be checked.
 */
#include "base/reflect/type_info.h"

#include <cstring>

namespace base {
namespace {

template <class Items, class Key, class Projection>
auto* FindBy(const Items& items, const Key& key, Projection projection) {
  auto found = std::ranges::find(items, key, projection);
  return found == items.end() ? nullptr : &*found;
}

}  // namespace

Any MethodInfo::Call(Ptr<Reflected> object, std::span<const Any> arguments) const {
  if (arguments.size() != parameters.size()) {
    throw Error(std::string(name) + " takes " + std::to_string(parameters.size()) + " arguments, not " +
                std::to_string(arguments.size()));
  }
  // The invoker indexes the arguments without looking at their number, so the count must have been
  // compared first.
  return invoke(object.Get(), arguments.data());
}

std::string TypeInfo::FullName() const { return m_FullName.empty() ? ReadableName(Id()) : m_FullName; }

std::string TypeInfo::Name() const {
  std::string name = FullName();
  // Searching backwards from the first '<' ignores separators inside template arguments:
  // "A.Box<B.C>" gives "Box<B.C>". With no separator, npos + 1 is 0 and the whole name stays.
  return name.substr(name.find_last_of(".:", name.find('<')) + 1);
}

bool TypeInfo::IsA(const TypeInfo& other) const {
  for (const TypeInfo* type = this; type; type = type->Base()) {
    if (type == &other) return true;
    // Interfaces are asked recursively, so what an interface itself derives from or implements
    // counts too.
    if (std::ranges::any_of(type->m_Interfaces, [&](TypeGetter each) { return each().IsA(other); })) return true;
  }
  return false;
}

Ref<Reflected> TypeInfo::Create() const {
  Require(CanCreate(), "be created");
  return m_Traits.create();
}

// Finds the template instance among the type and its bases, so a class derived from an instance
// leads to the one that holds the arguments.
const TypeInfo* TypeInfo::FindGeneric(const std::type_info& kind) const {
  if (m_Traits.generic && *m_Traits.generic == kind) return this;
  return Base() ? Base()->FindGeneric(kind) : nullptr;
}

std::span<const FieldInfo* const> TypeInfo::Fields() const {
  const auto* known = m_AllFields.load(std::memory_order_acquire);
  if (known) return *known;
  auto fields = std::make_unique<std::vector<const FieldInfo*>>();
  for (const TypeInfo* type = this; type; type = type->Base()) {
    for (const FieldInfo& field : type->m_Fields) fields->push_back(&field);
  }
  // Threads may build the list at the same time. The first to replace null publishes its list for
  // good; a loser frees its own and returns the winner's, which the failed exchange has put in
  // known. Fields added after that are not listed.
  return m_AllFields.compare_exchange_strong(known, fields.get()) ? *fields.release() : *known;
}

const FieldInfo* TypeInfo::FindField(std::string_view name) const {
  const FieldInfo* own = FindBy(m_Fields, name, &FieldInfo::name);
  if (!own) {
    // Former names are tried only after all current names of this type, so a current name wins
    // over another field's old one.
    own = FindBy(m_Fields, name, [](const FieldInfo& field) {
      const FormerName* former = field.annotations.Find<FormerName>();
      return former ? former->name : std::string_view();
    });
  }
  return own || !Base() ? own : Base()->FindField(name);
}

const MethodInfo* TypeInfo::FindMethod(std::string_view name) const {
  const MethodInfo* own = FindBy(m_Methods, name, &MethodInfo::name);
  return own || !Base() ? own : Base()->FindMethod(name);
}

void TypeInfo::Assign(void* to, const void* from) const {
  if (Kind() == TypeKind::Pointer) return SetPointer(to, GetPointer(from));
  Require(m_Traits.assign, "be copied");
  m_Traits.assign(to, from);
}

Any TypeInfo::Box(const void* value) const {
  if (Kind() == TypeKind::Pointer) return GetPointer(value);
  Require(m_Traits.box, "be boxed");
  return m_Traits.box(value);
}

Any TypeInfo::DefaultValue() const {
  Require(m_Traits.boxDefault, "give a default value");
  return m_Traits.boxDefault();
}

void TypeInfo::Unbox(void* value, const Any& boxed) const {
  if (Kind() == TypeKind::Pointer) return SetPointer(value, boxed.Get<Ref<RefCounted>>().Get());
  Require(m_Traits.unbox, "be unboxed");
  if (!boxed.HasValue()) ThrowAbsent(Id());
  const void* source = m_Traits.unbox(boxed);
  if (!source) ThrowBadCast(boxed.Type(), Id());
  // FillValue sets assign together with unbox, so the check above covers both.
  m_Traits.assign(value, source);
}

int64_t TypeInfo::GetInteger(const void* value) const {
  static_assert(std::endian::native == std::endian::little);
  Require(Kind() == TypeKind::Integer || Kind() == TypeKind::Enum, "hold an integer");
  uint64_t bits = 0;
  std::memcpy(&bits, value, Size());
  const size_t unused = 64 - 8 * Size();
  // Moves the sign bit to the top and shifts back arithmetically: for a one-byte -1, 0xFF is
  // shifted by 56 each way and gives -1. Unsigned, it stays 255.
  return IsSigned() ? static_cast<int64_t>(bits << unused) >> unused : static_cast<int64_t>(bits);
}

bool TypeInfo::SetInteger(void* value, int64_t number) const {
  // Reads the number's low bytes back as this type: 300 in an unsigned byte comes back as 44, so
  // it is refused and the value stays untouched.
  if (GetInteger(&number) != number) return false;
  std::memcpy(value, &number, Size());
  return true;
}

const Enumerator* TypeInfo::FindEnumerator(std::string_view name) const {
  return FindBy(m_Enumerators, name, &Enumerator::name);
}

const Enumerator* TypeInfo::FindEnumerator(int64_t value) const {
  return FindBy(m_Enumerators, value, &Enumerator::value);
}

const TypeInfo& TypeInfo::Element() const {
  Require(m_Traits.element, "have elements");
  return m_Traits.element();
}

RefCounted* TypeInfo::GetPointer(const void* pointer) const {
  Require(Kind() == TypeKind::Pointer, "hold an object");
  return IsWeak() ? static_cast<const WeakBase*>(pointer)->Untyped() : static_cast<const RefBase*>(pointer)->Untyped();
}

void TypeInfo::SetPointer(void* pointer, RefCounted* object) const {
  Require(Kind() == TypeKind::Pointer, "hold an object");
  // Null passes for any element type. A wrong object throws before the pointer is changed.
  if (object && !Element().IsInstance(object)) ThrowBadCast(typeid(*object), Element().Id());
  if (IsWeak()) {
    *static_cast<WeakBase*>(pointer) = WeakBase(object);
  } else {
    *static_cast<RefBase*>(pointer) = RefBase(object);
  }
}

size_t TypeInfo::Count(const void* array) const {
  Require(m_Traits.count, "be counted");
  return m_Traits.count(array);
}

void TypeInfo::Resize(void* array, size_t count) const {
  Require(m_Traits.resize, "be resized");
  m_Traits.resize(array, count);
}

void* TypeInfo::ElementAt(const void* array, size_t index) const {
  // Count also throws for types without elements. An empty optional counts 0, so index 0 throws
  // here instead of dereferencing it.
  if (index >= Count(array)) ThrowBadIndex(index, Count(array));
  return m_Traits.at(const_cast<void*>(array), index);
}

void TypeInfo::Require(bool supported, std::string_view operation) const {
  if (!supported) throw Error(FullName() + " cannot " + std::string(operation));
}

}  // namespace base
