// How a class describes itself, once, beside its code:
//
//     class Lamp : public Component {
//       REFLECTED(Lamp);
//       float radius = 1;
//       Weak<Lamp> next;
//     };
//     DESCRIBE(Lamp, "Project.Scene").Field(FIELD(radius), "label", SomeAnnotation{}).Field(FIELD(next));
//
// DESCRIBE stands in a .cpp file, in the class's namespace. A plain struct says RECORD in place of REFLECTED.
// A class template describes all its instances with a member `static void Describe(DescriptionOf<Self> type)`, and
// those that need a name get it with `ON_LOAD(Lamps) { DescribeAs<Lamp<int>>("Project.Scene.LampForInt"); }`.
#pragma once

#include <deque>
#include <optional>
#include <tuple>

#include "base/reflect/type_info.h"

#ifndef ISLAND_LIBRARY
#define ISLAND_LIBRARY "program"
#endif

namespace base {

/// Annotates a field whose number, or name, is a row's tid in the table of that name ("SpriteTable"); 0 names none.
/// `.Field(FIELD(spriteId), RowOf{"SpriteTable"})`
struct RowOf {
  std::string_view table;
};

/// Fills in a TypeInfo. Names and labels must be literals, or last as long.
class Description {
 public:
  explicit Description(const TypeInfo& type) : m_Type(const_cast<TypeInfo*>(&type)) {}

  /// Enters the type into the registry.
  Description Named(std::string fullName, std::string_view library) const;
  /// Where an editor would offer the class.
  Description Menu(std::string_view path) const;

  /// Each extra is the field's label or an annotation.
  template <class... Extras>
  Description Field(FieldInfo field, const Extras&... extras) const {
    (Decorate(field, extras), ...);
    return AddField(std::move(field));
  }
  /// A field that points at what the object cannot work without.
  template <class... Extras>
  Description Relied(FieldInfo field, const Extras&... extras) const {
    field.relied = true;
    return Field(std::move(field), extras...);
  }
  Description Method(MethodInfo method) const;
  /// Annotates the class, and with it every class derived from it.
  Description With(Any annotation) const;
  template <class Interface>
  Description Implements() const;
  Description Enumerators(std::string_view names, std::span<const int64_t> values) const;

 private:
  static void Decorate(FieldInfo& field, const char* label) { field.label = label; }
  static void Decorate(FieldInfo& field, Any annotation) { field.annotations.Add(std::move(annotation)); }
  Description AddField(FieldInfo field) const;

  TypeInfo* m_Type;
};

/// The parameter of a template's Describe. Its type keeps derived classes from inheriting that function.
template <class T>
struct DescriptionOf : Description {
  using Description::Description;
};

template <class T>
const TypeInfo& TypeOf();

/// The base of every class that knows its own type.
class Reflected : public RefCounted {
 public:
  virtual const TypeInfo& GetTypeInfo() const { return TypeOf<Reflected>(); }

  template <class Asker>
  friend std::enable_if_t<!std::is_same_v<Asker, Reflected>, Reflected*> NearestReflected(const Reflected*, Asker*) {
    return nullptr;
  }
};

namespace detail {

template <class T>
constexpr bool kIsArray = false;
template <class T>
constexpr bool kIsArray<std::vector<T>> = !std::is_same_v<T, bool>;
template <class T>
constexpr bool kIsArray<std::deque<T>> = true;
template <class T>
constexpr bool kIsOptional = false;
template <class T>
constexpr bool kIsOptional<std::optional<T>> = true;

template <class T>
struct Generic {
  static void Fill(TypeTraits&) {}
};
template <template <class...> class Template, class... Arguments>
struct Generic<Template<Arguments...>> {
  static void Fill(TypeTraits& traits) {
    static constexpr TypeGetter kArguments[] = {&TypeOf<std::remove_cv_t<Arguments>>..., nullptr};
    traits.generic = &typeid(GenericKind<Template>);
    traits.arguments = {kArguments, sizeof...(Arguments)};
  }
};

/// The friend of every reflected class.
struct TypeBuilder {
  template <class T>
  static const TypeInfo& Build() {
    TypeTraits traits{.id = &typeid(T), .size = sizeof(T), .isAbstract = std::is_abstract_v<T>};
    if constexpr (std::is_polymorphic_v<T>) {
      FillObject<T>(traits);
    } else if constexpr (std::is_base_of_v<RefBase, T> || std::is_base_of_v<WeakBase, T>) {
      traits.kind = TypeKind::Pointer;
      traits.isWeak = std::is_base_of_v<WeakBase, T>;
      traits.element = &TypeOf<std::remove_const_t<typename T::Pointee>>;
    } else {
      FillValue<T>(traits);
    }
    const TypeInfo& type = Keep(traits);
    if constexpr (requires { T::Describe(DescriptionOf<T>(type)); }) T::Describe(DescriptionOf<T>(type));
    return type;
  }

 private:
  static const TypeInfo& Keep(const TypeTraits& traits);

