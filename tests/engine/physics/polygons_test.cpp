/*
 * Checks that touching squares merge into clean outlines, and that cutting outlines into convex
 * pieces neither loses nor adds area. Signed areas do the measuring: an outline counts as positive
 * and a hole as negative.
 */
#include "engine/physics/polygons.h"

#include <random>

namespace engine {
namespace {

Path SquarePath(float x, float y, float side) { return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}}; }

// Holes subtract themselves through their sign, so the sum is the area really covered.
float TotalArea(const Paths& paths) {
  float area = 0;
  for (const Path& path : paths) area += SignedArea(path);
  return area;
}

TEST(Polygons, TilesAroundAGapMergeIntoAnOutlineAndAHole) {
  Paths tiles;
  for (float x : {0, 1, 2}) {
    for (float y : {0, 1, 2}) {
      // The middle tile is left out. The others fall 0.000005 short of their neighbors, half of
      // the 0.00001 given to MergeOutlines.
      if (x != 1 || y != 1) tiles.push_back(SquarePath(x, y, 0.999995f));
    }
  }
  const Paths merged = MergeOutlines(tiles, 0.00001f, 0.01f);
  ASSERT_EQ(merged.size(), 2u);
  EXPECT_THAT(merged, testing::Each(testing::SizeIs(4)));
  // Three by three around a gap of one: the outline comes first with 9, then the hole with -1.
  EXPECT_NEAR(SignedArea(merged[0]), 9, 0.001);
  EXPECT_NEAR(SignedArea(merged[1]), -1, 0.001);
}

TEST(Polygons, ConvexPiecesCoverTangledPathsExactly) {
  // The fixed seed gives the same paths at every run. Seven random points mostly make a path that
  // crosses itself, so Outlines must untangle it before it is cut.
  std::minstd_rand generator(1);
  const auto coordinate = [&] { return static_cast<float>(generator() % 2000) / 100; };
  for (int round = 0; round < 50; ++round) {
    Paths paths(3, Path(7));
    for (Path& path : paths) std::ranges::generate(path, [&] { return Vec2{coordinate(), coordinate()}; });
    const Paths outlines = Outlines(paths);
    const Paths pieces = ConvexPieces(outlines);
    EXPECT_NEAR(TotalArea(pieces), TotalArea(outlines), 0.01);
    EXPECT_THAT(pieces, testing::Each(testing::Truly(IsConvex)));
  }
}

}  // namespace
}  // namespace engine
