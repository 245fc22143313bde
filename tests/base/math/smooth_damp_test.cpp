#include "base/math/smooth_damp.h"

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(SmoothDamp, ArrivesInAboutItsTimeWithoutPassingTheTarget) {
  Vec3 position{0, 0, 0}, velocity{};
  const Vec3 target{10, -4, 0};
  float maxX = 0;
  for (int frame = 0; frame < 60; ++frame) {  // two seconds at 30 a second, smoothing time 0.5
    position = SmoothDamp(position, target, velocity, 0.5f, 1.f / 30);
    maxX = std::max(maxX, position.x);
  }
  EXPECT_LE(maxX, 10.f);
  EXPECT_NEAR(position.x, 10, 0.05f);
  EXPECT_NEAR(position.y, -4, 0.05f);
  EXPECT_LT(velocity.LengthSquared(), 0.1f);

  // The velocity carries over: a moving start keeps going for a while.
  Vec3 moving{5, 0, 0};
  const Vec3 next = SmoothDamp({}, {}, moving, 0.5f, 1.f / 30);
  EXPECT_GT(next.x, 0);
  // No time passes: nothing moves.
  Vec3 still{};
  EXPECT_EQ(SmoothDamp({1, 1, 1}, {5, 5, 5}, still, 0.5f, 0), (Vec3{1, 1, 1}));
}

}  // namespace
}  // namespace base
