/*
 * Tests how a building area is worked out from polygons: a configuration turns its collider's
 * region into line segments and cells, and an area gathers the configurations of its tag and scene
 * into a cell map and outline objects. Some tests call CalcBuildLine or CollectXLine directly and
 * compare the arrays; others add a scene manager and an area and then settle, because an area
 * builds over several frames with a job on the worker. Lattice coordinates count half-diagonals of
 * a cell, so with a cell size of 1 by 0.5 the lattice point (-2, 2) stands at (-2, 1).
 */
#include "project/isometric/build/build_area.h"
#include "display/physics/colliders.h"
#include "display/render/components/camera.h"
#include "display/render/components/line_renderer.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "project/common.h"
#include "project/fight/sprite/interaction_tag.h"
#include "project/isometric/build/build_area_config.h"
#include "project/isometric/build/footprint_grid.h"
#include "project/scene/scene_manager.h"
#include "project/tilemap/tilemap_collider_combine.h"
#include "support/orvanta/runtime_fixture.h"

namespace project {
namespace {

using Config = BuildAreaLineConfigForIsometric;
using Area = BuildAreaLineForIsometric;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

constexpr int64_t kGround = 7;
// Half the width and half the height of a cell's diamond: the cell with its bottom vertex at (0,
// 0) has its top at (0, 1) and its sides at (-1, 0.5) and (1, 0.5). A cell is named by its middle,
// so this one is (0, 1) in lattice steps. The coordinates of a cell add up to an odd number, those
// of a vertex to an even one.
constexpr Vec2 kAreaCell{1, 0.5f};

/// Bottom vertex (0, 0), two cells along each diagonal.
const std::vector<Vec2> kAreaDiamond{{0, 0}, {2, 1}, {0, 2}, {-2, 1}};

// The helpers give configurations, barriers and areas the same tag and cell size, so they match
// without further setup, and a test that needs a mismatch changes one of them.
class BuildArea : public RuntimeTest {
 protected:
  void SetUp() override { Start(); }

