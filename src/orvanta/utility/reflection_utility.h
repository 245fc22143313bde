#pragma once

#include "orvanta/common.h"
#include "orvanta/utility/code_module.h"
#include "orvanta/utility/member_info.h"

namespace orvanta {

/// Reaches members (see member_info.h) by name, through the base classes too. Any thread.
///
/// A member that is not there is an AbsentError, a value of another type a CastError. Getting, setting and invoking on
/// no object, and getting and setting under the empty name, do nothing and give a default value.
class ReflectionUtility {
 public:
  /// A type, for its static members, or an object, for its instance members.
  class Target {
   public:
    Target(const TypeInfo& type) : m_Type(&type) {}
    template <std::convertible_to<Ptr<Reflected>> Pointer>
    Target(const Pointer& object) : m_Object(object) {}

    bool IsMissing() const { return !m_Type && !m_Object.Get(); }
    bool IsStatic() const { return m_Type != nullptr; }
    const TypeInfo& Type() const { return m_Type ? *m_Type : m_Object->GetTypeInfo(); }
    Ptr<Reflected> Object() const { return m_Object; }

   private:
    const TypeInfo* m_Type = nullptr;
    Weak<Reflected> m_Object;
  };

  using Types = std::vector<const TypeInfo*>;
  using Arguments = std::vector<Any>;
  using Filter = std::function<bool(const MemberInfo&)>;

  template <class T>
  static T GetField(Target target, std::string_view name) {
    return Convert<T>(Get(MemberInfo::Kind::Field, target, name));
  }
  template <class T>
  static T GetProperty(Target target, std::string_view name) {
    return Convert<T>(Get(MemberInfo::Kind::Property, target, name));
  }
  static void SetField(Target target, std::string_view name, const Any& value);
  static void SetProperty(Target target, std::string_view name, const Any& value);

  /// `callback` is the event's Handler. Adding it again leaves one subscription.
  static void AddEventHandler(Target target, std::string_view name, const Any& callback);
  static void RemoveEventHandler(Target target, std::string_view name, const Any& callback);

  /// The method with exactly these parameter types and type arguments, or null.
  static const MethodInfo* GetMethodEx(Target target, std::string_view name, const Types& paramTypes = {},
                                       const Types& genericTypes = {});

  /// The static method "New" need not be described: it is how the registry creates the type.
  template <class T = void>
  static T Invoke(Target target, std::string_view name, const Types& paramTypes = {}, const Arguments& param = {},
                  const Types& genericTypes = {}) {
    return Convert<T>(Call(target, name, paramTypes, param, genericTypes));
  }

  /// The first member of that name that passes the filter, a class's own before its bases'; or null.
  static const MemberInfo* GetMember(Target target, std::string_view name, const Filter& filter = {});

  /// The module itself, then those that reference it, lowest first; empty for one that is not loaded. To find the
  /// subclasses of a class in that order, TypeRegistry::SubclassesOf is shorter.
  static const std::vector<CodeModule>& GetReferenceAssemblies(const CodeModule& targetAssembly);

 private:
  // These give nothing when there was nothing to do.
  static std::optional<Any> Get(MemberInfo::Kind kind, Target target, std::string_view name);
  static std::optional<Any> Call(Target target, std::string_view name, const Types& paramTypes, const Arguments& param,
                                 const Types& genericTypes);

  template <class T>
  static T Convert(const std::optional<Any>& value) {
    if constexpr (!std::is_void_v<T>) return value ? value->Get<T>() : T();
  }
};

}  // namespace orvanta
