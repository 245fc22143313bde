// What every file of the content packer starts from. Precompiled: add to it only what most of them use.
#pragma once

#include "project/common.h"
#include "server/common.h"

namespace pack {
using namespace project;
using namespace server;
}  // namespace pack
