/*
 * Takes one snapshot of an animal's record, so that the kind and the satiety value behind the
 * level belong to the same moment.
 */
#include "rules/logic/automation/satiety.h"

#include "rules/logic/cultivation/satiety_level.h"

namespace rules::logic {

int64_t SatietyLevelOf(const DSAnimal& record) {
  const DSAnimalData animal = record.Value();
  const RowPtr<CultivatePrimaryAnimalInfoTable> kind = CultivatePrimaryAnimalInfoTable::Get(ValueOf(animal.Tid));
  if (!kind) return -1;
  return SatietyLevelFor(*kind, ValueOf(animal.SatietyValue), true);
}

}  // namespace rules::logic
