/*
 * Feeds diagonal grid segments and a cell predicate to the outline builder and compares the
 * polylines it appends. Segments are trimmed to the cells first, then chained into one line as
 * long as a cell edge joins the end of one to the next. Most cases use a cell size of (1, 1), so
 * that the points can be compared as whole lattice coordinates.
 */
#include "project/isometric/build/outline.h"
#include "project/common.h"
#include "support/common.h"

namespace project {
namespace {

using Outline = IsometricOutline;
using Segment = Outline::Segment;
using testing::ElementsAre;
using testing::IsEmpty;

// The closure owns its list, so the predicate stays valid after the argument is gone.
Outline::HasCell Cells(std::vector<Vec2i> cells) {
  return [cells = std::move(cells)](Vec2i cell) { return std::ranges::find(cells, cell) != cells.end(); };
}

/// In lattice units: a cell size of (1, 1).
std::vector<std::vector<Vec2i>> Points(const std::vector<Outline::Polyline>& polylines) {
  std::vector<std::vector<Vec2i>> points;
  for (const Outline::Polyline& line : polylines) {
    auto& each = points.emplace_back();
    // The casts cut off fractions, so this suits only points that lie on whole coordinates.
    for (const Vec3 point : line) each.push_back({static_cast<int>(point.x), static_cast<int>(point.y)});
  }
  return points;
}

// Cell (x, y) has its corners at (x - 1, y), (x + 1, y), (x, y - 1) and (x, y + 1). These four
// cells therefore span the diamond (0, 0), (2, 2), (0, 4), (-2, 2).
const Outline::HasCell kDiamond = Cells({{0, 1}, {1, 2}, {-1, 2}, {0, 3}});

// Every second segment is walked backwards. After (-2, 2) to (0, 4) the line steps to (1, 3) along
// an edge of cell (0, 3), runs back to (-1, 1), and steps to (0, 0) along an edge of cell (0, 1).
TEST(IsometricOutline, ATwoByTwoDiamondIsOnePolylineEachWayWithItsJumpsAlongCellEdges) {
  const Segment x[] = {{{-2, 2}, {0, 4}}, {{-1, 1}, {1, 3}}, {{0, 0}, {2, 2}}};
  const Segment y[] = {{{2, 2}, {0, 4}}, {{1, 1}, {-1, 3}}, {{0, 0}, {-2, 2}}};
  std::vector<Outline::Polyline> xs, ys;
  Outline::CreateXLine(x, {1, 1}, kDiamond, true, xs);
  Outline::CreateYLine(y, {1, 1}, kDiamond, true, ys);
  EXPECT_THAT(Points(xs),
              ElementsAre(ElementsAre(Vec2i{-2, 2}, Vec2i{0, 4}, Vec2i{1, 3}, Vec2i{-1, 1}, Vec2i{0, 0}, Vec2i{2, 2})));
  EXPECT_THAT(Points(ys),
              ElementsAre(ElementsAre(Vec2i{2, 2}, Vec2i{0, 4}, Vec2i{-1, 3}, Vec2i{1, 1}, Vec2i{0, 0}, Vec2i{-2, 2})));
  std::vector<Outline::Polyline> world;
  Outline::CreateXLine(std::span(x, 1), {1, 0.5f}, kDiamond, true, world);
  EXPECT_THAT(world, ElementsAre(ElementsAre(Vec3{-2, 1, 0}, Vec3{0, 2, 0})));
}

TEST(IsometricOutline, EndsAreTrimmedToVerticesThatTouchACell) {
  // Neither (-3, 1) nor (1, 5) is a corner of a cell in the diamond, so the line shrinks to (-2,
  // 2) and (0, 4).
  const Segment longer[] = {{{-4, 0}, {2, 6}}};
  const Segment outside[] = {{{10, 0}, {14, 4}}};
  const Segment touching[] = {{{-3, 1}, {-2, 2}}};  // only its end touches a cell: a single point draws nothing
  const Segment broken[] = {{{0, 0}, {3, 1}}, {{2, 2}, {0, 0}}};  // off its diagonal, and reversed
  std::vector<Outline::Polyline> lines;
  Outline::CreateXLine(longer, {1, 1}, kDiamond, true, lines);
  Outline::CreateXLine(outside, {1, 1}, kDiamond, true, lines);
  Outline::CreateXLine(touching, {1, 1}, kDiamond, true, lines);
  Outline::CreateXLine(broken, {1, 1}, kDiamond, true, lines);
  EXPECT_THAT(Points(lines), ElementsAre(ElementsAre(Vec2i{-2, 2}, Vec2i{0, 4}), IsEmpty(), IsEmpty(), IsEmpty()))
      << "each part starts a polyline of its own";
}

TEST(IsometricOutline, ChainingStopsWhereNoCellEdgeJoinsTheSegments) {
  // Two lone cells, (4, 1) and (10, 1). From the start point (0, 0) no cell joins the first segment, so the polyline
  // that the part began stays empty.
  const Outline::HasCell apart = Cells({{4, 1}, {10, 1}});
  // The first two segments are opposite sides of cell (4, 1), the last two of cell (10, 1). No
  // edge leads from (4, 0) to (9, 1), so chaining starts a new polyline there.
  const Segment x[] = {{{3, 1}, {4, 2}}, {{4, 0}, {5, 1}}, {{9, 1}, {10, 2}}, {{10, 0}, {11, 1}}};
  std::vector<Outline::Polyline> chained, joined;
  Outline::CreateXLine(x, {1, 1}, apart, true, chained);
  Outline::CreateXLine(x, {1, 1}, apart, false, joined);
  EXPECT_THAT(Points(chained), ElementsAre(IsEmpty(), ElementsAre(Vec2i{3, 1}, Vec2i{4, 2}, Vec2i{5, 1}, Vec2i{4, 0}),
                                           ElementsAre(Vec2i{9, 1}, Vec2i{10, 2}, Vec2i{11, 1}, Vec2i{10, 0})));
  ASSERT_EQ(joined.size(), 1u) << "without chaining the jumps are drawn too";
  EXPECT_EQ(joined[0].size(), 8u);
}

}  // namespace
}  // namespace project
