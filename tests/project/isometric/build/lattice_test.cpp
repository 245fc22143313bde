#include "project/isometric/build/lattice.h"
#include "project/common.h"
#include "support/common.h"

namespace project {
namespace {

using Lattice = IsometricLattice;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr Vec2 kCell{1, 0.5f};

TEST(IsometricLattice, CellLookupTable) {
  struct Case {
    const char* what;
    Vec2 point;
    bool nearest;
    Vec2i origin;
    bool offVertex;
    Vec2i cell;
  };
  const Case cases[] = {
      {"on a vertex: the cell above it", {0, 0}, false, {}, false, {0, 1}},
      {"x rounded further moves", {0.5f, 0}, false, {}, true, {1, 0}},
      {"a cell already", {1, 0}, false, {}, true, {1, 0}},
      {"y rounded further moves up", {0, 0.2f}, false, {}, true, {0, 1}},
      {"y rounded further moves down", {0, -0.2f}, false, {}, true, {0, -1}},
      {"a tie moves y", {0.25f, 0.125f}, false, {}, true, {0, 1}},
      {"just off a vertex counts as on it", {0.005f, 0.004f}, false, {}, false, {0, 1}},
      {"2.5 rounds to 2, a cell", {2.5f, 0.5f}, false, {}, true, {2, 1}},
      {"3.5 rounds to 4", {3.5f, 0.5f}, false, {}, true, {4, 1}},
      {"-2.5 rounds to -2", {-2.5f, 0.5f}, false, {}, true, {-2, 1}},
      {"-3.5 rounds to -4", {-3.5f, 0.5f}, false, {}, true, {-4, 1}},
      {"an odd origin swaps cells and vertices", {1, 0}, false, {1, 0}, false, {1, 1}},
      {"nearest: the top vertex wins the tie", {3, 2}, true, {}, true, {3, 6}},
      {"nearest: the left vertex", {2.2f, 2}, true, {}, true, {2, 5}},
      {"nearest: the right vertex", {3.8f, 2}, true, {}, true, {4, 5}},
      {"nearest: the bottom vertex", {3, 1.6f}, true, {}, true, {3, 4}},
      // Ties between vertices go left, then right, then top, then bottom.
      {"nearest: left ties top and bottom", {0.625f, 0}, true, {}, true, {0, 1}},
      {"nearest: right ties top and bottom", {1.375f, 0}, true, {}, true, {2, 1}},
      {"nearest: top ties bottom", {1, 0}, true, {}, true, {1, 2}},
  };
  for (const Case& each : cases) {
    const Lattice::Cell got = Lattice::GetCellPosition(kCell, each.point, each.nearest, each.origin);
    EXPECT_EQ(got.offVertex, each.offVertex) << each.what;
    EXPECT_EQ(got.cell, each.cell) << each.what;
  }
  EXPECT_EQ(Lattice::CalcAlignment({3, 2}, kCell, {}), (Vec2{3, 2.5f}));
  EXPECT_EQ(Lattice::Round(-0.5f), 0);
}

TEST(IsometricLattice, FootprintsEnumerateIOuterAndJInnerAndShareOnlyCommonCells) {
  EXPECT_THAT(Lattice::FootprintCells({1, 0}, {2, 2}), ElementsAre(Vec2i{1, 0}, Vec2i{0, 1}, Vec2i{2, 1}, Vec2i{1, 2}));
  EXPECT_THAT(Lattice::FootprintCells({1, 0}, {0, 3}), IsEmpty());
  EXPECT_THAT(Lattice::Overlap({1, 0}, {2, 2}, {2, 1}, {2, 1}), ElementsAre(Vec2i{2, 1}));
  EXPECT_THAT(Lattice::Overlap({1, 0}, {2, 2}, {3, 2}, {2, 2}), IsEmpty()) << "touching along an edge";
  EXPECT_THAT(Lattice::Overlap({1, 0}, {2, 2}, {40, 0}, {2, 2}), IsEmpty()) << "far apart";
  EXPECT_THAT(Lattice::Overlap({1, 0}, {3, 3}, {0, 1}, {1, 1}), ElementsAre(Vec2i{0, 1}));
}

class CenterCell : public testing::Test {
 protected:
  /// A strip of 1x1 cells along x at y = 1: (1, 0) is no cell, so cells are (x, 1) for even x.
  CenterCell() {
    for (int x = -10; x <= 10; x += 2) free.Add({x, 1});
  }
  Vec3 Place(Vec2 centre, Vec2i size, std::span<const Lattice::Placed> placed = {}, bool visible = true) const {
    return Lattice::CenterCell(kCell, centre, size, free, placed, [visible](Vec3) { return visible; });
  }
  OrderedSet<Vec2i> free;
};

TEST_F(CenterCell, ItTakesTheFreeCellNearestTheScreenCentreAndStepsAroundOthers) {
  // Reference: g = round((4 - 0.25) / 1) = 4, f = round((0.25 - 0.75) / 0.5) = -1: cell (4, 0), nearest free (4, 1).
  EXPECT_EQ(Place({4, 0.25f}, {1, 1}), (Vec3{4, 0, 0}));
  const Lattice::Placed onVertex[] = {{{4, 0}, {1, 1}}};  // covers (4, 1)
  const Vec3 moved = Place({4, 0.25f}, {1, 1}, onVertex);
  EXPECT_EQ(moved, (Vec3{2, 0, 0})) << "the first of two equally near ones, in the area's order";
  const Lattice::Placed offVertex[] = {{{3, 1}, {1, 1}}};  // q = (3, 2), odd: covers (3..4, 2..3) and (2, 3), (4, 3)
  EXPECT_EQ(Place({4, 0.25f}, {1, 1}, offVertex), (Vec3{4, 0, 0}));
}

TEST_F(CenterCell, WithNoRoomOrOffScreenItAnswersTheReference) {
  // A 2x2 footprint never fits a strip: g = round((4 - 0.5) / 1) = 4, f = round((0.25 - 1.5) / 0.5) = round(-2.5) = -2,
  // so the reference cell is (4, -1).
  EXPECT_EQ(Place({4, 0.25f}, {2, 2}), (Vec3{4, -1, 0}));
  EXPECT_EQ(Place({4, 0.25f}, {1, 1}, {}, false), (Vec3{4, -0.5f, 0}))
      << "the reference cell (4, 0), although not free";
  free.Clear();
  // g = 7, f = round(0.5) = 0: the reference cell (7, 1), whose anchor is (7, 0).
  EXPECT_EQ(Place({7, 0.25f}, {0, 0}), (Vec3{7, 0, 0}));
  // The half-offsets are (cs.x - cs.y) * w / 2 and (cs.x + cs.y) * h / 2: with cells (1, 0.25) and size (0, 2),
  // g = 0 and f = round(-1.25 / 0.25) = -5, where (w - h) * cs.x / 2 would have moved g to 1.
  EXPECT_EQ(Lattice::CenterCell({1, 0.25f}, {0, 0}, {0, 2}, free, {}, {}), (Vec3{0, -1.25f, 0}));
}

}  // namespace
}  // namespace project
