// What the program knows of its own types at run time. Classes say it with the macros of describe.h.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/object/any.h"

namespace base {

class TypeInfo;
class Reflected;

/// Types refer to each other through functions, so that cycles and static initialisation order do not matter.
using TypeGetter = const TypeInfo& (*)();

enum class TypeKind {
  Opaque,  ///< only its identity is known
  Bool,
  Integer,
  Float,
  Double,
  String,
  Enum,
  Record,    ///< a plain struct with described fields; vectors, colours and curves are among them
  Class,     ///< a Reflected
  Pointer,   ///< a Ref or Weak to Element()
  Array,     ///< a std::vector of Element(), or a std::deque (use that for bool)
  Optional,  ///< a std::optional: an array of at most one
};

/// Small values that tell tools and base classes something about a field or a class, found by their type.
class Annotations {
 public:
  template <class T>
  const T* Find() const {
    for (const Any& item : m_Items) {
      if (const T* value = item.TryGet<T>()) return value;
    }
    return nullptr;
  }
  void Add(Any annotation) { m_Items.push_back(std::move(annotation)); }

 private:
  std::vector<Any> m_Items;
};

/// A name under which files stored the field before it was renamed; FindField knows it too.
struct FormerName {
  std::string_view name;
};

/// What an editor shows for each value of an enum field, in the enum's order.
struct EnumeratorLabels {
  std::span<const std::string_view> labels;
};

/// An authored field: one that files set and that cloning copies.
struct FieldInfo {
  const TypeInfo& Type() const { return type(); }
  /// Where the field lies in an object, or in the record at `record`.
  void* In(const Reflected& object) const { return locate(const_cast<Reflected*>(&object)); }
  void* InRecord(const void* record) const { return locate(const_cast<void*>(record)); }

  std::string_view name;
  TypeGetter type;
  void* (*locate)(void* owner);
  std::string_view label;
  /// The owner cannot work before what the field points at does.
  bool relied = false;
  Annotations annotations;
};

/// A method that data may call by name.
struct MethodInfo {
  /// `object` is ignored by a static method. Throws when the arguments do not fit exactly.
  Any Call(Ptr<Reflected> object, std::span<const Any> arguments = {}) const;

  std::string_view name;
  bool isStatic;
  std::vector<TypeGetter> parameters;
  Any (*invoke)(Reflected* object, const Any* arguments);
};

struct Enumerator {
  std::string_view name;
  int64_t value;
};

namespace detail {

/// What the compiler tells about a type. A function is null where the kind has no use for it.
struct TypeTraits {
  const std::type_info* id;
  TypeKind kind = TypeKind::Opaque;
  size_t size = 0;
  bool isSigned = false;
  bool isAbstract = false;
  bool isWeak = false;
  TypeGetter base = nullptr;
  TypeGetter element = nullptr;
  const std::type_info* generic = nullptr;
  std::span<const TypeGetter> arguments;
  Ref<Reflected> (*create)() = nullptr;
  bool (*isInstance)(const RefCounted&) = nullptr;
  void (*assign)(void* to, const void* from) = nullptr;
  Any (*box)(const void*) = nullptr;
  const void* (*unbox)(const Any&) = nullptr;
  Any (*boxDefault)() = nullptr;
  size_t (*count)(const void*) = nullptr;
  void (*resize)(void*, size_t) = nullptr;
  void* (*at)(void*, size_t) = nullptr;
};

template <template <class...> class>
struct GenericKind {};

}  // namespace detail

/// One for each type, for the life of the process: see TypeOf. Names and fields are complete once main has begun.
class TypeInfo {
 public:
  explicit TypeInfo(const detail::TypeTraits& traits) : m_Traits(traits) {}
  TypeInfo(const TypeInfo&) = delete;
  bool operator==(const TypeInfo& other) const { return this == &other; }

  /// The dotted name, or the C++ name of a type that has none.
  std::string FullName() const;
  /// The last part of it.
  std::string Name() const;
  std::string ToString() const { return FullName(); }
  /// The library that describes it: "engine", "project".
  std::string_view Library() const { return m_Library; }
  std::string_view Menu() const { return m_Menu; }
  TypeKind Kind() const { return m_Traits.kind; }
  const std::type_info& Id() const { return *m_Traits.id; }

  // Classes.

