// What every file of the logic package starts from. Precompiled: add to it only what most of them use.
#pragma once

#include "orvanta/common.h"

namespace tarnwick {
using namespace orvanta;
namespace table {}
using namespace table;
}  // namespace tarnwick
