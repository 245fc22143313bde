/*
 * Draws two overlapping isometric footprints, an overlay on the first of them and one outline
 * segment, then samples single pixels to check which colour ends up where. The edit state is set
 * before the objects are made, and the pixels are read from the second frame drawn.
 */
#include "support/display/drawing_test.h"
#include "display/render/components/line_renderer.h"
#include "engine/scene/transform.h"
#include "project/common.h"
#include "project/isometric/build/build_area.h"
#include "project/isometric/build/footprint_grid.h"
#include "project/isometric/build/outline.h"
#include "project/isometric/display/building_display.h"
#include "project/isometric/display/illegal_area.h"

namespace project {
namespace {

// Bytes, as the bitmap gives them back; components take fractions, so a grid colour of {0, 1, 0,
// 1} is read as kGreen.
constexpr Rgba32 kGreen{0, 255, 0, 255}, kRed{255, 0, 0, 255}, kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255};

/// A screen of 200 by 100, one pixel a world unit; cells 40 wide and 20 high.
class IsometricDrawing : public DrawingTest {
 protected:
  void TearDown() override { BuildDisplayForIsometric::SetEditState(nullptr); }
  static Ptr<BuildMultipleGridForIsometric> Footprint(Vec3 at, Rgba color) {
    const Ptr<SceneObject> object = SceneObject::Create("Footprint");
    object->GetTransform()->SetPosition(at);
    return object->AddComponent<BuildMultipleGridForIsometric>([&](BuildMultipleGridForIsometric& each) {
      // Half the width and height of a cell.
      each.gridSize = {20, 10};
      each.gridColor = color;
      each.size = {2, 2};
    });
  }
};

TEST_F(IsometricDrawing, GridsOverlaysAndTheOutlineShowWhereTheyShould) {
  AddPixelCamera();
  BuildDisplayForIsometric::SetEditState(Boolean::New(true));
  const auto placed = Footprint({60, 10, 0}, {0, 1, 0, 1});
  placed->Owner()->AddComponent<BuildGridIllegalAreaForBuild>(
      [](BuildGridIllegalAreaForBuild& overlay) { overlay.illegalGridColor = {1, 0, 0, 1}; });
  // The first footprint's cells are centred on (60, 20), (40, 30), (80, 30) and (60, 40), this
  // one's on (80, 30), (60, 40), (100, 40) and (80, 50), so (80, 30) and (60, 40) are in both.
  Footprint({80, 20, 0}, {0, 0, 1, 1});  // one vertex up and right: it shares two cells

  const auto area =
      SceneObject::Create("Area")->AddComponent<BuildAreaLineForIsometric>([](BuildAreaLineForIsometric& each) {
        each.cellSize = {20, 10};
        each.lineWidth = 2;
      });
  const Ptr<SceneObject> lines = SceneObject::Create("X");
  area->CreateLine(lines, "0", nullptr)->SetPoints({{150, 10, 0}, {190, 30, 0}});
  // An empty log passes too.
  for (const auto& error : log.Errors()) EXPECT_THAT(error, testing::HasSubstr("建造线条区域信息异常"));
  log.Clear();

  DrawFrame();
  const Bitmap screen = DrawFrame();
  SaveScreenshot("isometric_grids");
  EXPECT_EQ(screen.Pixel(60, 18), kGreen) << "the placed footprint's own bottom cell";
  EXPECT_EQ(screen.Pixel(80, 30), kRed) << "a shared cell, painted over the grid";
  EXPECT_EQ(screen.Pixel(60, 40), kRed) << "the other shared cell";
  // Midpoint of the segment's two ends.
  EXPECT_EQ(screen.Pixel(170, 20), kWhite) << "the outline";
  EXPECT_EQ(screen.Pixel(170, 40), kBlack);
}

}  // namespace
}  // namespace project
