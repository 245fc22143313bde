// What every file of the core layer starts from. Precompiled: add to it only what most of them use.
#pragma once

#include "tarnwick/common.h"

namespace core {
using namespace tarnwick;
}  // namespace core
