// How failed comparisons in tests show the math values: each float in the fewest digits that give it back exactly, so
// that two values that print alike are alike. gtest finds these by their namespace.
#pragma once

#include <iosfwd>

#include "base/math/rect.h"
#include "base/math/rgba.h"

namespace base {

/// "(0.1, 2.0000002)"
void PrintTo(Vec2 v, std::ostream* out);
void PrintTo(Vec3 v, std::ostream* out);
/// "(1, -2)"
void PrintTo(Vec2i v, std::ostream* out);
void PrintTo(Vec3i v, std::ostream* out);
/// "RGBA(1, 0.5, 0, 1)"
void PrintTo(Rgba colour, std::ostream* out);
/// "Rect(x, y, width, height)"
void PrintTo(const Rect& rect, std::ostream* out);
/// "Bounds((center), (size))"
void PrintTo(const Bounds& bounds, std::ostream* out);

}  // namespace base
