// What the providers of the application shell share.
#pragma once

#include "project/common.h"
#include "tarnwick/data_rendering/base/data_provider_of.h"

namespace project {

inline constexpr char kShellProviders[] = "Project.Tarnwick.DataProvider";

}  // namespace project
