#include "binding/base/value_types.h"

namespace binding {

void DescribeFamilyMember(const TypeInfo& type, std::string name, std::string_view menu, std::string_view menuSuffix,
                          std::string_view library) {
  [[clang::no_destroy]] static std::deque<std::string> menus;  // a description only borrows its texts
  const Description description = Description(type).Named(std::move(name), library);
  if (!menu.empty()) description.Menu(menus.emplace_back(menu).append(menuSuffix));
}

std::string_view FamilyMemberName(std::string_view name, std::string_view stem, std::string_view suffix) {
  if (name.size() != stem.size() + suffix.size() || !name.starts_with(stem) || !name.ends_with(suffix)) {
    throw Error(Format("The family {0} has a member named {1}, not {0}{2}", stem, name, suffix));
  }
  return name;
}

void DescribeFamily(FamilyNames names, std::span<const FamilyForm> forms, std::span<const TypeInfo* const> types,
                    std::string_view menu, std::string_view library) {
  const std::string_view first = names.size() == 0 ? std::string_view() : *names.begin();
  const std::string_view stem = first.substr(0, first.size() - std::min(first.size(), forms.front().suffix.size()));
  if (names.size() != forms.size()) {
    throw Error(Format("The family {0} names {1} members, not {2}", first, names.size(), forms.size()));
  }
  for (size_t i = 0; i < forms.size(); ++i) FamilyMemberName(names.begin()[i], stem, forms[i].suffix);
  for (size_t i = 0; i < forms.size(); ++i) {
    DescribeFamilyMember(*types[i], std::string(names.begin()[i]), menu, forms[i].menuSuffix, library);
  }
}

void DescribeValueTypeFamily(std::string_view typedStem, FamilyNames names, std::span<const TypeInfo* const> types,
                             std::string_view menu, std::string_view library) {
  const std::string_view untyped = names.size() == 0 ? std::string_view() : *names.begin();
  constexpr std::string_view kFor = "For";
  if (typedStem.size() != untyped.size() + kFor.size() || !typedStem.starts_with(untyped) ||
      !typedStem.ends_with(kFor)) {
    throw Error(Format("The family {0} has the typed stem {1}, not {0}{2}", untyped, typedStem, kFor));
  }
  DescribeFamily(names, kValueTypeForms, types, menu, library);
}

const TypeInfo* TypeNamed(std::string_view typeName) {
  // Without a bar the module name is empty, and no module has that name: the whole text is not looked up.
  const size_t bar = typeName.find('|');
  return bar == 0 || bar == std::string_view::npos ? nullptr : TypeRegistry::Find(typeName);
}

const TypeInfo& ValueTypeNamed(std::string_view typeName, const TypeInfo& fallback) {
  const TypeInfo* type = TypeNamed(typeName);
  return type ? *type : fallback;
}

Ref<Object> RequireValueType(Ref<Object> value, const TypeInfo& type) {
  if (value && !type.IsInstance(value.Get())) ThrowBadCast(value->GetTypeInfo().Id(), type.Id());
  return value;
}

bool IsEmptyValue(Ptr<const Object> value) {
  if (!value) return true;
  return !value->IsRecord() && !Is<ICollection>(value) && value->Equals(value->GetTypeInfo().Create());
}

}  // namespace binding
