#include "binding/base/value_types.h"

namespace binding {

void DescribeFamilyMember(const TypeInfo& type, std::string name, std::string_view menu, std::string_view menuSuffix,
                          std::string_view library) {
  [[clang::no_destroy]] static std::deque<std::string> menus;  // a description only borrows its texts
  const Description description = Description(type).Named(std::move(name), library);
  if (!menu.empty()) description.Menu(menus.emplace_back(menu).append(menuSuffix));
}

const TypeInfo& ValueTypeNamed(std::string_view typeName, const TypeInfo& fallback) {
  const TypeInfo* type = TypeRegistry::Find(typeName);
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
