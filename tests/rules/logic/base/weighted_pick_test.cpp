/*
 * Scripts the random draws and checks which weight each one falls on.
 */
#include "rules/logic/base/weighted_pick.h"
#include "base/system/random.h"
#include "rules/common.h"

namespace rules::logic {
namespace {

using Numbers = std::vector<int64_t>;

TEST(DrawTest, WeightsShareOutTheDraws) {
  // Of the sum 4, a draw of 0.74 makes 2.96, still within the 3; 0.75 makes 3 and falls to the
  // last weight.
  const Numbers weights{0, 3, 0, 1};
  Random::Script({0, 0.74, 0.75});
  EXPECT_EQ(PickIndexByWeight(weights), 1);
  EXPECT_EQ(PickIndexByWeight(weights), 1);
  EXPECT_EQ(PickByWeight(weights, std::identity()), &weights[3]);
  EXPECT_EQ(PickIndexByWeight(Numbers{0, 0}), std::nullopt);
}

}  // namespace
}  // namespace rules::logic
