// What every file of the framework's screen half starts from. Precompiled: add to it only what most of them use.
#pragma once

#include "orvanta/common.h"
