#include "project/common.h"
#include "project/ui/widgets/lines.h"
#include "support/binding/screen_test.h"

namespace project {
namespace {

class GridLines : public ScreenTest {
 protected:
  void ShowGrid(std::string_view children = "",
                std::string_view outline = "[[-150, -100], [150, -100], [150, 100], [-150, 100]]") {
    Show(Format(R"("Area": {{"components": {{"RectTransform": {{"sizeDelta": [400, 300]}},
        "PolygonCollider": {{"paths": [{1}]}},
        "BuildLineForIsometricForUI": {{"cellSize": [40, 20], "lineWidth": 3, "lineColor": [1, 0, 0, 0.5]}}}},
        "children": {{{0}}}}})",
                children, outline));
  }
  /// Each piece is two points.
  static std::vector<std::array<Vec2, 2>> Pieces(const Line& line) {
    std::vector<std::array<Vec2, 2>> pieces;
    for (size_t i = 0; i + 1 < line.Points().size(); i += 2) pieces.push_back({line.Points()[i], line.Points()[i + 1]});
    return pieces;
  }
};

TEST_F(GridLines, PiecesEndOnGridCornersInsideTheOutline) {
  ShowGrid();
  const auto xPieces = Pieces(Part<Line>("Area/X_Line"));
  const auto yPieces = Pieces(Part<Line>("Area/Y_Line"));
  ASSERT_GT(xPieces.size(), 3u);
  ASSERT_GT(yPieces.size(), 3u);
  for (const auto& piece : xPieces) {
    for (const Vec2 point : piece) {
      EXPECT_NEAR(std::remainder(point.x, 40.0f), 0, 0.01) << point.x;
      EXPECT_TRUE(std::abs(point.x) <= 150.01f && std::abs(point.y) <= 100.01f) << point.x << "," << point.y;
    }
    EXPECT_NEAR(piece[1].y - piece[0].y, (piece[1].x - piece[0].x) / 2, 0.01) << "rising at a half";
  }
  for (const auto& piece : yPieces) {
    for (const Vec2 point : piece) EXPECT_NEAR(std::remainder(point.y, 20.0f), 0, 0.01) << point.y;
  }
  EXPECT_EQ(Part<Line>("Area/X_Line").LineWidth(), 3u);
  EXPECT_EQ(Part<Line>("Area/Y_Line").Color(), (Rgba{1, 0, 0, 0.5f}));
  EXPECT_EQ(Node("Area/X_Line")->SiblingIndex() + Node("Area/Y_Line")->SiblingIndex(), 1);

  const auto before = Part<Line>("Area/X_Line").Points();
  auto& grid = *Node("Area")->ComponentsView().back();
  grid.SetEnabled(false);
  grid.SetEnabled(true);
  EXPECT_EQ(Node("Area")->ChildCount(), 2);
  EXPECT_EQ(Part<Line>("Area/X_Line").Points(), before);
}

TEST_F(GridLines, LinesThatAreThereKeepTheirLook) {
  ShowGrid(R"("X_Line": {"components": {"Line": {"m_LineWidth": 9}}})");
  EXPECT_EQ(Part<Line>("Area/X_Line").LineWidth(), 9u);
  EXPECT_EQ(Part<Line>("Area/Y_Line").LineWidth(), 3u);
}

// The rising line through (0, 0) runs along the outline's first edge to (80, 40) and then across the inside to the
// corner (160, 80): one piece, end to end. Each other line that crosses the inside is one piece too. Turned half
// round, the outline has the line cross the inside first and end along its edge.
TEST_F(GridLines, ALineThatRunsAlongTheOutlineAtEitherEndIsOnePiece) {
  const auto pieces = [&] {
    std::vector<std::string> pieces;
    for (auto [a, b] : Pieces(Part<Line>("Area/X_Line"))) {
      if (b.x < a.x) std::swap(a, b);
      pieces.push_back(Format("({0}, {1}) to ({2}, {3})", std::round(a.x) + 0, std::round(a.y) + 0, std::round(b.x) + 0,
                              std::round(b.y) + 0));
    }
    return pieces;
  };
  ShowGrid("", "[[0, 0], [80, 40], [80, 80], [160, 80], [160, -40], [0, -40]]");
  EXPECT_THAT(pieces(),
              testing::UnorderedElementsAre("(0, 0) to (160, 80)", "(0, -40) to (160, 40)", "(80, -40) to (160, 0)"));
  ShowGrid("", "[[160, 80], [80, 40], [80, 0], [0, 0], [0, 120], [160, 120]]");
  EXPECT_THAT(pieces(),
              testing::UnorderedElementsAre("(0, 0) to (160, 80)", "(0, 40) to (160, 120)", "(0, 80) to (80, 120)"))
      << "turned half round";
  // A notch from above cuts the rising line through (0, 0) short of its run along the outline at the end.
  ShowGrid("",
           "[[-40, -80], [240, -80], [240, 120], [160, 80], [160, 200], [120, 200], [120, 30], [80, 30], "
           "[80, 200], [-40, 200]]");
  EXPECT_THAT(pieces(), testing::IsSupersetOf({"(-40, -20) to (80, 40)", "(120, 60) to (240, 120)"}))
      << "each side of the notch";
}

}  // namespace
}  // namespace project
