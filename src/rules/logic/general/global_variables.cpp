/*
 * Keeps one map of shared variables behind one mutex, which every access here takes. Values are
 * made from type names outside the lock and then added under it.
 */
#include "rules/logic/general/global_variables.h"

#include "base/system/fresh_start.h"
#include "rules/structure/extension.h"

namespace rules {
namespace {

std::mutex s_VariableMutex;
OrderedMap<int64_t, Ref<Object>> s_VariableMap;

ON_FRESH_START(GlobalVariables) {
  const std::lock_guard lock(s_VariableMutex);
  s_VariableMap.Clear();
}

}  // namespace

Ref<Object> GlobalVariables::Get(int64_t id) {
  const std::lock_guard lock(s_VariableMutex);
  return s_VariableMap.GetOr(id);
}

void GlobalVariables::Declare(const GlobalVariableAsset& asset) {
  // Must not hold the lock itself, since the other overload takes it for each variable and the
  // mutex is not recursive.
  for (const auto& variable : asset.variables) Declare(variable.id, New(variable.typeName));
}

bool GlobalVariables::Declare(int64_t id, Ptr<Object> value) {
  const std::lock_guard lock(s_VariableMutex);
  // Refuses the null that New gives for an unusable type name.
  return value && s_VariableMap.TryAdd(id, value);
}

void GlobalVariables::Replace(OrderedMap<int64_t, Ref<Object>> declared) {
  const std::lock_guard lock(s_VariableMutex);
  // The old map leaves in the parameter, so its values are released after the lock.
  std::swap(s_VariableMap, declared);
}

Ref<Object> GlobalVariables::New(const std::string& typeName) {
  const TypeInfo* type = TypeRegistry::Find(typeName);
  const Ref<Object> value = type && type->CanCreate() ? As<Object>(type->Create()) : nullptr;
  const auto wrapper = As<IDSExtension>(value);
  return wrapper ? wrapper->ExtensionValue() : value;
}

}  // namespace rules
