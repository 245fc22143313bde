#pragma once

#include "rules/common.h"
#include "tarnwick/compute_unit/base/family_unit.h"

namespace rules::logic {

/// Unlocks resources. One that needs others first waits, until the last of those names it among its `next_resources`.
class CUResourceUnlock : public FamilyUnit {
 public:
  /// The lists of unlocked and of waiting tids, for the declaration's Uses.
  static std::vector<Tid> UnlockProperties();
  /// A target is one that the flow has asked for; any other is unlocked only if it is waiting.
  static void UnlockResource(ComputeUnitParam& param, Tid tid, bool isTarget);

 protected:
  /// Each as a target.
  static Status Unlock(ComputeUnitParam& param, const std::vector<Tid>& resourceTides);
};

/// What a conversion formula makes, with its boxes unopened. Empty without a catalogue.
std::vector<Tid> ConversionProducts(Tid formulaTid);

}  // namespace rules::logic
