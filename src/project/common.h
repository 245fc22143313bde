// What every file of the game starts from. Precompiled: add to it only what most of them use.
#pragma once

#include "toolkit/common.h"

namespace project {
using namespace toolkit;
// The classes of project::logic share their names with those of tarnwick::table, and so stay qualified.
namespace table {}
using namespace table;
}  // namespace project
