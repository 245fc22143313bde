// Steps that the game's decorators and triggers share.
#pragma once

#include "orvanta/data_structure/scalar.h"
#include "project/common.h"

namespace project {

/// True and at once false again: dependants hear two changes and read false.
inline void Pulse(Ptr<Boolean> flag) {
  if (!flag) return;
  flag->SetValue(true);
  flag->SetValue(false);
}

}  // namespace project
