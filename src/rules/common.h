// What every file of the game's rules starts from. Precompiled: add to it only what most of them use.
#pragma once

#include "tarnwick/common.h"

namespace project {
using namespace tarnwick;
// The classes of project::logic share their names with those of tarnwick::table, and so stay qualified.
namespace table {}
using namespace table;
}  // namespace project
