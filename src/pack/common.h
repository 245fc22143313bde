// What every file of the content packer starts from. Precompiled: add to it only what most of them use.
#pragma once

#include "project/common.h"

namespace server {
using namespace project;
}  // namespace server
