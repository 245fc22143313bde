/*
 * Describes the main key providers, and picks an entity's main keys by looking up the table row of
 * each of its dynamic properties.
 */
#include "tarnwick/data_rendering/provider/entity/main_keys.h"

#include "tarnwick/table/logic.schema.h"

namespace tarnwick {

DESCRIBE(MainKeyAny, "Tarnwick.DataProvider").Field(FIELD(dynamicPropertyId)).Field(FIELD(value));
DESCRIBE(MainKeyCustomAny, "Tarnwick.DataProvider").Field(FIELD(dynamicPropertyId)).Field(FIELD(value));
DESCRIBE(MainKeyOffset, "Tarnwick.DataProvider").Field(FIELD(dynamicPropertyId)).Field(FIELD(offset));
DESCRIBE(MainKeyCustomOffset, "Tarnwick.DataProvider").Field(FIELD(dynamicPropertyId)).Field(FIELD(offset));

OrderedMap<Tid, Ref<Int64>> MainKeysOf(const Entity& entity) {
  OrderedMap<Tid, Ref<Int64>> mainKeys;
  for (const auto& [id, property] : entity.DynamicPropertyMap()) {
    const auto row = DynamicPropertyTable::Get(id);
    // A property without a row is skipped. The map holds the entity's own observable, so a later
    // change of its value shows here too.
    if (row && row->isMainKey) mainKeys.Add(id, Cast<Int64>(property));
  }
  return mainKeys;
}

}  // namespace tarnwick
