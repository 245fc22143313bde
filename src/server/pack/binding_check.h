#pragma once

#include "base/system/files.h"
#include "server/common.h"

namespace server {

/// One warning for each relied field that a scene or template of the package leaves unset, since its component would
/// silently never start; and one for each such file that cannot be read. It makes `package` the content in use.
std::vector<std::string> CheckBindings(const Path& package);

}  // namespace server
