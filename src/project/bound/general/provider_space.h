// What the game's data providers share: their base, and the name space that they are registered in.
#pragma once

#include "binding/base/data_provider_of.h"
#include "project/common.h"

namespace project {

inline constexpr char kProviderSpace[] = "Project.Tarnwick.DataProvider";

}  // namespace project
