// What every file of the binding components starts from. Precompiled: add to it only what most of them use.
#pragma once

#include "forms/common.h"
#include "tarnwick/common.h"

namespace binding {
using namespace tarnwick;
using namespace forms;
}  // namespace binding
