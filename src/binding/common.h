// What every file of the binding components starts from. Precompiled: add to it only what most of them use.
#pragma once

#include "tarnwick/common.h"
