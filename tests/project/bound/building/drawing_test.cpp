/*
 * Draws world renderers into a small headless window and compares single pixels with the expected
 * colours. Objects are placed in pixel coordinates through the pixel camera, so a sample point can
 * be worked out from positions and sizes. One test checks which of two overlapping grids is on
 * top, the other that a tint is still there after its skeleton has been rebuilt.
 */
#include "support/display/drawing_test.h"
#include "project/common.h"

#include "display/skeleton/world_skeleton.h"
#include "engine/scene/transform.h"
#include "project/bound/building/build_grid_renderers.h"
#include "support/binding/binding_test.h"
#include "support/display/sample_skeleton.h"

namespace project {
namespace {

constexpr Rgba32 kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255};

/// A screen of 200 by 100, one pixel a world unit, under the binding layer.
class WorldRendererDrawing : public binding::BindingTest {
 protected:
  Window window{{.width = 200, .height = 100, .headless = true}};
};

TEST_F(WorldRendererDrawing, AStationsRangeLiesUnderItsFootprint) {
  DrawingTest::AddPixelCamera();
  const Ptr<SceneObject> station = SceneObject::Create("Station");
  station->GetTransform()->SetPosition({100, 30, 0});
  station->SetActive(false);  // configured before it wakes, as a scene file is
  const auto footprint =
      station->AddComponent<DRBuildMultipleGridForIsometric>([](DRBuildMultipleGridForIsometric& each) {
        each.gridSize = {10, 5};
        each.gridColor = {0, 1, 0, 1};
        each.size = {2, 2};
      });
  const Ptr<SceneObject> range = SceneObject::Create("Range", station);
  // Created by its registered name and filled through SetField, so its type, and the names and
  // types of its fields, must match what is registered.
  const Ptr<Component> grid =
      range->AddComponent(*TypeRegistry::Find("Project.Tarnwick.DataRenderer.DRBuildWindStationGrid"));
  binding::SetField(*grid, "buildingGrid", Ptr<Component>(footprint));
  binding::SetField(*grid, "radius", int32_t{2});
  binding::SetField(*grid, "gridColor", Rgba{0, 0, 1, 1});
  station->SetActive(true);
  DrawingTest::DrawFrame();
  const Bitmap screen = DrawingTest::DrawFrame();
  DrawingTest::SaveScreenshot("wind_station_range");
  TakeErrors();  // the bare station has no sprite or storage of its own, and says so
  // The range covers this point too, so green here shows that the footprint is drawn over it. The
  // next two points lie outside the footprint but within the range, and x 145 is past the edge at
  // 140.
  EXPECT_THAT(screen.Pixel(100, 40), IsAbout(kGreen)) << "the footprint, (100, 30) to (100, 50)";
  EXPECT_THAT(screen.Pixel(100, 22), IsAbout(kBlue)) << "the range below it";
  EXPECT_THAT(screen.Pixel(132, 40), IsAbout(kBlue)) << "and beside it, to x 140";
  EXPECT_THAT(screen.Pixel(145, 40), IsAbout(kBlack));
}

TEST_F(WorldRendererDrawing, ASkeletonsTintOutlivesANewSkeleton) {
  TempContent content;
  WriteSampleSkeleton(content);
  DrawingTest::AddPixelCamera();
  const Ptr<SceneObject> figure = SceneObject::Create("Figure");
  figure->GetTransform()->SetPosition({100, 30, 0});
  figure->GetTransform()->SetLocalScale({50, 50, 1});  // its body, 0.4 by 0.8, from (90, 30) to (110, 70)
  const Ptr<WorldSkeleton> skeleton = figure->AddComponent<WorldSkeleton>();
  skeleton->SetData(Assets::Require<SkeletonData>("figure"));
  // Uses the renderer the figure already has, if there is one, so that the tint is bound to the
  // one that draws the skeleton.
  const Ptr<SkeletonRenderer> renderer = figure->FindOrAddComponent<SkeletonRenderer>();
  const auto tint = binding::AddBound<DataRenderer>(
      "DRSkeletonRendererColor", {{"dataProvider", binding::Given(Color::New(Rgba{0.5f, 0.5f, 0.5f, 1}))},
                                  {"targetRenderer", Ptr<Component>(renderer)}});
  binding::AddBound<Component>("RTEventListener", {{"dataRenderer", Ptr<Component>(tint)}});
  Settle();  // the tint starts within the main thread's budget, which a busy machine may spend before it
  // Half of 255 is 127.5, so the blue body comes out near 128; the tolerance of 2 takes up
  // rounding.
  const Rgba32 dimBlue{0, 0, 128, 255};
  EXPECT_THAT(DrawingTest::DrawFrame().Pixel(100, 40), IsAbout(dimBlue, 2));
  // If the tint were set only once on the old skeleton, the body would return to full blue, 255,
  // here.
  skeleton->Rebuild();
  Settle();
  const Bitmap screen = DrawingTest::DrawFrame();
  DrawingTest::SaveScreenshot("skeleton_tint");
  EXPECT_THAT(screen.Pixel(100, 40), IsAbout(dimBlue, 2)) << "after the skeleton was made anew";
  EXPECT_THAT(screen.Pixel(150, 40), IsAbout(kBlack));
}

}  // namespace
}  // namespace project
