// What every file of the framework's screen half starts from. Precompiled: add to it only what most of them use.
#pragma once

#include "display/common.h"
#include "orvanta/common.h"

namespace forms {
using namespace orvanta;
using namespace display;
}  // namespace forms
