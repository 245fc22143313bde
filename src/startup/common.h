// What every file of the start-up layer starts from. Precompiled: add to it only what most of them use.
#pragma once

#include "engine/common.h"

namespace startup {
using namespace engine;
}  // namespace startup
