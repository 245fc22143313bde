// What every file of the game starts from. Precompiled: add to it only what most of them use.
#pragma once

#include "core/common.h"

namespace project {
using namespace core;
}  // namespace project
