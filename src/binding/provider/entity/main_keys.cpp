/*
 * Describes the fields of the four main key records and gathers an entity's main keys by looking
 * up each dynamic property in its table.
 */
#include "binding/provider/entity/main_keys.h"

#include "tarnwick/table/logic.schema.h"

namespace binding {

DESCRIBE(MainKeyAny, "Tarnwick.DataProvider")
    .Field(FIELD(dynamicPropertyId), "动态属性编号")
    .Field(FIELD(value), "动态属性偏移");
DESCRIBE(MainKeyCustomAny, "Tarnwick.DataProvider")
    .Field(FIELD(dynamicPropertyId), "动态属性编号")
    .Field(FIELD(value), "动态属性值");
DESCRIBE(MainKeyOffset, "Tarnwick.DataProvider")
    .Field(FIELD(dynamicPropertyId), "动态属性编号")
    .Field(FIELD(offset), "动态属性偏移");
DESCRIBE(MainKeyCustomOffset, "Tarnwick.DataProvider")
    .Field(FIELD(dynamicPropertyId), "动态属性编号")
    .Field(FIELD(offset), "动态属性偏移");

// A property without a table row is left out, like one not marked as main key. References are
// returned so that callers can track them.
OrderedMap<Tid, Ref<Int64>> MainKeysOf(const Entity& entity) {
  OrderedMap<Tid, Ref<Int64>> mainKeys;
  for (const auto& [id, property] : entity.DynamicPropertyMap()) {
    const auto row = DynamicPropertyTable::Get(id);
    if (row && row->isMainKey) mainKeys.Add(id, Cast<Int64>(property));
  }
  return mainKeys;
}

}  // namespace binding
