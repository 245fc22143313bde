// What every file of the framework starts from. Precompiled: add to it only what most of them use.
#pragma once

#include "engine/common.h"

namespace orvanta {
using namespace engine;
}  // namespace orvanta
