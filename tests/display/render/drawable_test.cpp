#include "display/render/drawable.h"
#include "display/common.h"

#include <limits>

namespace display {
namespace {

// A thing that only touches the view from outside is still drawn: its edge may hold the pixels of the view's edge.
TEST(View, SeesBoundsThatTouchItsEdgesAndNoneBeyond) {
  const View view{.area = {10, 20, 100, 50}};
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  const struct {
    Vec2 min, max;
    bool seen;
  } cases[] = {
      {{0, 0}, {10, 20}, true},          // touches the lower left corner
      {{110, 70}, {120, 80}, true},      // touches the upper right corner
      {{0, 30}, {10, 40}, true},         // touches the left edge
      {{110, 30}, {120, 40}, true},      // touches the right edge
      {{50, 0}, {60, 20}, true},         // touches the bottom edge
      {{50, 70}, {60, 80}, true},        // touches the top edge
      {{0, 30}, {9.9f, 40}, false},      // left of it
      {{110.1f, 30}, {120, 40}, false},  // right of it
      {{50, 0}, {60, 19.9f}, false},     // below it
      {{50, 70.1f}, {60, 80}, false},    // above it
      {{0, 0}, {200, 200}, true},        // around it
      {{kNaN, 30}, {kNaN, 40}, false},   // no numbers across
      {{50, kNaN}, {60, kNaN}, false},   // no numbers up and down
  };
  for (const auto& [min, max, seen] : cases) {
    EXPECT_EQ(view.Sees(Bounds::FromMinMax(ToVec3(min), ToVec3(max))), seen)
        << min.ToString() << " to " << max.ToString();
  }
}

}  // namespace
}  // namespace display