  // The collider and the tag go on the object before the configuration does, and its fields are
  // set in the callback, so it is complete once AddComponent returns. A parent is passed only
  // where the configuration has to lie under a tilemap layer.
  static Ptr<Config> AddConfig(const std::vector<Vec2>& region, bool isStatic = false, Ptr<SceneObject> parent = {}) {
    const Ptr<SceneObject> object = SceneObject::Create("Config", parent);
    object->AddComponent<PolygonCollider>()->SetPaths({region});
    object->AddComponent<InteractionTag>()->SetTag(kGround);
    return object->AddComponent<Config>([&](Config& config) {
      config.cellSize = kAreaCell;
      config.isStatic = isStatic;
    });
  }
  // A barrier is a child of the configuration's object with a polygon and a tag of its own. It has
  // to be added before the CalcBuildLine call that is meant to see it.
  static void AddBarrier(Ptr<Config> config, const std::vector<Vec2>& hole, int64_t tag = kGround) {
    const Ptr<SceneObject> object = SceneObject::Create("Barrier", config->Owner());
    object->AddComponent<PolygonCollider>()->SetPaths({hole});
    object->AddComponent<InteractionTag>()->SetTag(tag);
  }
  // The tag is set in the callback because an area registers under it while it is being added: a
  // second area of one tag is refused before a frame has run.
  static Ptr<Area> AddArea(const std::string& name = "Area") {
    return SceneObject::Create(name)->AddComponent<Area>([](Area& area) {
      area.cellSize = kAreaCell;
      area.interactionTagId = kGround;
    });
  }
  // An area starts no build until a scene manager exists; one that is switched off is enough for
  // that.
  static void AddSceneManager() {
    SceneObject::Create("SceneManager")->AddComponent<SceneManager>([](SceneManager& manager) {
      manager.SetEnabled(false);
    });
  }
  static std::vector<Vec2i> Cells(const Area& area) {
    const OrderedSet<Vec2i> cells = area.CellMap().Cells();
    return {cells.begin(), cells.end()};
  }
  // A line object that is absent and one that is hidden both give an empty list, so a caller
  // cannot tell them apart. The line root and the direction's object must exist already, which
  // they do after a build.
  static std::vector<Vec3> LinePoints(const Area& area, const char* direction, const char* name) {
    const Ptr<SceneObject> line = area.LineRoot()->FindChild(direction)->FindChild(name);
    if (!line || !line->ActiveSelf()) return {};
    return line->FindComponent<LineRenderer>()->Points();
  }
  /// Every line applied without a tilemap layer above the area says so once.
  void TakeMissingLayerErrors() {
    // Taking the errors also empties the list, so a later check sees only what was logged after
    // it. The loop passes when there are none, and an error of another kind fails it.
    for (const std::string& error : TakeErrors()) EXPECT_THAT(error, testing::HasSubstr("建造线条区域信息异常"));
  }
};

TEST_F(BuildArea, ATwoByTwoDiamondHasThreeSegmentsEachWayAndFourCells) {
  const Ptr<Config> config = AddConfig(kAreaDiamond);
  // The argument asks for the polygons to be collected anew, and the result tells whether the
  // lines changed. The calls further down rely on this one having used up the polygons and stored
  // the lines.
  EXPECT_TRUE(config->CalcBuildLine(true));
  const auto lines = config->GetLines();
  // Starts and ends pair up by index. An X segment keeps x - y, here -4, -2 and 0 in turn, and a Y
  // segment keeps x + y, here 0, 2 and 4; both kinds run upwards.
  EXPECT_THAT(lines->xStartPositions, ElementsAre(Vec2i{-2, 2}, Vec2i{-1, 1}, Vec2i{0, 0}));
  EXPECT_THAT(lines->xEndPositions, ElementsAre(Vec2i{0, 4}, Vec2i{1, 3}, Vec2i{2, 2}));
  EXPECT_THAT(lines->yStartPositions, ElementsAre(Vec2i{0, 0}, Vec2i{1, 1}, Vec2i{2, 2}));
  EXPECT_THAT(lines->yEndPositions, ElementsAre(Vec2i{-2, 2}, Vec2i{-1, 3}, Vec2i{0, 4}));
  EXPECT_THAT(lines->cells, UnorderedElementsAre(Vec2i{0, 1}, Vec2i{1, 2}, Vec2i{-1, 2}, Vec2i{0, 3}));

  EXPECT_FALSE(config->CalcBuildLine(false)) << "the polygons were used up";
  EXPECT_FALSE(config->CalcBuildLine(true)) << "unchanged polygons change nothing";
  EXPECT_EQ(config->GetLines()->cells.size(), 4u);

  // Divided by the cell size of 1 by 0.5, the offset (2, 1) is (2, 2) lattice steps, so the start
  // (-2, 2) becomes (0, 4). The arrays in `lines` were taken before the shift and must still hold
  // the old positions.
  config->SetOffset({2, 1, 0});
  EXPECT_EQ(config->GetLines()->xStartPositions.front(), (Vec2i{0, 4})) << "whole lattice steps";
  EXPECT_EQ(lines->xStartPositions.front(), (Vec2i{-2, 2})) << "a reader's arrays never change";
  EXPECT_TRUE(config->CalcBuildLine(true)) << "a shifted array never compares equal";
  EXPECT_EQ(config->GetLines()->xStartPositions.front(), (Vec2i{0, 4})) << "the offset applies to new lines";
}

TEST_F(BuildArea, BarriersCutLinesAndCellsWhileNestedOrEdgeOnlyPolygonsDoNothing) {
  const Ptr<Config> plain = AddConfig(kAreaDiamond);
  AddBarrier(plain, {{0, 0}, {1, 0.5f}, {0, 1}, {-1, 0.5f}});  // runs along the lattice's edges only
  AddBarrier(plain, {{0, 0.2f}, {0.5f, 0.5f}, {0, 0.8f}, {-0.5f, 0.5f}}, kGround + 1);  // another tag
  ASSERT_TRUE(plain->CalcBuildLine(true));
  EXPECT_EQ(plain->GetLines()->cells.size(), 4u);

  const Ptr<Config> cut = AddConfig(kAreaDiamond);
  // Slightly larger than the cell (0, 1), so its edges cross the lattice lines instead of lying on
  // them. The X line through (0, 0) meets the upper right edge at x = 1.1, and the stretch that is
  // left of it begins at column 1.
  AddBarrier(cut, {{0, -0.1f}, {1.2f, 0.5f}, {0, 1.1f}, {-1.2f, 0.5f}});
  ASSERT_TRUE(cut->CalcBuildLine(true));
  const auto lines = cut->GetLines();
  EXPECT_THAT(lines->cells, testing::Not(testing::Contains(Vec2i{0, 1}))) << "the cells around the hole are lost";
  EXPECT_THAT(lines->cells, testing::Contains(Vec2i{0, 3}));
  EXPECT_EQ(lines->xStartPositions.back(), (Vec2i{1, 1})) << "the lowest X line starts past the hole";

  const Ptr<Config> nested = AddConfig(kAreaDiamond);
  // Both paths belong to one collider, so the inner one is a second region and not a barrier: it
  // neither cuts a hole nor adds cells.
  nested->Owner()->FindComponent<PolygonCollider>()->SetPaths(
      {kAreaDiamond, {{0, 0.5f}, {0.5f, 0.75f}, {0, 1}, {-0.5f, 0.75f}}});
  ASSERT_TRUE(nested->CalcBuildLine(true));
  EXPECT_EQ(nested->GetLines()->cells.size(), 4u) << "a region inside another is ignored";
}

// The stretches of one line either side of a hole come in order along it, as the outline draws them.
TEST_F(BuildArea, TheStretchesOfALineCutByAHoleComeInOrderAlongIt) {
  const Ptr<Config> cut = AddConfig({{0, 0}, {4, 2}, {0, 4}, {-4, 2}});
  AddBarrier(cut, {{0, 1.4f}, {1.2f, 2}, {0, 2.6f}, {-1.2f, 2}});
  ASSERT_TRUE(cut->CalcBuildLine(true));
  const auto lines = cut->GetLines();
  int split = 0;
  // Compares neighbours only, so the stretches of one line must follow each other in the arrays.
  // Points of one X line share x - y and those of one Y line share x + y: (-2, 2) and (0, 4) both
  // give -4. Lattice y grows along both kinds, so it serves as the position on either, and two
  // stretches may meet in a point.
  const auto inOrder = [&](const std::vector<Vec2i>& starts, const std::vector<Vec2i>& ends, bool x) {
    const auto line = [x](Vec2i p) { return x ? p.x - p.y : p.x + p.y; };
    for (size_t k = 0; k + 1 < starts.size(); ++k) {
      if (line(starts[k]) != line(starts[k + 1])) continue;
      ++split;
      EXPECT_LE(ends[k].y, starts[k + 1].y) << (x ? "X " : "Y ") << k;
    }
  };
  inOrder(lines->xStartPositions, lines->xEndPositions, true);
  inOrder(lines->yStartPositions, lines->yEndPositions, false);
  EXPECT_GE(split, 2) << "lines either way are split";
}

// A barrier's crossing counts only inside its edge's box narrowed by the tolerance, which an upright or level edge
// does not have: a hole bounded by such edges alone cuts nothing, and one on the lattice's slants cuts the cells it
// touches. The deck's planks and the foot of its mast, in the deck's cells.
TEST_F(BuildArea, OnlyABarriersSlantedEdgesBoundItsHole) {
  const std::vector<Vec2> planks{{-3, -1.5f}, {3.25f, -1.5f}, {3.25f, 1.25f}, {-3, 1.25f}};
  // Makes a new configuration for each hole, so the counts differ by that hole alone. An empty
  // hole gives the count to compare with.
  const auto cells = [&](std::vector<Vec2> hole) {
    const Ptr<Config> config = AddConfig(planks);
    config->cellSize = {0.5f, 0.25f};
    if (!hole.empty()) AddBarrier(config, hole);
    EXPECT_TRUE(config->CalcBuildLine(true));
    return config->GetLines()->cells.size();
  };
  const size_t whole = cells({});
  EXPECT_EQ(cells({{-0.25f, -0.25f}, {0.5f, -0.25f}, {0.5f, 0.25f}, {-0.25f, 0.25f}}), whole) << "upright and level";
  // The cells are half as large here, so the four that meet in (0, 0) have their middles at (0,
  // 0.25), (0, -0.25), (0.5, 0) and (-0.5, 0). The hole reaches 0.6 to the sides and 0.3 up and
  // down, past the middles of all four.
  EXPECT_EQ(cells({{-0.6f, 0}, {0, -0.3f}, {0.6f, 0}, {0, 0.3f}}), whole - 4) << "the four cells about (0, 0)";
}

TEST_F(BuildArea, CrossingsSnapToColumnsWithinTheirTolerance) {
  // One X scan line through (0, 0): a region whose ends lie near columns 0 and 1.
  const auto stretch = [](float near, float far) {
    // The two ends are upright edges, so the line y = 0.5x crosses them at exactly `near` and
    // `far`, and one unit of room above and below keeps the other two edges off it.
    const std::vector<Vec2> region{
        {near, 0.5f * near - 1}, {far, 0.5f * far - 1}, {far, 0.5f * far + 1}, {near, 0.5f * near + 1}};
    Config::SegmentMap result;
    Config::CollectXLine(kAreaCell, 0, 0, {region}, {}, result);
    return std::vector<std::pair<Vec2i, Vec2i>>(result.begin(), result.end());
  };
  using Segments = std::vector<std::pair<Vec2i, Vec2i>>;
  // A stretch begins at the first column not before its near end and stops at the last one not
  // past its far end: -0.5 gives column 0 and 2.5 gives column 2. The tolerance lies between 0.002
  // and 0.003, and a stretch that begins and ends at one column is dropped.
  EXPECT_EQ(stretch(-0.5f, 0.998f), (Segments{{{0, 0}, {1, 1}}})) << "0.002 short still reaches column 1";
  EXPECT_EQ(stretch(-0.5f, 0.997f), Segments{}) << "0.003 short ends at column 0: no length";
  EXPECT_EQ(stretch(1.002f, 2.5f), (Segments{{{1, 1}, {2, 2}}})) << "0.002 past still begins at column 1";
  EXPECT_EQ(stretch(1.003f, 2.5f), Segments{}) << "0.003 past begins at column 2";
}

TEST_F(BuildArea, BuildsTheCellMapAndOutlineOnTheWorker) {
  AddSceneManager();
  // Drops what the setup has logged, because TakeMissingLayerErrors fails on an error of another
  // kind.
  TakeErrors();
  const Ptr<Config> config = AddConfig(kAreaDiamond);
  const Ptr<Area> area = AddArea();
  EXPECT_TRUE(area->IsLoading()) << "waiting a frame for the configuration's polygons";
  EXPECT_THAT(area->GetIllegalCell({0, 1}, {1, 1}), IsEmpty()) << "nothing is illegal before the first build";
  Settle();
  TakeMissingLayerErrors();
  EXPECT_FALSE(area->IsLoading());
  EXPECT_THAT(Cells(*area), UnorderedElementsAre(Vec2i{0, 1}, Vec2i{1, 2}, Vec2i{-1, 2}, Vec2i{0, 3}));
  // The segments are joined into one line by drawing every second one backwards: the second runs
  // from (-1, 1) to (1, 3) in the lattice, but appears here as (1, 1.5) and then (-1, 0.5). Three
  // segments make six points.
  EXPECT_THAT(LinePoints(*area, "X", "0"), ElementsAre(Vec3{-2, 1, 0}, Vec3{0, 2, 0}, Vec3{1, 1.5f, 0},
                                                       Vec3{-1, 0.5f, 0}, Vec3{0, 0, 0}, Vec3{2, 1, 0}));
  EXPECT_THAT(LinePoints(*area, "Y", "0"), IsEmpty()) << "the first Y segment cannot chain from (0, 0)";
  EXPECT_EQ(LinePoints(*area, "Y", "1").size(), 6u);
  EXPECT_EQ(area->LineRoot()->Child(0)->Name(), "X") << "X first, then Y";

  EXPECT_THAT(area->GetIllegalCell({0, 1}, {2, 2}), IsEmpty());
  // The size counts cells along the two diagonals from the given cell, x towards the upper right
  // and y towards the upper left. From (0, 3) a size of (2, 1) covers (0, 3) and (1, 4), and only
  // the latter is outside. A size of 0 either way covers nothing, so nothing is illegal.
  EXPECT_THAT(area->GetIllegalCell({0, 3}, {2, 1}), ElementsAre(Vec2i{1, 4}));
  EXPECT_THAT(area->GetIllegalCell({0, 1}, {0, 3}), IsEmpty());
  // Lattice points are asked for here, not cells: (2, 2) is the right corner of the diamond.
  EXPECT_TRUE(area->PointIsValid({2, 2}));
  EXPECT_FALSE(area->PointIsValid({4, 2}));

  EXPECT_TRUE(Same(Area::GetBuildAreaLine(kGround, true), area));
  EXPECT_TRUE(Same(Area::GetBuildAreaLine(kGround, area->GetScene()->Handle()), area));
  EXPECT_FALSE(Area::GetBuildAreaLine(kGround + 1));

  // A smaller region: the line objects of the larger one stay, hidden.
  config->Owner()->FindComponent<PolygonCollider>()->SetPaths({{{0, 0}, {1, 0.5f}, {0, 1}, {-1, 0.5f}}});
  config->GetTransform()->SetPosition({0, 0, 0});
  // The area is told to build again because a collider's new paths alone are not relied on to
  // start it.
  area->ReBuildLine();
  Settle();
  TakeMissingLayerErrors();
  EXPECT_THAT(Cells(*area), ElementsAre(Vec2i{0, 1}));
  EXPECT_THAT(area->GetIllegalCell({0, 1}, {1, 2}), ElementsAre(Vec2i{-1, 2}));
}

TEST_F(BuildArea, WaitsForTheSceneManagerAndForTheJobInFlight) {
  AddConfig(kAreaDiamond);
  const Ptr<Area> area = AddArea();
  // The area has to keep waiting over several frames instead of giving up or building without a
  // scene manager.
  Step(3);
  EXPECT_TRUE(area->IsLoading()) << "no scene manager yet";
  EXPECT_FALSE(area->LineRoot());
  AddSceneManager();
  Step(1);  // the polygons
  Step(1);  // the job is posted at the end of this frame
  // Asks for another build while the first job is still out. The two single steps above are needed
  // to reach that moment: one fewer and there is no job yet.
  area->ReBuildLine();
  Settle();
  TakeMissingLayerErrors();
  EXPECT_EQ(area->CellMap().Size(), 4u) << "the second build waited for the first one's completion";
}

TEST_F(BuildArea, ASecondAreaOfATagInOneSceneIsRefusedAndNeverBuilds) {
  AddSceneManager();
  TakeErrors();
  const Ptr<Area> first = AddArea("First");
  const Ptr<Area> second = AddArea("Second");
  // The error names the area that holds the tag already, and it is there before a frame has run.
  EXPECT_THAT(TakeErrors(), ElementsAre(testing::HasSubstr("每种交互标签只能存在一个！[Persistent/First")));
  EXPECT_TRUE(first->IsRegistered());
  EXPECT_FALSE(second->IsRegistered());
  AddConfig(kAreaDiamond);
  // Both areas are asked to build, the refused one first, so its empty map comes from the refusal
  // and not from a missing call.
  second->BuildLine();
  first->BuildLine();
  Settle();
  TakeMissingLayerErrors();
  EXPECT_EQ(first->CellMap().Size(), 4u);
  EXPECT_EQ(second->CellMap().Size(), 0u);
}

TEST_F(BuildArea, AStaticConfigurationEntersOnceAndLaterBuildsKeepItsCellsAndLines) {
  AddSceneManager();
  TakeErrors();
  // The region is empty and the lines are set by hand, so the four cells can come only from the
  // stored lines.
  const Ptr<Config> fixed = AddConfig({}, true);
  fixed->SetLines({.xStartPositions = {{-2, 2}, {-1, 1}, {0, 0}},
                   .xEndPositions = {{0, 4}, {1, 3}, {2, 2}},
                   .yStartPositions = {{0, 0}, {1, 1}, {2, 2}},
                   .yEndPositions = {{-2, 2}, {-1, 3}, {0, 4}},
                   .cells = {{0, 1}, {1, 2}, {-1, 2}, {0, 3}}});
  const Ptr<Area> area = AddArea();
  Settle();
  TakeMissingLayerErrors();
  ASSERT_EQ(area->CellMap().Size(), 4u);

  // One cell, with its bottom vertex at (4, 0) and its middle at the lattice point (4, 1), clear
  // of the static diamond.
  const Ptr<Config> moving = AddConfig({{4, 0}, {5, 0.5f}, {4, 1}, {3, 0.5f}});
  area->ReBuildLine();
  Settle();
  TakeMissingLayerErrors();
  EXPECT_THAT(Cells(*area), UnorderedElementsAre(Vec2i{0, 1}, Vec2i{1, 2}, Vec2i{-1, 2}, Vec2i{0, 3}, Vec2i{4, 1}));
  EXPECT_EQ(LinePoints(*area, "X", "1").size(), 4u) << "the new cell's two X edges, after an empty first line";
  EXPECT_EQ(LinePoints(*area, "X", "2").size(), 6u) << "the static outline is drawn again after the new one";
  EXPECT_EQ(LinePoints(*area, "Y", "2").size(), 6u) << "both ways";

  // Taking the configuration out is enough to start a new build: nothing calls ReBuildLine here.
  // It is taken out before its object is destroyed.
  Config::UnRegister(moving);
  DestroyNow(moving->Owner());
  Settle();
  TakeMissingLayerErrors();
  EXPECT_EQ(area->CellMap().Size(), 4u);
  EXPECT_EQ(LinePoints(*area, "X", "0").size(), 6u);
  EXPECT_THAT(LinePoints(*area, "X", "2"), IsEmpty()) << "left over from the larger build, hidden";
}

TEST_F(BuildArea, IgnoringInactiveConfigurationsLeavesTheirCellsOut) {
  AddSceneManager();
  TakeErrors();
  AddConfig(kAreaDiamond);
  const Ptr<Config> hidden = AddConfig({{4, 0}, {5, 0.5f}, {4, 1}, {3, 0.5f}});
  const Ptr<Area> area = AddArea();
  Settle();
  TakeMissingLayerErrors();
  ASSERT_EQ(area->CellMap().Size(), 5u);
  // Switching the component off changes the result only together with SetIgnoreUnActive, and the
  // new build is asked for after both are set.
  hidden->SetEnabled(false);
  area->SetIgnoreUnActive(true);
  area->ReBuildLine();
  Settle();
  TakeMissingLayerErrors();
  EXPECT_EQ(area->CellMap().Size(), 4u);
  EXPECT_FALSE(area->CellMap().Contains({4, 1}));
}

TEST_F(BuildArea, AConfigurationInAnotherSceneIsLeftOut) {
  AddSceneManager();
  TakeErrors();
  AddConfig(kAreaDiamond);
  const Ptr<Area> area = AddArea();
  // The move comes before the first step, so the area never builds with this configuration in its
  // own scene.
  AddConfig({{4, 0}, {5, 0.5f}, {4, 1}, {3, 0.5f}})->Owner()->MoveToScene(Scene::Create("elsewhere.scene"));
  Settle();
  TakeMissingLayerErrors();
  EXPECT_EQ(area->CellMap().Size(), 4u);
  EXPECT_FALSE(area->CellMap().Contains({4, 1}));
}

// As a building's grid does, while its configuration is out of play and when it comes back.
TEST_F(BuildArea, AConfigurationTakenOutAndRegisteredAgainCountsOnce) {
  AddSceneManager();
  TakeErrors();
  AddConfig(kAreaDiamond);
  const Ptr<Config> other = AddConfig({{4, 0}, {5, 0.5f}, {4, 1}, {3, 0.5f}});
  const Ptr<Area> area = AddArea();
  // Counts entries instead of asking whether there is one, because a double registration would
  // leave the cell map as it is.
  const auto listed = [&] {
    return std::ranges::count_if(Config::Instances(), [&](const auto& each) { return Same(each, other); });
  };
  Settle();
  TakeMissingLayerErrors();
  ASSERT_EQ(area->CellMap().Size(), 5u);
  Config::UnRegister(other);
  Settle();
  TakeMissingLayerErrors();
  EXPECT_EQ(area->CellMap().Size(), 4u);
  EXPECT_EQ(listed(), 0);
  // The second call has to change nothing.
  Config::Register(other);
  Config::Register(other);
  Settle();
  TakeMissingLayerErrors();
  EXPECT_EQ(area->CellMap().Size(), 5u);
  EXPECT_EQ(listed(), 1);
}

TEST_F(BuildArea, ANewObjectGoesToTheFreeCellNearestTheScreenCentreWhereCarpetsTakeNone) {
  AddSceneManager();
  TakeErrors();
  AddConfig(kAreaDiamond);
  const Ptr<Area> area = AddArea();
  Settle();
  TakeMissingLayerErrors();
  EXPECT_EQ(area->GetCenterCell({1, 1}), (Vec3{0, 0, 0})) << "without a camera, every cell is on the screen";
  const Ptr<SceneObject> view = SceneObject::Create("Camera");
  view->SetTag(std::string(Camera::kMainTag));
  view->GetTransform()->SetPosition({0, 1, 0});
  view->AddComponent<Camera>();
  EXPECT_EQ(area->GetCenterCell({1, 1}), (Vec3{0, 0, 0})) << "the cell under the centre, (0, 1)";

  // The pointer argument only carries the footprint's type into the lambda; it is null and is not
  // read.
  const auto footprint = [](Ptr<SceneObject> object, auto* type) {
    using Footprint = std::remove_pointer_t<decltype(type)>;
    object->AddComponent<Footprint>([](Footprint& each) {
      each.gridSize = kAreaCell;
      each.size = {1, 1};
    });
  };
  footprint(SceneObject::Create("Rug"), static_cast<DecorationCarpetMultipleGridForIsometric*>(nullptr));
  EXPECT_EQ(area->GetCenterCell({1, 1}), (Vec3{0, 0, 0})) << "a carpet leaves the cell free";
  // A footprint of one cell at the origin takes the cell (0, 1), so the next nearest has to be
  // found.
  footprint(SceneObject::Create("House"), static_cast<BuildMultipleGridForIsometric*>(nullptr));
  // (1, 2) and (-1, 2) are as near: the first in the area's order wins.
  Vec2i first{};
  for (const Vec2i cell : area->CellMap().Cells()) {
    if (cell == Vec2i{1, 2} || cell == Vec2i{-1, 2}) {
      first = cell;
      break;
    }
  }
  // The answer is the position of the cell's bottom vertex: for (1, 2) that is the lattice point
  // (1, 1), which stands at (1, 0.5).
  EXPECT_EQ(area->GetCenterCell({1, 1}), (Vec3{static_cast<float>(first.x), 0.5f, 0}));
}

TEST_F(BuildArea, TheOutlineSortsAboveTheLayerThatItsFirstConfigurationNames) {
  AddSceneManager();
  TakeErrors();
  const Ptr<SceneObject> layer = SceneObject::Create("Layer");
  const auto combine =
      layer->AddComponent<TilemapColliderCombine2D>([](TilemapColliderCombine2D& each) { each.sortingLayer = 2; });
  const Ptr<Config> config = AddConfig(kAreaDiamond, false, layer);
  config->Owner()->AddComponent<TilemapColliderCombine2DReference>();
  // The area's own layer is only the fallback for a configuration that names none.
  const Ptr<SceneObject> deck = SceneObject::Create("Deck");
  deck->AddComponent<TilemapColliderCombine2D>([](TilemapColliderCombine2D& each) { each.sortingLayer = 1; });
  // The area lies under a layer numbered 1 and its configuration under one numbered 2, so the
  // sorting layer read below shows which of them was used.
  const Ptr<Area> area = SceneObject::Create("Area", deck)->AddComponent<Area>([](Area& each) {
    each.cellSize = kAreaCell;
    each.interactionTagId = kGround;
    each.sortingLayerOffset = 5;
  });
  Settle();
  EXPECT_THAT(TakeErrors(), IsEmpty()) << "the layer was found";
  const Ptr<LineRenderer> line = area->LineRoot()->FindChild("X")->FindChild("0")->FindComponent<LineRenderer>();
  EXPECT_EQ(line->sortingLayer, 2);
  EXPECT_EQ(line->sortingOrder, combine->SortingOrderStart() + 105) << "its first order, the offset, and 100 above";
  EXPECT_EQ(line->Style().capVertices, 32);
}

TEST_F(BuildArea, AFarPolygonOrABrokenCellSizeIsRefusedWithTheObjectNamed) {
  const Ptr<Config> far = AddConfig(kAreaDiamond);
  // The diamond is 4 wide, so cells this small would need far too many scan lines; the calculation
  // must refuse before it walks them.
  far->cellSize = {2e-7f, 1e-7f};  // some 10^7 scan lines
  EXPECT_FALSE(far->CalcBuildLine(true));
  const Ptr<Config> broken = AddConfig(kAreaDiamond);
  broken->cellSize = {};
  EXPECT_FALSE(broken->CalcBuildLine(true));
  EXPECT_THAT(TakeErrors(), ElementsAre(testing::HasSubstr("Config"), testing::HasSubstr("Config")));
  EXPECT_THAT(far->GetLines()->cells, IsEmpty());
}

TEST_F(BuildArea, ItsLinesStandAtTheShipScenesOffsetWhenTheShipRootAboveItMoves) {
  const Ptr<SceneObject> ship = SceneObject::Create("Ship");
  const Ptr<Area> aboard = SceneObject::Create("Aboard", ship)->AddComponent<Area>([](Area& area) {
    area.cellSize = kAreaCell;
    area.interactionTagId = kGround;
  });
  const Ptr<Area> ashore = SceneObject::Create("Ashore")->AddComponent<Area>([](Area& area) {
    area.cellSize = kAreaCell;
    area.interactionTagId = kGround + 1;  // one area a tag in a scene
  });
  // The two vectors differ so that the check can tell them apart: the line root takes the last
  // one. No scene manager exists and no frame runs, so the event alone must bring the root into
  // being.
  SceneManager::ShipRootMoved.Raise(ship, {100, 0, 0}, {3, 4, 0});
  ASSERT_TRUE(aboard->LineRoot());
  EXPECT_EQ(aboard->LineRoot()->GetTransform()->Position(), (Vec3{3, 4, 0}));
  // An area outside the ship may have no line root yet, which passes as well as one left at the
  // origin.
  EXPECT_TRUE(!ashore->LineRoot() || ashore->LineRoot()->GetTransform()->Position() == Vec3{});
  TakeMissingLayerErrors();
}

TEST_F(BuildArea, CellParityIsCountedFromTheLineRootOfARunningArea) {
  const Ptr<SceneObject> ship = SceneObject::Create("Ship");
  const Ptr<Area> aboard = SceneObject::Create("Aboard", ship)->AddComponent<Area>([](Area& area) {
    area.cellSize = kAreaCell;
    area.interactionTagId = kGround;
  });
  SceneManager::ShipRootMoved.Raise(ship, {}, {1, 0, 0});
  ASSERT_TRUE(aboard->LineRoot());
  // The root stands at (1, 0), which is one column and no row with this cell size. That shift is
  // odd, so it swaps which lattice points count as cells and which as vertices.
  EXPECT_EQ(Area::ParityOrigin(kAreaCell), (Vec2i{1, 0}));
  aboard->SetEnabled(false);
  EXPECT_EQ(Area::ParityOrigin(kAreaCell), Vec2i{}) << "a switched-off area counts for nothing";
  TakeMissingLayerErrors();
}

}  // namespace
}  // namespace project
