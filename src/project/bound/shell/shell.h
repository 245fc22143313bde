// What the providers of the application shell share.
#pragma once

#include "binding/base/data_provider_of.h"
#include "project/common.h"

namespace project {

inline constexpr char kShellProviders[] = "Project.Tarnwick.DataProvider";

}  // namespace project