  template <class T>
  static void FillObject(TypeTraits& traits) {
    traits.isInstance = [](const RefCounted& object) { return dynamic_cast<const T*>(&object) != nullptr; };
    Generic<T>::Fill(traits);
    if constexpr (std::is_base_of_v<Reflected, T>) {
      traits.kind = TypeKind::Class;
      if constexpr (!std::is_same_v<T, Reflected>) {
        using Base = std::remove_pointer_t<decltype(NearestReflected(std::declval<T*>(), std::declval<T*>()))>;
        traits.base = &TypeOf<Base>;
      }
      if constexpr (requires { Ref<T>(T::New()); }) {
        traits.create = []() -> Ref<Reflected> { return T::New(); };
      } else if constexpr (requires { new T(); }) {
        traits.create = [] { return Ref<Reflected>::Adopt(new T()); };
      }
    }
  }

  template <class T>
  static void FillValue(TypeTraits& traits) {
    if constexpr (std::is_copy_assignable_v<T> && std::is_copy_constructible_v<T> && !std::is_pointer_v<T> &&
                  !std::is_same_v<T, Any>) {
      traits.assign = [](void* to, const void* from) { *static_cast<T*>(to) = *static_cast<const T*>(from); };
      traits.box = [](const void* value) { return Any(*static_cast<const T*>(value)); };
      traits.unbox = [](const Any& boxed) -> const void* { return boxed.TryGet<T>(); };
      if constexpr (std::is_default_constructible_v<T>) traits.boxDefault = [] { return Any(T()); };
    }
    if constexpr (std::is_same_v<T, bool>) {
      traits.kind = TypeKind::Bool;
    } else if constexpr (std::is_integral_v<T>) {
      traits.kind = TypeKind::Integer;
      traits.isSigned = std::is_signed_v<T>;
    } else if constexpr (std::is_enum_v<T>) {
      traits.kind = TypeKind::Enum;
      traits.isSigned = std::is_signed_v<std::underlying_type_t<T>>;
    } else if constexpr (std::is_floating_point_v<T>) {
      traits.kind = std::is_same_v<T, float> ? TypeKind::Float : TypeKind::Double;
    } else if constexpr (std::is_same_v<T, std::string>) {
      traits.kind = TypeKind::String;
    } else if constexpr (kIsArray<T>) {
      traits.kind = TypeKind::Array;
      traits.element = &TypeOf<typename T::value_type>;
      traits.count = [](const void* array) { return static_cast<const T*>(array)->size(); };
      traits.at = [](void* array, size_t index) -> void* { return &(*static_cast<T*>(array))[index]; };
      if constexpr (std::is_default_constructible_v<typename T::value_type>) {
        traits.resize = [](void* array, size_t count) { static_cast<T*>(array)->resize(count); };
      }
    } else if constexpr (kIsOptional<T>) {
      traits.kind = TypeKind::Optional;
      traits.element = &TypeOf<typename T::value_type>;
      traits.count = [](const void* optional) -> size_t { return static_cast<const T*>(optional)->has_value(); };
      traits.at = [](void* optional, size_t) -> void* { return &**static_cast<T*>(optional); };
      traits.resize = [](void* address, size_t count) {
        T& optional = *static_cast<T*>(address);
        if (count == 0) optional.reset();
        if (count != 0 && !optional) optional.emplace();
      };
    }
  }
};

/// A trailing underscore only keeps a name from being a keyword; data does without it.
std::string_view DataName(std::string_view name);

template <class Owner, auto Member>
FieldInfo FieldOf(std::string_view name) {
  using Erased = std::conditional_t<std::is_base_of_v<Reflected, Owner>, Reflected, Owner>;
  using Value = std::remove_reference_t<decltype(std::declval<Owner&>().*Member)>;
  return {DataName(name), &TypeOf<Value>,
          [](void* owner) -> void* { return &(static_cast<Owner*>(static_cast<Erased*>(owner))->*Member); }};
}

template <auto Function, class Owner, class R, class... Parameters>
MethodInfo BindMethod(std::string_view name) {
  auto invoke = [](Reflected* object, const Any* arguments) {
    return [&]<size_t... I>(std::index_sequence<I...>) {
      auto call = [&]() -> R {
        if constexpr (std::is_void_v<Owner>) {
          return Function(arguments[I].template Get<std::remove_cvref_t<Parameters>>()...);
        } else {
          return (*Cast<Owner>(object).*Function)(arguments[I].template Get<std::remove_cvref_t<Parameters>>()...);
        }
      };
      if constexpr (std::is_void_v<R>) {
        return call(), Any();
      } else {
        return Any(call());
      }
    }(std::index_sequence_for<Parameters...>());
  };
  return {name, std::is_void_v<Owner>, {&TypeOf<std::remove_cvref_t<Parameters>>...}, invoke};
}

template <auto Function, class R, class... Parameters>
MethodInfo MethodOf(std::string_view name, R (*)(Parameters...)) {
  return BindMethod<Function, void, R, Parameters...>(name);
}
template <auto Function, class Owner, class R, class... Parameters>
MethodInfo MethodOf(std::string_view name, R (Owner::*)(Parameters...)) {
  return BindMethod<Function, Owner, R, Parameters...>(name);
}
template <auto Function, class Owner, class R, class... Parameters>
MethodInfo MethodOf(std::string_view name, R (Owner::*)(Parameters...) const) {
  return BindMethod<Function, Owner, R, Parameters...>(name);
}

/// "Space" and "Outer::Inner" give "Space.Inner".
std::string DottedName(std::string_view space, std::string_view cppName);

template <class... Values>
Description DescribeEnum(Description type, std::string_view names, Values... values) {
  const int64_t numbers[] = {static_cast<int64_t>(values)...};
  return type.Enumerators(names, numbers);
}

}  // namespace detail

template <class T>
const TypeInfo& TypeOf() {
  static const TypeInfo& type = detail::TypeBuilder::Build<T>();
  return type;
}

template <class Interface>
Description Description::Implements() const {
  m_Type->m_Interfaces.push_back(&TypeOf<Interface>);
  return *this;
}

/// Gives a type its whole dotted name.
template <class T>
Description DescribeAs(std::string fullName, std::string_view library = ISLAND_LIBRARY) {
  return Description(TypeOf<T>()).Named(std::move(fullName), library);
}

/// The enumerator's name if the enum is described, else its number.
std::string EnumName(const TypeInfo& type, int64_t value);
template <class E>
std::string EnumName(E value) {
  return EnumName(TypeOf<E>(), static_cast<int64_t>(value));
}

extern template const TypeInfo& TypeOf<bool>();
extern template const TypeInfo& TypeOf<int32_t>();
extern template const TypeInfo& TypeOf<int64_t>();
extern template const TypeInfo& TypeOf<float>();
extern template const TypeInfo& TypeOf<double>();
extern template const TypeInfo& TypeOf<std::string>();
extern template const TypeInfo& TypeOf<std::vector<int64_t>>();
extern template const TypeInfo& TypeOf<std::vector<std::string>>();

}  // namespace base

