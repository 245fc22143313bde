#pragma once

#include "rules/common.h"
#include "rules/logic/base/game_unit.h"
#include "rules/structure/records/creatures.h"

namespace rules::logic {

/// Puts an egg into a free slot. Its uid is one more than the count of animals added, which the flow must raise.
class CUFCultivatePrimaryAddAnimal : public ComputeUnit {
 public:
  /// A new egg, whose length of life is drawn.
  static Ref<DSAnimal> AnimInit(Uid animalUid, Uid entityUid, Tid animalTid, int64_t slotId);
  /// Whether the kind yields one sort of resource, and at most one sort each as by-product and bonus. Logs why not.
  static bool CheckAnimalConfig(Tid animalTid);

  Status Run(ComputeUnitParam& param) override;
};

}  // namespace rules::logic
