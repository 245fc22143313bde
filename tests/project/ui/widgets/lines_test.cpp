/*
 * Compares the meshes of plain, dashed and curved lines after points are added, replaced, locked
 * or restored, and then draws one of each into a picture. The mesh tests call GetMesh right after
 * a change, without a frame between; besides giving the result, the call decides how many points
 * are drawn in one go. The picture test has its own fixture with a camera and canvas.
 */
#include "project/ui/widgets/lines.h"
#include "project/common.h"
#include "support/binding/screen_test.h"
#include "support/display/drawing_test.h"
#include "support/display/ui_test.h"

namespace project {
namespace {

class Lines : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    Show(R"("Grown": {"components": {"Line": {}}}, "Whole": {"components": {"Line": {}}},
      "Dashes": {"components": {"LineForDummy": {}}}, "Curve": {"components": {"LineForBezier": {}}})");
  }
  static std::vector<Vec3> Positions(const Mesh& mesh) {
    std::vector<Vec3> positions;
    for (const auto& vertex : mesh.vertices) positions.push_back(vertex.position);
    return positions;
  }
};

TEST_F(Lines, AGrownLineDrawsAsTheSameLineDrawnAtOnce) {
  auto& grown = Part<Line>("Grown");
  grown.AddPoint({{0, 0}});
  EXPECT_TRUE(grown.GetMesh().IsEmpty()) << "one point draws nothing";
  grown.AddPoint({{100, 0}});
  // Called for its effect: it draws the points so far, so the next ones extend a mesh that exists.
  // Without these calls the grown line would be drawn in one go like the other, and the comparison
  // would prove nothing.
  grown.GetMesh();
  grown.AddPoint({{100, 80}});
  grown.GetMesh();
  grown.AddPoint({{0, 120}, {-50, 40}});

  auto& whole = Part<Line>("Whole");
  const std::vector<Vec2> all{{0, 0}, {100, 0}, {100, 80}, {0, 120}, {-50, 40}};
  whole.ResetLine(&all);
  // The quad that was redrawn, from the second point, starts square: its far end has the new joint.
  auto grownQuads = Positions(grown.GetMesh()), wholeQuads = Positions(whole.GetMesh());
  // Five points make four segments of four vertices each.
  ASSERT_EQ(grownQuads.size(), 16u);
  // Vertices 4 to 7 are the second quad, and 4 and 7 are the two at its start. Copying them from
  // the whole line leaves the other 14 to be compared exactly.
  for (const size_t squareStart : {4, 7}) grownQuads[squareStart] = wholeQuads[squareStart];
  EXPECT_EQ(grownQuads, wholeQuads);
  EXPECT_EQ(grown.GetMesh().indices, whole.GetMesh().indices);

  grown.ClearPoint();
  grown.AddPoint({{0, 0}, {10, 0}});
  const std::vector<Vec2> two{{0, 0}, {10, 0}};
  whole.ResetLine(&two);
  EXPECT_EQ(Positions(grown.GetMesh()), Positions(whole.GetMesh())) << "nothing of the earlier line remains";

  // Null stands for no points and empties the line.
  whole.ResetLine(nullptr);
  EXPECT_TRUE(whole.Points().empty());
  EXPECT_TRUE(whole.GetMesh().IsEmpty());
}

TEST_F(Lines, ALockedDashedLineTakesNoPointsButCanBeReplacedAndRestored) {
  auto& dashes = Part<LineForDummy>("Dashes");
  dashes.AddPoint({{0, 0}, {100, 0}});
  EXPECT_FALSE(dashes.GetMesh().IsEmpty());
  // Saved while the line has its two points; LoadLine brings these back below, after the
  // replacement.
  dashes.SaveLine();
  dashes.SetLocked(true);
  dashes.AddPoint({{100, 100}});
  EXPECT_EQ(dashes.Points().size(), 2u);
  const std::vector<Vec2> other{{0, 0}, {0, 60}, {60, 60}};
  // The lock holds off AddPoint only: replacing the line here and loading it later both work while
  // it is still on.
  dashes.ResetLine(&other);
  EXPECT_EQ(dashes.Points(), other);
  dashes.LoadLine();
  EXPECT_EQ(dashes.Points(), (std::vector<Vec2>{{0, 0}, {100, 0}}));
}

TEST_F(Lines, ACurveFollowsTheListItWasGiven) {
  auto& curve = Part<LineForBezier>("Curve");
  // Shared, because the curve keeps this very list and reads it again when it redraws.
  const auto points = std::make_shared<std::vector<Vec2>>(std::vector<Vec2>{{0, 0}, {50, 40}});
  curve.ResetLine(points, 4, 3);
  const size_t before = curve.GetMesh().vertices.size();
  points->push_back({100, 0});
  // Pushing to the list does not tell the curve, so it has to be marked for redrawing by hand.
  curve.SetMeshDirty();
  EXPECT_GT(curve.GetMesh().vertices.size(), before);
  // The same two points with the same settings must give the first vertex count again, this time
  // without SetMeshDirty.
  curve.ResetLine(std::make_shared<std::vector<Vec2>>(std::vector<Vec2>{{0, 0}, {50, 40}}), 4, 3);
  EXPECT_EQ(curve.GetMesh().vertices.size(), before) << "a new list is drawn at once";
}

class LinePicture : public DrawingTest {
 protected:
  LinePicture() : DrawingTest(200, 100) {}
};

TEST_F(LinePicture, ThreeKindsOfLineAreDrawnInTheirColours) {
  AddPixelCamera();
  const Ptr<Canvas> canvas = AddCanvas();
  const Ptr<Line> solid = AddRect(canvas, "Solid", {}, {200, 100})->Owner()->AddComponent<Line>();
  solid->SetColor(Rgba(1, 0, 0, 1));
  solid->AddPoint({{-90, -40}, {-20, 30}});
  solid->AddPoint({{20, -30}});
  const Ptr<LineForDummy> dashes = AddRect(canvas, "Dashes", {}, {200, 100})->Owner()->AddComponent<LineForDummy>();
  dashes->SetColor(Rgba(0, 1, 0, 1));
  dashes->AddPoint({{-90, 40}, {90, 40}});
  const Ptr<LineForBezier> curve = AddRect(canvas, "Curve", {}, {200, 100})->Owner()->AddComponent<LineForBezier>();
  curve->SetColor(Rgba(0, 0.5f, 1, 1));
  curve->ResetLine(std::make_shared<std::vector<Vec2>>(std::vector<Vec2>{{30, -40}, {60, 10}, {90, -40}}), 8, 4);
  const Bitmap picture = DrawFrame();
  SaveScreenshot("ui_lines");
  // Line points count from the middle of the 200 by 100 picture, so 100 and 50 are added. The
  // first segment runs from (-90, -40) to (-20, 30); its midpoint (-55, -5) is pixel (45, 45).
  EXPECT_THAT(picture.Pixel(100 - 55, 50 - 5), IsAbout({255, 0, 0, 255}, 40)) << "on the first segment";
  EXPECT_THAT(picture.Pixel(100 + 2, 50 + 40), IsAbout({0, 255, 0, 255}, 40)) << "in the first dash";
}

}  // namespace
}  // namespace project
