/*
 * Resolves a name on a type or object to a MemberInfo and reads, writes, subscribes or calls
 * through it. Lookups go through GetMember, which searches a list that is built once for each type
 * and name and then kept for the life of the process, so pointers into it stay valid. Fields,
 * properties and events then pass through Access, which insists on the right kind and on the
 * function needed, while methods are chosen by their exact signature in GetMethodEx.
 * GetReferenceAssemblies is separate and keeps its own table of modules.
 */
#include "orvanta/utility/reflection_utility.h"

namespace orvanta {
namespace {

using MemberKind = MemberInfo::Kind;
using MemberList = std::vector<MemberInfo>;

// The functions hold a reference to `field`, so the type's description must outlive the cached
// member.
MemberInfo AuthoredField(const FieldInfo& field) {
  return {MemberKind::Field, field.name, false,
          [&field](Ptr<Reflected> object) { return field.Type().Box(field.In(*object)); },
          [&field](Ptr<Reflected> object, const Any& value) { field.Type().Unbox(field.In(*object), value); }};
}

// Pairs the accessors of one class level: for "Heat", `Heat()` becomes the getter and `SetHeat(x)`
// the setter. One alone still makes a property, whose other function stays empty. The result keeps
// `name` as a view, so the caller's text must last as long as the member.
std::optional<MemberInfo> OwnProperty(const TypeInfo& level, std::string_view name) {
  MemberInfo property{MemberKind::Property, name};
  for (const MethodInfo& method : level.OwnMethods()) {
    if (method.name == name && method.parameters.empty()) {
      property.get = [&method](Ptr<Reflected> object) { return method.Call(object); };
      property.isStatic = method.isStatic;
    } else if (method.name == "Set" + std::string(name) && method.parameters.size() == 1) {
      property.set = [&method](Ptr<Reflected> object, const Any& value) { method.Call(object, {&value, 1}); };
      property.isStatic = method.isStatic;
    }
  }
  return property.get || property.set ? std::optional(property) : std::nullopt;
}

// Goes from the class to its bases, and GetMember takes the first match, so this order is what
// lets a derived member hide one of the same name in a base.
MemberList CollectMembers(const TypeInfo& type, std::string_view name) {
  MemberList members;
  for (const TypeInfo* level = &type; level; level = level->Base()) {
    for (const FieldInfo& field : level->OwnFields()) members.push_back(AuthoredField(field));
    for (const MethodInfo& method : level->OwnMethods()) members.push_back(MemberInfo::OfMethod(method));
    if (auto property = OwnProperty(*level, name)) members.push_back(*property);
    if (const auto* listed = level->OwnAnnotations().Find<Members>()) {
      members.insert(members.end(), listed->list.begin(), listed->list.end());
    }
  }
  std::erase_if(members, [name](const MemberInfo& member) { return member.name != name; });
  return members;
}

/// Descriptions are complete before main, so a list never changes once it is made.
const MemberList& MembersNamed(const TypeInfo& type, std::string_view name) {
  static std::mutex mutex;
  // Neither map moves its elements when it grows, so a list can be read after the lock is
  // released. A name without members keeps an empty list and is not searched for again.
  static auto& s_MemberDic = *new std::unordered_map<const TypeInfo*, std::map<std::string, MemberList, std::less<>>>;
  std::scoped_lock lock(mutex);
  auto& byName = s_MemberDic[&type];
  if (const auto found = byName.find(name); found != byName.end()) return found->second;
  // The key goes in before the members are collected because a property's name is a view of it;
  // the caller's `name` may be gone by the next lookup.
  auto& [keptName, members] = *byName.emplace(name, MemberList()).first;
  return members = CollectMembers(type, keptName);
}

// Types are compared by the address of their TypeInfo, in order and without conversions: a
// parameter of a base class does not match a derived type. The test of `method` comes first, as
// other kinds of member have none to look into.
bool FilterMethod(const MemberInfo& member, const ReflectionUtility::Types& paramTypes,
                  const ReflectionUtility::Types& genericTypes) {
  return member.method && member.typeArguments == genericTypes &&
         std::ranges::equal(member.method->parameters, paramTypes, {}, [](TypeGetter type) { return &type(); });
}

[[noreturn]] void ThrowNoMember(ReflectionUtility::Target target, std::string_view name) {
  ThrowAbsent(Format("the member {0}.{1}", target.Type().FullName(), name));
}

/// One of the member's functions.
template <class Accessor>
const Accessor& Access(MemberKind kind, Accessor MemberInfo::* accessor, ReflectionUtility::Target target,
                       std::string_view name) {
  // The kind is part of the search, so a method `Foo()` does not get in the way of the property
  // `Foo` made from it.
  const MemberInfo* member =
      ReflectionUtility::GetMember(target, name, [kind](const MemberInfo& each) { return each.kind == kind; });
  // A property without a setter is found but has an empty `set`; it counts as absent rather than
  // being called.
  if (!member || !(member->*accessor)) ThrowNoMember(target, name);
  return member->*accessor;
}

// The missing target is ruled out first, because Access asks the target for its type, which needs
// an object or a type.
void SetMember(MemberKind kind, ReflectionUtility::Target target, std::string_view name, const Any& value) {
  if (!target.IsMissing() && !name.empty()) Access(kind, &MemberInfo::set, target, name)(target.Object(), value);
}

}  // namespace

const MemberInfo* ReflectionUtility::GetMember(Target target, std::string_view name, const Filter& filter) {
  for (const MemberInfo& member : MembersNamed(target.Type(), name)) {
    // A type finds only static members and an object only instance ones; a static member is not
    // found through an object.
    if (member.isStatic == target.IsStatic() && (!filter || filter(member))) return &member;
  }
  return nullptr;
}

std::optional<Any> ReflectionUtility::Get(MemberKind kind, Target target, std::string_view name) {
  // The empty optional becomes a default T in Convert, whereas a member that is absent throws.
  if (target.IsMissing() || name.empty()) return std::nullopt;
  return Access(kind, &MemberInfo::get, target, name)(target.Object());
}

void ReflectionUtility::SetField(Target target, std::string_view name, const Any& value) {
  SetMember(MemberKind::Field, target, name, value);
}

void ReflectionUtility::SetProperty(Target target, std::string_view name, const Any& value) {
  SetMember(MemberKind::Property, target, name, value);
}

void ReflectionUtility::AddEventHandler(Target target, std::string_view name, const Any& callback) {
  if (name.empty()) return;
  // Removing first is what keeps a handler that is added twice at one subscription. The target
  // must exist, since there is no test for a missing one here.
  RemoveEventHandler(target, name, callback);
  Access(MemberKind::Event, &MemberInfo::addHandler, target, name)(target.Object(), callback);
}

void ReflectionUtility::RemoveEventHandler(Target target, std::string_view name, const Any& callback) {
  if (!name.empty()) Access(MemberKind::Event, &MemberInfo::removeHandler, target, name)(target.Object(), callback);
}

const MethodInfo* ReflectionUtility::GetMethodEx(Target target, std::string_view name, const Types& paramTypes,
                                                 const Types& genericTypes) {
  if (name.empty()) return nullptr;
  const MemberInfo* member =
      GetMember(target, name, [&](const MemberInfo& each) { return FilterMethod(each, paramTypes, genericTypes); });
  // A miss gives null for a plain method but throws once type arguments are given.
  if (!member && !genericTypes.empty()) ThrowNoMember(target, name);
  return member ? &*member->method : nullptr;
}

std::optional<Any> ReflectionUtility::Call(Target target, std::string_view name, const Types& paramTypes,
                                           const Arguments& param, const Types& genericTypes) {
  if (target.IsMissing()) return std::nullopt;
  if (const MethodInfo* method = GetMethodEx(target, name, paramTypes, genericTypes)) {
    return method->Call(target.Object(), param);
  }
  // Reached only when no described method matched, so a described static "New" without parameters
  // wins over the registry's creation.
  const bool isFactory = name == "New" && paramTypes.empty() && target.IsStatic() && target.Type().CanCreate();
  if (!isFactory) ThrowNoMember(target, name);
  return Any(target.Type().Create());
}

const std::vector<CodeModule>& ReflectionUtility::GetReferenceAssemblies(const CodeModule& targetAssembly) {
  using Lists = std::map<std::string_view, std::vector<CodeModule>>;
  // Every module is loaded before main, so this is built once.
  static const Lists& s_AssemblyDic = []() -> Lists& {
    Lists& lists = *new Lists;
    // Each list follows the order of Loaded(). With A, then B referencing A, then C referencing
    // both, A's list is A, B, C and B's is B, C.
    for (const CodeModule& module : CodeModule::Loaded()) {
      lists[module.name].push_back(module);
      for (std::string_view referenced : module.references) lists[referenced].push_back(module);
    }
    return lists;
  }();
  // Static, because the function returns a reference that must outlast the call.
  static const std::vector<CodeModule> none;
  const auto found = s_AssemblyDic.find(targetAssembly.name);
  return found == s_AssemblyDic.end() ? none : found->second;
}

}  // namespace orvanta