  /// The nearest reflected base class, or null.
  const TypeInfo* Base() const { return m_Traits.base ? &m_Traits.base() : nullptr; }
  /// Whether this is `other`, derives from it or is described as implementing it.
  bool IsA(const TypeInfo& other) const;
  bool IsInstance(const RefCounted* object) const {
    return object && m_Traits.isInstance && m_Traits.isInstance(*object);
  }
  bool IsAbstract() const { return m_Traits.isAbstract; }
  bool CanCreate() const { return m_Traits.create != nullptr; }
  /// A new object, from the class's `New()` if it has one. Throws unless CanCreate.
  Ref<Reflected> Create() const;

  /// This class or its nearest base that is made from the template, or null: `type.FindGeneric<List>()`.
  template <template <class...> class Template>
  const TypeInfo* FindGeneric() const {
    return FindGeneric(typeid(detail::GenericKind<Template>));
  }
  /// Whether both classes are made from one template.
  bool SharesTemplateWith(const TypeInfo& other) const {
    return m_Traits.generic && other.m_Traits.generic && *m_Traits.generic == *other.m_Traits.generic;
  }
  size_t ArgumentCount() const { return m_Traits.arguments.size(); }
  const TypeInfo& Argument(int index) const { return At(m_Traits.arguments, index)(); }

  /// The class's annotation of that type, or else that of its nearest base.
  template <class T>
  const T* Annotation() const {
    const T* own = m_Annotations.Find<T>();
    return own || !Base() ? own : Base()->Annotation<T>();
  }
  const Annotations& OwnAnnotations() const { return m_Annotations; }

  // Classes and records.

  std::span<const FieldInfo> OwnFields() const { return m_Fields; }
  /// Its own fields in order, then those of each base.
  std::span<const FieldInfo* const> Fields() const;
  const FieldInfo* FindField(std::string_view name) const;
  std::span<const MethodInfo> OwnMethods() const { return m_Methods; }
  const MethodInfo* FindMethod(std::string_view name) const;

  // Values of this type, given by address.

  void Assign(void* to, const void* from) const;
  Any Box(const void* value) const;
  /// A value-initialised one, boxed. Throws for a class.
  Any DefaultValue() const;
  /// Throws unless `boxed` has exactly this type or, for a pointer, fits it.
  void Unbox(void* value, const Any& boxed) const;

  /// Integer and Enum. Setting fails, changing nothing, when the number does not fit; a uint64_t takes any bits.
  int64_t GetInteger(const void* value) const;
  bool SetInteger(void* value, int64_t number) const;
  bool IsSigned() const { return m_Traits.isSigned; }
  size_t Size() const { return m_Traits.size; }
  std::span<const Enumerator> Enumerators() const { return m_Enumerators; }
  const Enumerator* FindEnumerator(std::string_view name) const;
  const Enumerator* FindEnumerator(int64_t value) const;

  /// Pointer, Array and Optional.
  const TypeInfo& Element() const;

  /// Pointer. Setting throws CastError for an object that is no Element().
  RefCounted* GetPointer(const void* pointer) const;
  void SetPointer(void* pointer, RefCounted* object) const;
  bool IsWeak() const { return m_Traits.isWeak; }

  /// Array and Optional.
  size_t Count(const void* array) const;
  void Resize(void* array, size_t count) const;
  void* ElementAt(const void* array, size_t index) const;

 private:
  friend class Description;

  const TypeInfo* FindGeneric(const std::type_info& kind) const;
  void Require(bool supported, std::string_view operation) const;

  detail::TypeTraits m_Traits;
  std::string m_FullName;
  std::string_view m_Library;
  std::string_view m_Menu;
  std::vector<FieldInfo> m_Fields;
  std::vector<MethodInfo> m_Methods;
  std::vector<Enumerator> m_Enumerators;
  std::vector<TypeGetter> m_Interfaces;
  Annotations m_Annotations;
  mutable std::atomic<const std::vector<const FieldInfo*>*> m_AllFields = nullptr;
};

/// Every type that has a dotted name. Lists are ordered by library, lowest first, and then by name.
class TypeRegistry {
 public:
  /// By "Dotted.Name" or "module|Dotted.Name"; null when unknown.
  static const TypeInfo* Find(std::string_view name);
  /// The types whose name is `name` or ends in "." and `name`.
  static std::vector<const TypeInfo*> FindBySuffix(std::string_view name);
  /// Throws for a name that is unknown or cannot be created.
  static Ref<Reflected> Create(std::string_view name);
  static std::vector<const TypeInfo*> All();
  /// Abstract classes included, `base` itself not.
  static std::vector<const TypeInfo*> SubclassesOf(const TypeInfo& base);
  /// The libraries in the order in which they may use each other.
  static std::span<const std::string_view> Libraries();

 private:
  friend class Description;
  static void Add(const TypeInfo& type);
};

}  // namespace base
