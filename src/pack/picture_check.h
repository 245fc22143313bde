#pragma once

#include "base/system/files.h"
#include "pack/common.h"
#include "server/common.h"

namespace pack {

/// Throws ContentError, with `file` and the line, for an SVG picture that the game would draw blank, and say nothing
/// of: one that is no SVG, is cut off, has path data that cannot be read, or has no size.
void CheckSvgPicture(const Path& file, std::string_view text);

}  // namespace pack
