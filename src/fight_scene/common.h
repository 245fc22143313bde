// What every file of the fight package starts from. Precompiled: add to it only what most of them use.
#pragma once

#include "display/common.h"
#include "orvanta/common.h"

namespace orvanta::fight {}

namespace fight_scene {
using namespace orvanta;
using namespace display;
using namespace orvanta::fight;
}  // namespace fight_scene
