/*
 * Tests the locked areas laid over a world map, from the manager down to the meshes. The manager
 * groups island items by area, covers the content with staggered cells and gives each cell to an
 * area. A renderer draws the active cells, and unlocking an area fades its cells out through an
 * effect mesh. The parts share the cells by reference, so a change of a cell's active flag reaches
 * the drawn mesh. The renderer, effect and geometry cases work without a manager.
 */
#include "project/map/map_grid.h"
#include "project/common.h"
#include "project/map/map_grid_fixture.h"

#include "binding/provider/general/reference.h"
#include "display/ui/ui_update.h"
#include "engine/assets/template.h"
#include "forms/ui_extension/scroll_view_for_free.h"
#include "support/binding/binding_test.h"
#include "support/display/drawing_test.h"
#include "support/display/ui_test.h"
#include "support/engine/temp_content.h"
#include "support/orvanta/deferred_calls.h"
#include "support/orvanta/memory_tasks.h"
#include "support/rules/tables.h"

namespace project {
namespace {

using display::Rgba32;
using testing::ElementsAre;

// Each cell takes four vertices in a row, so quad 1 starts at vertex 4; its first corner stands
// for the whole quad.
Rgba32 ColorOf(const Mesh& mesh, size_t quad) { return mesh.vertices.at(quad * 4).color; }

TEST_F(MapGridTest, TheIslandItemsOutlineTheirAreasAndEachCellGoesToOne) {
  InstallGameContent(
      "table IslandAreaTable\n  10\n  20\ntable IslandTable\n  1  island_area=10\n  2  island_area=20\n"
      "  3  island_area=10\n");
  const Ptr<MapGridManager> manager = AddManager({100, 60});
  // The view is set after the manager's first frame, when it would have begun to listen, so Reload
  // is called by hand. Island 1 stands here twice, and both items end up in the outline of area
  // 10.
  manager->scrollViewBase = AddIslands({{1, {10, 10}}, {2, {90, 50}}, {3, {20, 15}}, {1, {10, 10}}});
  manager->Reload();
  const auto polygons = manager->CalcAreaPolygon();
  ASSERT_THAT(polygons.Keys(), ElementsAre(10, 20));
  // By the items' own places, which the view has framed; each item once, in the view's order.
  const auto at = [&](int32_t index) {
    return manager->scrollViewBase->GetItem(index)->GetTransform()->LocalPosition().XY();
  };
  EXPECT_THAT(polygons.At(10), ElementsAre(at(0), at(2), at(3)));
  EXPECT_THAT(polygons.At(20), ElementsAre(at(1)));
  ASSERT_TRUE(manager->GetMapGrids());
  EXPECT_THAT(manager->GetMapGrids()->Keys(), ElementsAre(10, 20)) << "no cell is left without an area";
  // The effect object is made on the canvas by the first unlock and reused by the next, so the
  // count below stays 1.
  manager->UnlockArea(20);
  EXPECT_TRUE(canvas->Owner()->FindChild("EffectMesh")) << "an area's cells fade out as it unlocks";
  manager->UnlockArea(10);
  EXPECT_EQ(std::ranges::count_if(canvas->Owner()->Children(),
                                  [](const Ptr<SceneObject>& child) { return child->Name() == "EffectMesh"; }),
            1)
      << "one fading mesh serves every unlock";

  manager->scrollViewBase = AddIslands({{4, {10, 10}}});
  EXPECT_THROW(manager->CalcAreaPolygon(), Error) << "an island that the table lacks";

  // A second manager is not the map's: it goes without touching the first. The map's takes its fading mesh along.
  DestroyNow(AddManager({100, 60})->Owner());
  EXPECT_TRUE(Same(MapGridManager::Instance(), manager));
  DestroyNow(manager->Owner());
  engine::StepFrames();
  EXPECT_FALSE(MapGridManager::Instance());
  EXPECT_FALSE(canvas->Owner()->FindChild("EffectMesh"));
}

TEST_F(MapGridTest, IslandItemsThatMoveRebuildTheGridAtTheNextFrame) {
  InstallGameContent("table IslandAreaTable\n  10\ntable IslandTable\n  1  island_area=10\n");
  orvanta::ServeDeferredCalls();
  const Ptr<forms::ScrollViewForFree> view = AddIslands({{1, {10, 10}}});
  // The view is passed in here because the manager subscribes at its first frame, which AddManager
  // steps.
  const Ptr<MapGridManager> manager = AddManager({100, 60}, view);
  engine::StepFrames(2);  // the view's first layout places its items
  int reloads = 0;
  const Subscription heard = manager->GridReloadCompleteEvent.Subscribe([&] { ++reloads; });
  engine::StepFrames(2);
  ASSERT_EQ(reloads, 0) << "items that stay put";
  // Raising the event only schedules a rebuild: the count is still 0 right after it and becomes 1
  // a frame later.
  view->ItemPositionChangedEvent.Raise();
  EXPECT_EQ(reloads, 0);
  engine::StepFrames();
  EXPECT_EQ(reloads, 1);
  ASSERT_TRUE(manager->GetMapGrids());
  EXPECT_THAT(manager->GetMapGrids()->Keys(), ElementsAre(10));
}

TEST_F(MapGridTest, UnlockingAnAreaCentresTheViewOnItWithoutLeavingTheMap) {
  InstallGameContent(
      "table IslandAreaTable\n  10\n  20\n  30\ntable IslandTable\n  1  island_area=10\n  2  island_area=20\n"
      "  3  island_area=30\n");
  // A map of 300 by 200 seen through a view of 100 by 60.
  const Ptr<MapGridManager> manager = AddManager({300, 200});
  manager->scrollViewBase = AddIslands({{1, {10, 10}}, {2, {90, 50}}, {3, {280, 190}}});
  manager->Reload();
  // How far the content is shifted: (-40, -20) brings the map point (90, 50) to (50, 30), the
  // middle of the 100 by 60 view.
  const auto shown = [&] { return manager->scrollViewBase->GetScrollRect()->content->AnchoredPosition(); };
  // Area 30 would want 50 - 280 = -230 and 30 - 190 = -160, but the content goes no further than
  // 100 - 300 = -200 and 60 - 200 = -140. Area 10 would want (40, 20) and is held at 0.
  const struct {
    Tid area;
    Vec2 content;
  } cases[] = {
      {20, {-40, -20}},    // its middle in the middle of the view
      {30, {-200, -140}},  // no further than the map's far corner
      {10, {0, 0}},        // nor before its near one
  };
  for (const auto& each : cases) {
    manager->UnlockArea(each.area);
    EXPECT_EQ(shown(), each.content) << each.area;
  }
}

TEST_F(MapGridTest, ALatticeOfStaggeredCellsCoversTheContent) {
  const Ptr<MapGridManager> manager = AddManager({100, 60});
  int reloads = 0;
  const Subscription heard = manager->GridReloadCompleteEvent.Subscribe([&] { ++reloads; });
  manager->Reload();
  // (100 + 20 - 20) / 10 rows by (60 + 20 - 20) / 10 columns, half of them made.
  ASSERT_EQ(manager->MapGrids().size(), 30u);
  EXPECT_EQ(reloads, 1);
  // Leaving out the odd sums of row and column gives a checkerboard: of 10 by 6 places, 30 hold a
  // cell.
  for (const Ref<MapGrid>& grid : manager->MapGrids()) {
    EXPECT_EQ((grid->rows + grid->columns) % 2, 0);
    EXPECT_TRUE(grid->textureIndex >= 0 && grid->textureIndex < 3) << "the last tile never shows";
  }
  // Without island items every cell is under -1, unlocked, and -1 never unlocks.
  ASSERT_TRUE(manager->GetMapGrids());
  // GetMapGrids holds the cells keyed by area, MapGrids holds them as one flat list.
  EXPECT_THAT(manager->GetMapGrids()->Keys(), ElementsAre(-1));
  EXPECT_TRUE(std::ranges::none_of(manager->MapGrids(), [](const auto& grid) { return grid->active(); }));
  manager->UnlockArea(-1);
  EXPECT_FALSE(canvas->Owner()->FindChild("EffectMesh"));

  const std::vector<int32_t> tiles = [&] {
    std::vector<int32_t> each;
    for (const Ref<MapGrid>& grid : manager->MapGrids()) each.push_back(grid->textureIndex);
    return each;
  }();
  manager->Reload();
  EXPECT_EQ(manager->MapGrids().size(), 30u) << "a rebuild replaces the cells";
  EXPECT_EQ(reloads, 2);
  std::vector<int32_t> again;
  for (const Ref<MapGrid>& grid : manager->MapGrids()) again.push_back(grid->textureIndex);
  EXPECT_NE(again, tiles) << "the seeds go on";
}

TEST_F(MapGridTest, ContentTooSmallForACellMakesNoneAndDrawsNothing) {
  // A content of width 0 has no room for a cell 40 wide. The area map then stays null and the
  // completion event is not raised, so a listener cannot count on one event for each Reload.
  const Ptr<MapGridManager> manager = AddManager({0, 60});
  manager->cellSize = {40, 20};
  int reloads = 0;
  const Subscription heard = manager->GridReloadCompleteEvent.Subscribe([&] { ++reloads; });
  manager->Reload();
  EXPECT_TRUE(manager->MapGrids().empty());
  EXPECT_FALSE(manager->GetMapGrids());
  EXPECT_EQ(reloads, 0);
}

TEST_F(MapGridTest, TheGridMeshDrawsLockedCellsOpaqueAndTheTileTable) {
  const Ptr<RectTransform> rect = display::AddRect(canvas, "Grid");
  const Ptr<MapGridRenderer> renderer = rect->Owner()->AddComponent<MapGridRenderer>();
  renderer->Init(nullptr, Atlas());
  // The arguments are row, column and tile. A new cell is inactive, so only the first one, set
  // active below, is drawn opaque.
  std::vector<Ref<MapGrid>> grids{Make<MapGrid>(0, 0, 1), Make<MapGrid>(2, 0, 3), Make<MapGrid>(1, 1, 7)};
  grids[0]->set_active(true);
  // A cell stands at the offset plus half a step for each row across and each column up. For the
  // second cell that is -5 + 2 * 10 / 2 = 5 across and -5 up; its last corner lies 12 further, at
  // (17, 7).
  renderer->Draw(grids, {10, 10}, {12, 12}, {-5, -5});
  const Mesh& mesh = renderer->GetMesh();
  // Inactive cells keep their quads and merely turn transparent: three cells give 3 * 4 vertices
  // and 3 * 6 indices whatever their state.
  ASSERT_EQ(mesh.vertices.size(), 12u);
  EXPECT_EQ(mesh.indices.size(), 18u);
  EXPECT_EQ(ColorOf(mesh, 0), Rgba32::White());
  EXPECT_EQ(ColorOf(mesh, 1), (Rgba32{0, 0, 0, 0}));
  EXPECT_EQ(mesh.vertices[4].position, (Vec3{5, -5, 0}));
  EXPECT_EQ(mesh.vertices[7].position, (Vec3{17, 7, 0}));
  EXPECT_EQ(mesh.vertices[4].uv, (Vec2{0.5f, 0.5f})) << "tile 3 is the upper right quarter, as tile 1";
  EXPECT_EQ(mesh.vertices[8].uv, (Vec2{0, 0})) << "a tile the table lacks";
  EXPECT_THAT(std::vector<uint32_t>(mesh.indices.begin(), mesh.indices.begin() + 6), ElementsAre(0, 2, 1, 2, 3, 1));

  grids[1]->set_active(true);
  EXPECT_EQ(ColorOf(renderer->GetMesh(), 1), Rgba32::White()) << "a change rebuilds the mesh";

  log.Clear();
  // 16251 cells would take 65004 vertices. The draw is refused as a whole with one logged error,
  // and the mesh keeps the three cells it had.
  renderer->Draw(std::vector<Ref<MapGrid>>(16251, grids[2]), {10, 10}, {12, 12}, {});
  EXPECT_THAT(log.Errors(), ElementsAre("顶点数量过多"));
  log.Clear();
  EXPECT_EQ(renderer->GetMesh().vertices.size(), 12u) << "the cells before stay";
}

TEST_F(MapGridTest, AnUnlockedAreaFadesOutFromTheMiddleAndEmptiesItsSet) {
  const Ptr<RectTransform> rect = display::AddRect(canvas, "Grid");
  const Ptr<MapGridRenderer> renderer = rect->Owner()->AddComponent<MapGridRenderer>();
  renderer->Init(nullptr, Atlas());
  const Ref<MapGridSet> set = Make<MapGridSet>();
  for (int32_t r = 0; r < 20; ++r) {
    for (int32_t c = 0; c < 10; ++c) set->grids.push_back(Make<MapGrid>(r, c, 0));
  }
  // Without this the grid's mesh would be transparent from the start, and the last check would
  // pass with no unlock at all.
  for (const Ref<MapGrid>& grid : set->grids) grid->set_active(true);
  renderer->Draw(set->grids, {10, 10}, {10, 10}, {});
  const Ptr<MapGridEffectRenderer> effect =
      SceneObject::Create("EffectMesh", canvas->Owner())->AddComponent<MapGridEffectRenderer>();
  effect->DoUnlock(set);
  const float now = static_cast<float>(engine::Frame::Time() * 1000);

  // 200 cells: batches of 10 to 29, batch k starting between 100 k and 299 k ms on, nearer the middle first.
  std::vector<std::pair<int, float>> byDistance;
  // With the smallest batch, 10 cells, 200 cells make 20 batches, so each start lies below 299 *
  // 20 = 5980 ms.
  for (const Ref<MapGrid>& grid : set->grids) {
    const float start = *effect->StartTime(grid) - now;
    EXPECT_GE(start, 100);
    EXPECT_LT(start, 299 * 20);
    byDistance.emplace_back(std::abs(grid->rows - 9) + std::abs(grid->columns - 4), start);
  }
  // The distance comes first in each pair and so leads the sort: the front is a nearest cell, the
  // back a farthest one.
  std::ranges::sort(byDistance);
  EXPECT_LT(byDistance.front().second, byDistance.back().second);

  const Mesh& first = effect->GetMesh();
  ASSERT_EQ(first.vertices.size(), 800u);
  EXPECT_EQ(ColorOf(first, 0).a, 255) << "opaque before its start";
  // The effect works on the caller's own set and cells. By the end of the fade the set is empty
  // and the cells are inactive, which is why the grid's mesh no longer shows them.
  ASSERT_TRUE(engine::StepUntil([&] { return !effect->EffectPlaying(); }));
  EXPECT_TRUE(set->grids.empty()) << "the caller's set";
  EXPECT_EQ(ColorOf(renderer->GetMesh(), 0), (Rgba32{0, 0, 0, 0})) << "the cells are unlocked";
}

// The fading cells lie over the map while an area unlocks; a tap there still reaches what is beneath them.
TEST_F(MapGridTest, AnUnlockingAreaLetsPointersThroughToTheMapBeneath) {
  const Ptr<Image> island = display::AddImage(canvas, "Island");
  const Ptr<RectTransform> rect = display::AddRect(canvas, "Grid");
  rect->Owner()->AddComponent<MapGridRenderer>()->Init(nullptr, Atlas());
  const Ref<MapGridSet> set = Make<MapGridSet>();
  set->grids.push_back(Make<MapGrid>(0, 0, 0));
  set->grids.back()->set_active(true);
  rect->Owner()->FindComponent<MapGridRenderer>()->Draw(set->grids, {10, 10}, {10, 10}, {});
  // Checked before the effect is added, so that a failure at the end points to the effect mesh.
  ASSERT_TRUE(display::IsReachable(island)) << "the grid itself lets pointers through";
  const Ptr<MapGridEffectRenderer> effect =
      SceneObject::Create("EffectMesh", canvas->Owner())->AddComponent<MapGridEffectRenderer>();
  effect->DoUnlock(set);
  // The last check means something only while the fade runs, with a cell still lying over the
  // island.
  ASSERT_TRUE(effect->EffectPlaying());
  EXPECT_TRUE(display::IsReachable(island));
}

TEST_F(MapGridTest, AnEffectMeshTakesTheGridsAtlasAtItsFirstFrame) {
  const Ptr<MapGridRenderer> renderer = display::AddRect(canvas, "Grid")->Owner()->AddComponent<MapGridRenderer>();
  renderer->Init(nullptr, Atlas());
  const Ptr<MapGridEffectRenderer> effect =
      SceneObject::Create("EffectMesh", canvas->Owner())->AddComponent<MapGridEffectRenderer>();
  engine::StepFrames();
  ASSERT_NE(renderer->MainTexture(), nullptr);
  EXPECT_EQ(effect->MainTexture(), renderer->MainTexture()) << "before any area unlocks";
}

TEST_F(MapGridTest, AnEffectMeshWithNoAreaToUnlockDrawsNothing) {
  const Ptr<MapGridEffectRenderer> effect =
      SceneObject::Create("EffectMesh", canvas->Owner())->AddComponent<MapGridEffectRenderer>();
  EXPECT_TRUE(effect->GetMesh().vertices.empty());
  effect->DoUnlock(Make<MapGridSet>());
  engine::StepFrames();
  EXPECT_TRUE(effect->GetMesh().vertices.empty());
}

TEST_F(MapGridLocks, AnAreaShowsItsCellsWhileItsUnlockTaskIsNotOver) {
  InstallGameContent(
      "table IslandAreaTable\n  10  unlock_task=5\n  20  unlock_task=6\n  30\n"
      "table IslandTable\n  1  island_area=10\n  2  island_area=20\n  3  island_area=30\n");
  // Task 5 is still open and task 6 is over; area 30 names no task, which counts as unlocked. The
  // tasks are logged in before Reload sets the cells' flags.
  LogIn({orvanta::MakeTask(5), orvanta::MakeTask(6, TaskState::Over)});
  const Ptr<MapGridManager> manager = AddManager({300, 200});
  manager->scrollViewBase = AddIslands({{1, {10, 10}}, {2, {150, 100}}, {3, {280, 190}}});
  manager->Reload();
  ASSERT_TRUE(manager->GetMapGrids());
  const struct {
    Tid area;
    bool locked;
  } cases[] = {{10, true}, {20, false}, {30, false}};
  for (const auto& each : cases) {
    const Ref<MapGridSet>* set = manager->GetMapGrids()->Find(each.area);
    // Asserted first because all_of holds for an empty range, which would let an area without
    // cells pass.
    ASSERT_TRUE(set && !(*set)->grids.empty()) << each.area;
    EXPECT_TRUE(std::ranges::all_of((*set)->grids, [&](const auto& grid) { return grid->active() == each.locked; }))
        << each.area;
  }
}

TEST(MapGridGeometry, LinesMeetTheBorderAndTurnsPickTheWidest) {
  // The arguments are width, height, a point and a direction. A zero direction gives no line,
  // hence no points.
  EXPECT_FALSE(MapGridManager::CalculateIntersectionPoints(10, 5, {5, 2}, {0, 0}));
  const auto across = MapGridManager::CalculateIntersectionPoints(10, 5, {5, 2}, {1, 0});
  ASSERT_TRUE(across);
  EXPECT_EQ(across->first, (Vec2{0, 2}));
  EXPECT_EQ(across->second, (Vec2{10, 2}));
  // The upper point comes first although the direction points up, whereas the line across starts
  // at the left: the pair's order does not tell the direction.
  const auto upright = MapGridManager::CalculateIntersectionPoints(10, 5, {5, 2}, {0, 1});
  ASSERT_TRUE(upright);
  EXPECT_EQ(upright->first, (Vec2{5, 5}));
  EXPECT_EQ(upright->second, (Vec2{5, 0}));

  // Each vertex maps to its neighbours. The triangle (0, 0), (2, 0), (0, 2) has a dead end at (1,
  // 1), which must not get into the face.
  const OrderedMap<Vec2, std::vector<Vec2>> graph{
      {{1, 1}, {{0, 0}}}, {{0, 0}, {{1, 1}, {2, 0}, {0, 2}}}, {{2, 0}, {{0, 0}, {0, 2}}}, {{0, 2}, {{0, 0}, {2, 0}}}};
  // The third argument is the vertex just left. When it is the only neighbour, (0, -1) is returned
  // as the mark for no way on.
  EXPECT_EQ(MapGridManager::FindNextVertex(graph, {1, 1}, {0, 0}), (Vec2{0, -1})) << "only the way back";
  // Coming from (-1, 0) the walk heads right: (2, 0) is straight on, (1, 1) turns by 45 degrees
  // and (0, 2) by 90, so (0, 2) wins.
  EXPECT_EQ(MapGridManager::FindNextVertex(graph, {0, 0}, {-1, 0}), (Vec2{0, 2}));
  const OrderedMap<Vec2, std::vector<Vec2>> ahead{{{0, 0}, {{4, 0}, {2, 0}}}};
  EXPECT_EQ(MapGridManager::FindNextVertex(ahead, {0, 0}, {-1, 0}), (Vec2{2, 0})) << "of two the same way, the nearer";
  std::vector<Vec2> vertices{{2, 0}, {0, 2}};
  const auto faces = MapGridManager::CalculatePolygons(vertices, graph);
  EXPECT_THAT(vertices, ElementsAre(Vec2{2, 0}, Vec2{0, 2}));
  ASSERT_FALSE(faces.empty());
  EXPECT_THAT(faces.front(), testing::UnorderedElementsAre(Vec2{0, 2}, Vec2{0, 0}, Vec2{2, 0})) << "the triangle";

  // A square with a tail: the walk from the tail's end goes round the square back to where the tail joins it, and
  // going on from there would come back to the start with the square's corner in it twice.
  const OrderedMap<Vec2, std::vector<Vec2>> tailed{{{-1, 2}, {{1, 1}}},
                                                   {{1, 1}, {{-1, 2}, {3, 1}, {1, 3}}},
                                                   {{3, 1}, {{1, 1}, {3, 3}}},
                                                   {{3, 3}, {{3, 1}, {1, 3}}},
                                                   {{1, 3}, {{3, 3}, {1, 1}}}};
  // The walk runs (-1, 2), (1, 1), (1, 3), (3, 3), (3, 1) and meets (1, 1) again; at the joint,
  // (1, 3) is a wider turn than (3, 1).
  std::vector<Vec2> tail{{-1, 2}};
  EXPECT_TRUE(MapGridManager::CalculatePolygons(tail, tailed).empty()) << "a walk that meets itself closes no face";
  std::vector<Vec2> stray{{7, 7}};
  EXPECT_THROW(MapGridManager::CalculatePolygons(stray, tailed), Error) << "a vertex that the graph lacks";
}

class MapGridDrawing : public display::DrawingTest {
 protected:
  MapGridDrawing() : DrawingTest(200, 100) {}
};

TEST_F(MapGridDrawing, LockedCellsShowTheirTilesAndUnlockedOnesNothing) {
  const Ptr<display::Canvas> canvas = display::AddCanvas();
  // Added before the grid and so drawn beneath it; 0.4 * 255 = 102 is the blue looked for below.
  display::AddImage(canvas, "Sea", {}, {200, 100})->SetColor(Rgba{0, 0, 0.4f, 1});
  const Ptr<RectTransform> rect = display::AddRect(canvas, "Grid", {}, {200, 100});
  const Ptr<MapGridRenderer> renderer = rect->Owner()->AddComponent<MapGridRenderer>();
  renderer->Init(nullptr, Atlas());
  std::vector<Ref<MapGrid>> grids;
  for (int32_t r = 0; r < 20; ++r) {
    for (int32_t c = 0; c < 10; ++c) {
      if ((r + c) % 2 != 0) continue;
      grids.push_back(Make<MapGrid>(r, c, (r / 2 + c) % 3));
      grids.back()->set_active(r < 10);
    }
  }
  // Row r starts at -110 + 10 * r and is 20 wide, so row 9, the last locked one, ends at 0. That
  // is the middle of the 200 wide canvas, pixel 100, where the checks below change sides.
  renderer->Draw(grids, {20, 20}, {20, 20}, {-110, -60});
  const display::Bitmap frame = DrawFrame();
  SaveScreenshot("map_grid");
  // The locked left half shows its tiles, drawn from the atlas in three kinds; the right half is unlocked and shows
  // the sea.
  const Rgba32 sea{0, 0, 102, 255};
  int tiles = 0;
  std::set<uint32_t> colours;
  for (int x = 0; x < 100; x += 5) {
    const Rgba32 pixel = frame.Pixel(x, 50);
    tiles += pixel != sea;
    colours.insert(uint32_t{pixel.r} << 16 | uint32_t{pixel.g} << 8 | pixel.b);
  }
  EXPECT_EQ(tiles, 20);
  EXPECT_GE(colours.size(), 3u) << "the atlas, not a plain texture";
  for (int x = 100; x < 200; x += 5) EXPECT_THAT(frame.Pixel(x, 50), display::IsAbout(sea, 4)) << x;
}

}  // namespace
}  // namespace project
