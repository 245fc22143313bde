// What every file of the toolkit starts from. Precompiled: add to it only what most of them use.
#pragma once

#include "tarnwick/common.h"

namespace toolkit {
using namespace tarnwick;
}  // namespace toolkit
