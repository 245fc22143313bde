/*
 * Lookups in an entity's dynamic properties and in the resource table, which answer 0, false or a
 * fallback text when the property, row or name is missing, so that callers need no null checks.
 */
#include "rules/logic/base/unit_utility.h"

#include "orvanta/data_structure/id_list.h"
#include "orvanta/resource/resource_manager.h"
#include "rules/table/resource.schema.h"

namespace rules::logic {

int64_t CountIn(const ComputeUnitParam& param, Tid propertyId, int64_t key) {
  const Ref<Counts> counts = param.GetDynamicProperty<Counts>(propertyId);
  return counts ? ValueOf(counts->GetItem(key)) : 0;
}

bool IsListedIn(const ComputeUnitParam& param, Tid propertyId, int64_t value) {
  const auto list = param.GetDynamicProperty<ICollectionList>(propertyId);
  return list && list->GetItemIndexByValue(value) >= 0;
}

// The list is created before the value is looked for, so afterwards the property exists in either
// case.
void AddToListIn(ComputeUnitParam& param, Tid propertyId, int64_t value) {
  const auto list = param.GetOrCreateDynamicProperty<List<Int64>>(propertyId);
  AddIfAbsent(*list, value);
}

bool IsOfResourceType(Tid resourceTid, Tid resourceType) {
  const RowPtr<ResourceTable> row = ResourceTable::Get(resourceTid);
  return row && row->type.Contains(resourceType);
}

// The number is used both when no rules are registered and when they know no name.
std::string ResourceNameOr(Tid resourceTid, int64_t number) {
  const auto rules = ResourceManager::ExternalAction();
  return (rules ? rules->GetResourceName(resourceTid) : std::nullopt).value_or(std::to_string(number));
}

}  // namespace rules::logic
