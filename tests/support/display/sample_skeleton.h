#pragma once

#include "display/common.h"
#include "support/engine/temp_content.h"

namespace display {

/// Writes "figure.skeleton" and its pictures, at 100 pixels a unit. The figure stands on its origin.
///
///     bones        root, arm (at 0.2, 0.7), hand (0.3 further along x)
///     slots        body (blue), arm (a mesh), tool (only in the skin "axe"), hat (red, or green in the skin "party"),
///     spare animations   wave (2 s: the arm turns to 90 degrees, the hand bends), bow (0.5 s: "doff" and no hat at
///     0.25 s)
void WriteSampleSkeleton(const TempContent& content);

}  // namespace display
