// What every file of the engine's screen half starts from. Precompiled: add to it only what most of them use.
#pragma once

#include "engine/common.h"

namespace display {
using namespace engine;
}  // namespace display
