// What every file of the game's rules starts from. Precompiled: add to it only what most of them use.
#pragma once

#include "tarnwick/common.h"

namespace rules {
using namespace tarnwick;
namespace table {}
using namespace table;
}  // namespace rules
