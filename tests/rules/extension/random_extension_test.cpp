/*
 * Scripts the shared random source with rolls at both edges to show which ends of a decimal range
 * can be drawn.
 */
#include "rules/extension/random_extension.h"
#include "rules/common.h"

namespace rules {
namespace {

TEST(DrawTest, DecimalsReachTheEndsThatAreIncluded) {
  Random::Script({0, 0.9999, 0, 0.9999});
  EXPECT_EQ(RandomExtension::NextDouble(Random::Shared(), 0.079, 0.5), 0.07);
  EXPECT_EQ(RandomExtension::NextDouble(Random::Shared(), 0.079, 0.5), 0.5);
  // With only the maximum included, the lowest roll lands one step above 0.
  EXPECT_EQ(RandomExtension::NextDouble(Random::Shared(), 0, 1, 3, RandomExtension::IncludeMax), 0.001);
  EXPECT_EQ(RandomExtension::NextDouble(Random::Shared(), 0, 1, 1, RandomExtension::IncludeMin), 0.9);
  EXPECT_THROW(RandomExtension::NextDouble(Random::Shared(), 0.5, 0.5, 2, 0), std::exception) << "neither end";
}

}  // namespace
}  // namespace rules
