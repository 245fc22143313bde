// What a unit pays from a number that an entity or a resource holds: energy, stamina, durability, bubbles, a staged
// count.
#pragma once

#include "orvanta/data_structure/observables.h"
#include "tarnwick/common.h"

namespace tarnwick {

/// Takes `amount` from the number if it holds at least that much, and says whether it did. An absent number holds
/// nothing.
inline bool TakeIfHeld(Ptr<Int64> number, int64_t amount) {
  if (!number || number->Value() < amount) return false;
  number->SetValue(SaturatingSubtract(number->Value(), amount));
  return true;
}

}  // namespace tarnwick