#define ISLAND_PASTE_(a, b) a##b
#define ISLAND_PASTE(a, b) ISLAND_PASTE_(a, b)

/// First in a plain struct that has authored fields.
#define RECORD(Class)                        \
  friend struct ::base::detail::TypeBuilder; \
  using Self = Class;                        \
  static const ::base::Description s_Description

/// First in a class derived from Reflected. What follows it is private. In a template, give the bare name.
/// The friend is how the registry finds the nearest reflected base: overload resolution picks it.
#define REFLECTED(Class)                                                                                  \
 public:                                                                                                  \
  const ::base::TypeInfo& GetTypeInfo() const override { return ::base::TypeOf<Class>(); }                \
  template <class Asker>                                                                                  \
  friend std::enable_if_t<!std::is_same_v<Asker, Class>, Class*> NearestReflected(const Class*, Asker*) { \
    return nullptr;                                                                                       \
  }                                                                                                       \
                                                                                                          \
 private:                                                                                                 \
  RECORD(Class)

/// Registers the class as `space` + "." + its name; calls of Description follow, and see its private members.
#define DESCRIBE(Class, space) DESCRIBE_AS(Class, ::base::detail::DottedName(space, #Class))
#define DESCRIBE_AS(Class, fullName) \
  [[maybe_unused]] const ::base::Description Class::s_Description = ::base::DescribeAs<Class>(fullName)

#define FIELD(member) FIELD_AS(member, #member)
#define FIELD_AS(member, name) ::base::detail::FieldOf<Self, &Self::member>(name)
#define METHOD(member) ::base::detail::MethodOf<&Self::member>(#member, &Self::member)

/// `DESCRIBE_ENUM(Lamp::Mode, "Project.Scene.Lamp", Off, On);` lets files use the enumerators' names.
#define DESCRIBE_ENUM(Enum, space, ...)                                                                     \
  [[maybe_unused]] static const ::base::Description ISLAND_PASTE(s_Enum, __COUNTER__) = [] {                \
    using enum Enum;                                                                                        \
    return ::base::detail::DescribeEnum(::base::DescribeAs<Enum>(::base::detail::DottedName(space, #Enum)), \
                                        #__VA_ARGS__, __VA_ARGS__);                                         \
  }()

/// `ON_LOAD(Name) { ... }` runs when its library is loaded, before main. It may register things, and look up nothing.
#define ON_LOAD(name)                                                         \
  static void OnLoad##name();                                                 \
  [[maybe_unused]] static const bool s_Loaded##name = (OnLoad##name(), true); \
  static void OnLoad##name()

namespace base {

/// The base of classes that are part of whoever holds them in a Ref field: written in place in files, with their type's
/// name, and copied when the holder is cloned. Every other object in a field is shared.
class PolymorphicRecord : public Reflected {
  REFLECTED(PolymorphicRecord);
};

}  // namespace base
