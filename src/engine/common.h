// What every file of the engine starts from. Precompiled: add to it only what most of them use.
#pragma once

#include "base/common.h"

namespace engine {
using namespace base;
}  // namespace engine
