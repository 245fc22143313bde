// The seam to Clipper, which counts in integers. Private to the display library's .cpp files.
#pragma once

#include <polyclipping/clipper.hpp>

#include "display/common.h"
#include "display/physics/polygons.h"

namespace display {

/// `scale` of Clipper's integers go to a world unit. A coordinate is first held inside the range that Clipper takes.
ClipperLib::Path ToClipperPath(const Contour& contour, double scale);
ClipperLib::Paths ToClipperPaths(const Contours& contours, double scale);
/// Leaves out a path of fewer than three points.
Contours FromClipperPaths(const ClipperLib::Paths& paths, double scale);

}  // namespace display
