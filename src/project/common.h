// What every file of the game starts from. Precompiled: add to it only what most of them use.
#pragma once

#include "rules/common.h"
#include "toolkit/common.h"

namespace project {
using namespace toolkit;
using namespace rules;
namespace table = rules::table;
}  // namespace project
