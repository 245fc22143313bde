// What every file of the toolkit starts from. Precompiled: add to it only what most of them use.
#pragma once

#include "binding/common.h"

namespace toolkit {
using namespace binding;
}  // namespace toolkit
