/*
 * Finds a class by its name at run time, with Object as the fallback, and checks values against
 * such a class.
 */
#include "tarnwick/data_rendering/base/value_types.h"

namespace tarnwick {

const TypeInfo& ValueTypeNamed(std::string_view typeName) {
  const TypeInfo* type = TypeRegistry::Find(typeName);
  return type ? *type : TypeOf<Object>();
}

Ref<Object> RequireValueType(Ref<Object> value, const TypeInfo& type) {
  if (value && !type.IsInstance(value.Get())) ThrowBadCast(value->GetTypeInfo().Id(), type.Id());
  return value;
}

}  // namespace tarnwick
