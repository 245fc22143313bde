/*
 * Checks that At returns an item in range and throws KeyError beyond either end.
 */
#include "base/object/error.h"

namespace base {
namespace {

TEST(At, ThrowsOutsideTheRange) {
  std::vector<int> items{4, 5};
  EXPECT_EQ(At(items, 1), 5);
  EXPECT_THROW(At(items, 2), KeyError);
  EXPECT_THROW(At(items, -1), KeyError);
}

}  // namespace
}  // namespace base
