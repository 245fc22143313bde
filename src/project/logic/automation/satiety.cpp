/*
 * Grades an animal's satiety by scanning its kind's thresholds in table order.
 */
#include "project/logic/automation/satiety.h"

#include "project/table/animals.schema.h"

namespace project::logic {

// Gives -1 for a kind the table lacks and 0 for one without levels.
int64_t SatietyLevelOf(const DSAnimal& record) {
  const DSAnimalData animal = record.Value();
  const RowPtr<CultivatePrimaryAnimalInfoTable> kind = CultivatePrimaryAnimalInfoTable::Get(ValueOf(animal.Tid));
  if (!kind) return -1;
  if (kind->satiety_level.empty()) return 0;
  const double satiety = ValueOf(animal.SatietyValue);
  for (int level = 0; level < kind->satiety_level.Count() && level < kind->satiety_level_value.Count(); ++level) {
    // The bound is inclusive: with thresholds 10 and 50, 10 gives the first level and 51 falls
    // through.
    if (satiety <= static_cast<double>(kind->satiety_level_value[level])) return kind->satiety_level[level];
  }
  return kind->satiety_level[kind->satiety_level.Count() - 1];
}

}  // namespace project::logic
