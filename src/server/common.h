// What every file of the local server starts from. Precompiled: add to it only what most of them use.
#pragma once

#include "rules/common.h"

namespace server {
using namespace rules;
namespace table = rules::table;
}  // namespace server
