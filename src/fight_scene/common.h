// What every file of the fight package starts from. Precompiled: add to it only what most of them use.
#pragma once

#include "orvanta/common.h"

namespace fight {
using namespace orvanta;
}  // namespace fight
