/*
 * Checks the quads that LineVertexUtility adds to a mesh for solid lines, dashes and curves. A
 * quad is four vertices in a row, so most tests count vertices or read positions straight from the
 * mesh. The last test puts four kinds of line on a canvas and looks at the picture.
 */
#include "project/common.h"
#include "project/utility/line_vertex_utility.h"
#include "support/display/drawing_test.h"
#include "support/display/ui_test.h"

namespace project {
namespace {

using testing::ElementsAre;
using Pen = LineVertexUtility;
using Polyline = std::vector<Vec2>;

constexpr Rgba kInk = Rgba::White();

/// The stretch of x that each quad covers.
std::vector<Vec2> QuadSpans(const Mesh& mesh) {
  std::vector<Vec2> spans;
  // Vertices 0 and 2 of a quad are opposite corners, so on a level line drawn to the right their x
  // values are the quad's start and end.
  for (size_t i = 0; i < mesh.vertices.size(); i += 4)
    spans.push_back({mesh.vertices[i].position.x, mesh.vertices[i + 2].position.x});
  return spans;
}

TEST(LineMeshes, ASolidLineIsMitredAndCanBeExtended) {
  const Polyline points{{0, 0}, {100, 0}, {100, 100}, {200, 100}};
  Mesh mesh;
  Pen::DrawLine(mesh, 0, points, 10, kInk);
  ASSERT_EQ(mesh.vertices.size(), 12u);
  // Three segments give three quads. The line is 10 wide, so at the right-angled corner {100, 0}
  // the two edges meet 5 away in x and in y, at {105, -5} and {95, 5}, and neighbouring quads
  // share those corners.
  const Vec2 secondQuad[] = {{105, -5}, {105, 95}, {95, 105}, {95, 5}};
  for (int i = 0; i < 4; ++i) EXPECT_LT(Distance(mesh.vertices[4 + i].position.XY(), secondQuad[i]), 1e-3) << i;

  Pen::DrawLine(mesh, 3, points, 10, kInk);
  Pen::DrawLine(mesh, 2, points, 10, kInk);
  EXPECT_EQ(mesh.vertices.size(), 20u);
}

// Dashes of 10 and gaps of 5 repeat every 15, at 0 to 10 and 15 to 25, without starting afresh at
// the points between. DrawDummyLine2 drops the second dash on a line of 29, though it would end at
// 25; DrawDummyLine cuts it short at the line's end, 15 to 20.
TEST(LineMeshes, DashesKeepTheirRhythm) {
  const auto dashes = [](auto draw, const Polyline& points) {
    Mesh mesh;
    draw(mesh, points, 2, 10, 5, kInk);
    return QuadSpans(mesh);
  };
  EXPECT_THAT(dashes(Pen::DrawDummyLine2, {{0, 0}, {7, 0}, {18, 0}, {30, 0}}), ElementsAre(Vec2{0, 10}, Vec2{15, 25}));
  EXPECT_THAT(dashes(Pen::DrawDummyLine2, {{0, 0}, {29, 0}}), ElementsAre(Vec2{0, 10}));
  EXPECT_THAT(dashes(Pen::DrawDummyLine, {{0, 0}, {16, 0.5f}, {20, 0}}), ElementsAre(Vec2{0, 10}, Vec2{15, 20}));
  EXPECT_THAT(dashes(Pen::DrawDummyLine, {{0, 0}, {3, 0}}), ElementsAre());

  Mesh wide;
  Pen::DrawDummyLine(wide, Polyline{{0, 0}, {25, 0}}, 30, 10, 5, kInk);
  EXPECT_THAT(QuadSpans(wide), ElementsAre(Vec2{0, 10}, Vec2{15, 25}))
      << "a last dash that just fits is drawn, though shorter than half the width";
}

// With dash and gap both 0 the drawing never gets further along the line, so the vertex limit
// alone ends the loop, here after 64996 / 4 = 16249 quads.
TEST(LineMeshes, DashesOfNoLengthEndAtTheVertexLimit) {
  for (auto draw : {Pen::DrawDummyLine, Pen::DrawDummyLine2}) {
    Mesh mesh;
    draw(mesh, Polyline{{0, 0}, {30, 0}}, 2, 0, 0, kInk);
    EXPECT_EQ(mesh.vertices.size(), 64996u);
  }
}

TEST(LineMeshes, CurvesJoinSmoothly) {
  const auto curves = Pen::CreateBeziers(Polyline{{0, 0}, {10, 20}, {20, 0}, {30, 30}});
  ASSERT_EQ(curves.size(), 3u);
  EXPECT_EQ(curves[0].p2, (Vec2{6, 22}));
  // A curve must begin where the one before ends, and in nearly the same direction, or the line
  // would show a kink.
  for (int i : {1, 2}) {
    EXPECT_EQ(curves[i].Bezier(0), curves[i - 1].Bezier(1));
    EXPECT_LT(Angle(curves[i].BezierDerivative(0), curves[i - 1].BezierDerivative(1)), 0.1);
  }
  EXPECT_EQ(Pen::CreateBeziers(Polyline{{0, 0}, {0, 10}, {10, 10}})[1].p1, (Vec2{0, 22}));
}

// Each segment is one quad, and the last ends on the curve's end rather than past it.
TEST(LineMeshes, ACurveOfNSegmentsIsNQuadsFromEndToEnd) {
  const auto curve = Pen::CreateBeziers(Polyline{{0, 0}, {0, 10}, {10, 10}})[0];
  Mesh mesh;
  Pen::DrawBezier(mesh, curve, 4, 2, kInk);
  ASSERT_EQ(mesh.vertices.size(), 16u);
  // Vertices 12 to 15 are the last quad, and 13 and 14 its two far corners; halfway between them
  // is the middle of the line's end.
  const Vec2 end = (mesh.vertices[14].position.XY() + mesh.vertices[13].position.XY()) / 2;
  EXPECT_LT(Distance(end, curve.Bezier(1)), 1e-3);
}

// Draws one zigzag four times at different heights, once with each method, so that a single
// picture shows them all.
class LineSampler : public Graphic {
  REFLECTED(LineSampler);

  void BuildMesh(Mesh& mesh) override {
    const auto at = [](float y) {
      return Polyline{{-350, y}, {-250, y + 80}, {-200, y}, {-50, y}, {0, y + 80}, {30, y}, {200, y + 50}, {350, y}};
    };
    Pen::DrawLine(mesh, 0, at(170), 10, {1, 0, 0, 1});
    Pen::DrawDummyLine2(mesh, at(30), 10, 20, 10, {0, 1, 0, 1});
    Pen::DrawDummyLine(mesh, at(-110), 10, 20, 10, {1, 1, 0, 1});
    Pen::DrawBeziers(mesh, at(-250), 20, 10, {0, 1, 1, 1});
  }
};

class DrawnLines : public DrawingTest {
 protected:
  DrawnLines() : DrawingTest(800, 600) {}
};

TEST_F(DrawnLines, ShowOnACanvas) {
  AddRect(AddCanvas(), "Lines", {}, {800, 600})->Owner()->AddComponent<LineSampler>();
  const Bitmap picture = DrawFrame();
  // The canvas has its origin in the middle, so pixel {275, 470} is {-125, 170}, on the level
  // stretch of the red line. The next pixel is {-50, -250}, a point that the curve has to pass
  // through.
  EXPECT_THAT(picture.Pixel(275, 470), IsAbout({255, 0, 0, 255}));
  EXPECT_THAT(picture.Pixel(350, 50), IsAbout({0, 255, 255, 255}));
  SaveScreenshot("line_meshes");
}

}  // namespace
}  // namespace project
