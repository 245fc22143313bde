#include <cstdio>

#include "base/reflect/describe.h"

namespace base {
namespace {

constexpr std::string_view kLibraries[] = {"base",  "engine", "startup", "orvanta", "tarnwick",
                                           "fight", "core",   "project", "server"};

struct Registry {
  std::mutex mutex;
  std::deque<TypeInfo> types;
  std::map<std::string, const TypeInfo*, std::less<>> byName;
  std::unordered_multimap<std::string, const TypeInfo*> byLastPart;
  /// All of byName in the order of All, made at the first call after a type was added: each process's managers ask
  /// for their subclasses at start-up, and sorting thousands of types for each of them took most of a login's time.
  std::vector<const TypeInfo*> inOrder;
  /// SubclassesOf's answers since a type was last added.
  std::unordered_map<const TypeInfo*, std::vector<const TypeInfo*>> subclasses;
};

/// Never destroyed: objects that outlive main still ask for their types.
Registry& TheRegistry() {
  static Registry& registry = *new Registry;
  return registry;
}

}  // namespace

template const TypeInfo& TypeOf<bool>();
template const TypeInfo& TypeOf<int32_t>();
template const TypeInfo& TypeOf<int64_t>();
template const TypeInfo& TypeOf<float>();
template const TypeInfo& TypeOf<double>();
template const TypeInfo& TypeOf<std::string>();
template const TypeInfo& TypeOf<std::vector<int64_t>>();
template const TypeInfo& TypeOf<std::vector<std::string>>();

const TypeInfo& detail::TypeBuilder::Keep(const TypeTraits& traits) {
  std::scoped_lock lock(TheRegistry().mutex);
  return TheRegistry().types.emplace_back(traits);
}

std::string_view detail::DataName(std::string_view name) {
  return name.ends_with('_') ? name.substr(0, name.size() - 1) : name;
}

std::string detail::DottedName(std::string_view space, std::string_view cppName) {
  std::string name(cppName.substr(cppName.rfind(':') + 1));
  return space.empty() ? name : std::string(space) + '.' + name;
}

std::string EnumName(const TypeInfo& type, int64_t value) {
  const Enumerator* enumerator = type.FindEnumerator(value);
  return enumerator ? std::string(enumerator->name) : std::to_string(value);
}

Description Description::Named(std::string fullName, std::string_view library) const {
  m_Type->m_FullName = std::move(fullName);
  m_Type->m_Library = library;
  TypeRegistry::Add(*m_Type);
  return *this;
}

Description Description::Menu(std::string_view path) const {
  m_Type->m_Menu = path;
  return *this;
}

Description Description::Method(MethodInfo method) const {
  m_Type->m_Methods.push_back(std::move(method));
  return *this;
}

Description Description::With(Any annotation) const {
  m_Type->m_Annotations.Add(std::move(annotation));
  return *this;
}

Description Description::Enumerators(std::string_view names, std::span<const int64_t> values) const {
  for (int64_t value : values) {
    names.remove_prefix(names.find_first_not_of(", "));
    const std::string_view name = names.substr(0, names.find_first_of(", "));
    m_Type->m_Enumerators.push_back({detail::DataName(name), value});
    names.remove_prefix(name.size());
  }
  return *this;
}

Description Description::AddField(FieldInfo field) const {
  if (m_Type->Kind() == TypeKind::Opaque) m_Type->m_Traits.kind = TypeKind::Record;
  m_Type->m_Fields.push_back(std::move(field));
  return *this;
}

void TypeRegistry::Add(const TypeInfo& type) {
  std::scoped_lock lock(TheRegistry().mutex);
  auto [entry, added] = TheRegistry().byName.emplace(type.FullName(), &type);
  if (added) TheRegistry().byLastPart.emplace(type.Name(), &type);
  if (added) TheRegistry().inOrder.clear(), TheRegistry().subclasses.clear();
  if (entry->second == &type) return;
  // Before main there is no log yet, and nobody to catch an exception.
  std::fprintf(stderr, "Two types are described as %s\n", entry->first.c_str());
  std::abort();
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
  name.remove_prefix(name.find('|') + 1);  // dotted names are unique across modules
  std::scoped_lock lock(TheRegistry().mutex);
  auto found = TheRegistry().byName.find(name);
  return found == TheRegistry().byName.end() ? nullptr : found->second;
}

std::vector<const TypeInfo*> TypeRegistry::FindBySuffix(std::string_view name) {
  std::vector<const TypeInfo*> types;
  const std::string suffix = '.' + std::string(name);
  std::scoped_lock lock(TheRegistry().mutex);
  auto [candidate, end] = TheRegistry().byLastPart.equal_range(suffix.substr(suffix.rfind('.') + 1));
  for (; candidate != end; ++candidate) {
    if (('.' + candidate->second->FullName()).ends_with(suffix)) types.push_back(candidate->second);
  }
  std::ranges::sort(types, {}, &TypeInfo::FullName);
  return types;
}

Ref<Reflected> TypeRegistry::Create(std::string_view name) {
  const TypeInfo* type = Find(name);
  if (!type) throw Error("There is no type named " + std::string(name));
  return type->Create();
}

std::vector<const TypeInfo*> TypeRegistry::All() {
  std::scoped_lock lock(TheRegistry().mutex);
  std::vector<const TypeInfo*>& types = TheRegistry().inOrder;
  if (types.size() == TheRegistry().byName.size()) return types;
  // By library, in the order of kLibraries, and by name within one.
  std::vector<std::pair<ptrdiff_t, const TypeInfo*>> ranked;
  ranked.reserve(TheRegistry().byName.size());
  for (const auto& [name, type] : TheRegistry().byName) {
    ranked.emplace_back(std::ranges::find(kLibraries, type->Library()) - std::ranges::begin(kLibraries), type);
  }
  std::ranges::stable_sort(ranked, {}, &std::pair<ptrdiff_t, const TypeInfo*>::first);
  types.clear();
  for (const auto& [rank, type] : ranked) types.push_back(type);
  return types;
}

std::vector<const TypeInfo*> TypeRegistry::SubclassesOf(const TypeInfo& base) {
  std::vector<const TypeInfo*> types = All();
  const size_t described = types.size();
  {
    std::scoped_lock lock(TheRegistry().mutex);
    const auto known = TheRegistry().subclasses.find(&base);
    if (known != TheRegistry().subclasses.end()) return known->second;
  }
  // Outside the lock: IsA may describe a type for the first time.
  std::erase_if(types, [&](const TypeInfo* type) { return type == &base || !type->IsA(base); });
  std::scoped_lock lock(TheRegistry().mutex);
  // Kept only if no type was added meanwhile, which would have emptied the answers.
  if (TheRegistry().byName.size() == described) TheRegistry().subclasses.emplace(&base, types);
  return types;
}

std::span<const std::string_view> TypeRegistry::Libraries() { return kLibraries; }

}  // namespace base
