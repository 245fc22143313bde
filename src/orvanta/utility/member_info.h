// The members that ReflectionUtility reaches by name. A class's authored fields and its described methods are among
// them, and so is the property `Foo` of the described methods `Foo()` and `SetFoo(x)`. Others are listed once:
//
//     DESCRIBE(Lamp, "Project.Scene").With(Members{MEMBER(m_Heat), MEMBER(s_Count), MEMBER(LitEvent)});
#pragma once

#include "orvanta/common.h"

namespace orvanta {

struct MemberInfo {
  enum class Kind { Field, Property, Event, Method };

  /// A field or an event, static or not.
  template <class Address>
  static MemberInfo Of(std::string_view name, Address address) {
    if constexpr (std::is_member_object_pointer_v<Address>) {
      return OfInstance(name, address);
    } else {
      return OfVariable(name, true, [address](Ptr<Reflected>) -> auto& { return *address; });
    }
  }

  /// A method; with `TypeArguments`, one instance of a method template.
  template <class... TypeArguments>
  static MemberInfo OfMethod(MethodInfo method) {
    return {.kind = Kind::Method,
            .name = method.name,
            .isStatic = method.isStatic,
            .method = method,
            .typeArguments = {&TypeOf<TypeArguments>()...}};
  }

  Kind kind;
  std::string_view name;
  bool isStatic;

  // Each is empty where the member does not have it. A static member ignores the object.
  std::function<Any(Ptr<Reflected>)> get;
  std::function<void(Ptr<Reflected>, const Any& value)> set;
  std::function<void(Ptr<Reflected>, const Any& handler)> addHandler;
  std::function<void(Ptr<Reflected>, const Any& handler)> removeHandler;

  std::optional<MethodInfo> method;
  std::vector<const TypeInfo*> typeArguments;

 private:
  template <class Owner, class Value>
  static MemberInfo OfInstance(std::string_view name, Value Owner::* member) {
    return OfVariable(name, false, [member](Ptr<Reflected> object) -> Value& { return *Cast<Owner>(object).*member; });
  }

  template <class Locate>
  static MemberInfo OfVariable(std::string_view name, bool isStatic, Locate locate) {
    using Value = std::remove_reference_t<std::invoke_result_t<Locate, Ptr<Reflected>>>;
    MemberInfo member{Kind::Field, name, isStatic};
    if constexpr (std::is_base_of_v<EventBase, Value>) {
      using Handler = Value::Handler;
      member.kind = Kind::Event;
      member.addHandler = [=](Ptr<Reflected> object, const Any& handler) {
        locate(object).Add(handler.Get<Handler>());
      };
      member.removeHandler = [=](Ptr<Reflected> object, const Any& handler) {
        locate(object).Remove(handler.Get<Handler>());
      };
    } else {
      member.get = [=](Ptr<Reflected> object) { return Any(locate(object)); };
      member.set = [=](Ptr<Reflected> object, const Any& value) { locate(object) = value.Get<Value>(); };
    }
    return member;
  }
};

/// The class annotation that lists them.
struct Members {
  Members(std::initializer_list<MemberInfo> members) : list(members) {}
  std::vector<MemberInfo> list;
};

}  // namespace orvanta

#define MEMBER(member) ::orvanta::MemberInfo::Of(#member, &Self::member)
