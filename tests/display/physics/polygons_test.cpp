/*
 * Checks the merging of outlines and their cutting into convex pieces mainly by signed area, where
 * a hole counts as negative, so a sum over outlines and holes gives the area covered. The inputs
 * are a grid with a known result, random paths and a nearly degenerate corner.
 */
#include "display/physics/polygons.h"
#include "display/common.h"

#include <random>

namespace display {
namespace {

Contour SquarePath(float x, float y, float side) {
  return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
}

float TotalArea(const Contours& paths) {
  float area = 0;
  for (const Contour& path : paths) area += SignedArea(path);
  return area;
}

TEST(Polygons, TilesAroundAGapMergeIntoAnOutlineAndAHole) {
  Contours tiles;
  for (float x : {0, 1, 2}) {
    for (float y : {0, 1, 2}) {
      if (x != 1 || y != 1) tiles.push_back(SquarePath(x, y, 0.999995f));
    }
  }
  // Neighbouring tiles stand about 0.000005 apart, less than the 0.00001 passed here, and the
  // empty middle cell has to remain as a hole of area -1.
  const Contours merged = MergeOutlines(tiles, 0.00001f, 0.01f);
  ASSERT_EQ(merged.size(), 2u);
  EXPECT_THAT(merged, testing::Each(testing::SizeIs(4)));
  EXPECT_NEAR(SignedArea(merged[0]), 9, 0.001);
  EXPECT_NEAR(SignedArea(merged[1]), -1, 0.001);
}

TEST(Polygons, ConvexPiecesCoverTangledPathsExactly) {
  // The fixed seed repeats the same paths on each run, so a failing round can be reproduced.
  std::minstd_rand generator(1);
  const auto coordinate = [&] { return static_cast<float>(generator() % 2000) / 100; };
  for (int round = 0; round < 50; ++round) {
    Contours paths(3, Contour(7));
    for (Contour& path : paths) std::ranges::generate(path, [&] { return Vec2{coordinate(), coordinate()}; });
    const Contours outlines = Outlines(paths);
    const Contours pieces = ConvexPieces(outlines);
    EXPECT_NEAR(TotalArea(pieces), TotalArea(outlines), 0.01);
    EXPECT_THAT(pieces, testing::Each(testing::Truly(IsConvex)));
  }
}

TEST(Polygons, ASliverBetweenTwoCloseCornersLeavesNoPiece) {
  // The slab below the corner a hair above the floor has no width left once its close points go.
  const Contours pieces = ConvexPieces({{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1e-7f}}});
  // The 2 by 1 rectangle less the corner triangle of 0.5 leaves 1.5.
  EXPECT_NEAR(TotalArea(pieces), 1.5, 0.001);
  EXPECT_THAT(pieces, testing::Each(testing::SizeIs(testing::Ge(3u))));
  for (const Contour& piece : pieces) EXPECT_GT(SignedArea(piece), 0);
}

}  // namespace
}  // namespace display
