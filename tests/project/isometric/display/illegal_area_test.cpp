/*
 * Checks the overlays that mark where a footprint may not stand: each paints the blocked cells as
 * a mesh and writes a yes or no to a bound bool storage. A test puts footprints on scene objects,
 * adds an overlay beside one of them, steps frames so that the overlay looks, then reads the mesh
 * and the stored status. What blocks depends on the overlay: building footprints, carpets, ship
 * modules, cells outside a build area, or a missing join to the main ship. Not every change
 * reaches an overlay by itself, so some tests call OnDirty or add a far-off footprint to make it
 * look again. The edit states and the current scene are static, so the fixtures set them around
 * the tests.
 */
#include "project/isometric/display/illegal_area.h"
#include "binding/provider/storage/storage.h"
#include "display/render/components/mesh_renderer.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "orvanta/resource/resource_manager.h"
#include "project/base/global_variable.h"
#include "project/common.h"
#include "project/fight/sprite/interaction_tag.h"
#include "project/isometric/build/build_area.h"
#include "project/isometric/build/build_area_config.h"
#include "project/isometric/build/build_grid.h"
#include "project/isometric/build/footprint_grid.h"
#include "project/isometric/build/lattice.h"
#include "project/isometric/display/build_connector_for_isometric.h"
#include "project/isometric/display/building_display.h"
#include "project/isometric/display/ship_display.h"
#include "project/scene/scene_manager.h"
#include "support/binding/binding_test.h"
#include "support/rules/game_resources.h"

namespace project {

/// Stands an object for a building entity, as the building display does once it has placed it.
class IllegalAreaBuildings : public BuildDisplayForIsometric {
  REFLECTED(IllegalAreaBuildings);

 public:
  // Writes the base class's map directly, so a uid leads to an object without any building being
  // loaded.
  void Show(Uid uid, Ptr<SceneObject> building) { m_EntityMap.Set(uid, building); }
};

DESCRIBE(IllegalAreaBuildings, "Test");

namespace {

using testing::ElementsAre;

class IllegalAreas : public binding::BindingTest {
 protected:
  // Both displays' edit states are set to true because the fixture serves building overlays and
  // ship overlays alike. A test that makes a display afterwards must set the state again, since
  // the display puts its own in place.
  void SetUp() override {
    BindingTest::SetUp();
    BuildDisplayForIsometric::SetEditState(Boolean::New(true));
    ShipDisplayForIsometric::SetEditState(Boolean::New(true));
  }
  // The ship edit state and the current scene are static and would otherwise carry over into the
  // next test.
  void TearDown() override {
    ShipDisplayForIsometric::SetEditState(nullptr);
    SceneManager::SetCurrentScene(0);
    BindingTest::TearDown();
  }

  // Sizes count cells along two slanted axes: a step along the first adds (1, 1) to the cell, a
  // step along the second adds (-1, 1). With this grid size, cell (x, y) has its bottom vertex at
  // (x, (y - 1) / 2), so position (0, 0) is cell (0, 1) and (1, 0.5) is cell (1, 2). A 2 x 2
  // footprint at the origin therefore covers (0, 1), (1, 2), (-1, 2) and (0, 3).
  template <class Footprint = BuildMultipleGridForIsometric>
  static Ptr<Footprint> AddFootprint(Vec3 at, Vec2i size, Ptr<SceneObject> parent = nullptr) {
    const Ptr<SceneObject> object = SceneObject::Create("Footprint", parent);
    object->GetTransform()->SetPosition(at);
    return object->AddComponent<Footprint>([&](Footprint& footprint) {
      footprint.gridSize = {1, 0.5f};
      footprint.size = size;
    });
  }
  // The overlay goes on the footprint's own object. Each gets a bool storage of its own, so that
  // two overlays in one test report separately.
  template <class Overlay = BuildGridIllegalAreaForBuild>
  static Ptr<Overlay> AddOverlay(Ptr<Component> footprint) {
    return footprint->Owner()->AddComponent<Overlay>(
        [](Overlay& overlay) { overlay.statusStorage = binding::AddBound<binding::DPStorage>("DPStorageForBool"); });
  }
  // The mesh of the separate object that the overlay draws on, not of the footprint's grid. It is
  // null while nothing is blocked, so tests check it before reading vertices.
  static Ref<SharedMesh> Pieces(const BuildGridIllegalAreaBase& overlay) {
    return overlay.RenderObject()->FindComponent<MeshRenderer>()->mesh;
  }
  static bool Status(const BuildGridIllegalAreaBase& overlay) {
    return Cast<Boolean>(overlay.statusStorage->Value())->Value();
  }
};

// The other footprint starts at cell (1, 2) and covers (1, 2), (2, 3), (0, 3) and (1, 4), so the
// two share (1, 2) and (0, 3). Each painted cell is one piece of 4 vertices and 6 indices, which
// gives 8 and 12. The vertex positions are relative to the footprint, here at the origin.
TEST_F(IllegalAreas, AFootprintOnAVertexPaintsTheWholeCellsThatAnotherCovers) {
  const auto overlay = AddOverlay(AddFootprint({0, 0, 0}, {2, 2}));
  AddFootprint({1, 0.5f, 0}, {2, 2});
  AddFootprint<DecorationCarpetMultipleGridForIsometric>({0, 0, 0}, {2, 2});
  Step();
  ASSERT_TRUE(Pieces(*overlay));
  EXPECT_EQ(Pieces(*overlay)->Read().vertices.size(), 8u) << "two cells; the carpet under it counts for nothing";
  EXPECT_EQ(Pieces(*overlay)->Read().indices.size(), 12u);
  EXPECT_EQ(Pieces(*overlay)->Read().vertices[0].position, (Vec3{1, 0.5f, 0})) << "(1, 2) from its bottom vertex";
  EXPECT_EQ(Pieces(*overlay)->Read().vertices[4].position, (Vec3{0, 1, 0})) << "(0, 3) from its bottom vertex";
  EXPECT_TRUE(Status(*overlay));
  const Ptr<MeshRenderer> grid = overlay->Owner()->FindComponent<MeshRenderer>();
  // The pieces are sorted one step above the footprint's grid, or the grid could cover them.
  EXPECT_EQ(overlay->RenderObject()->FindComponent<MeshRenderer>()->sortingOrder, grid->sortingOrder + 1);

  // From cell (-4, 1) the footprint reaches no further right than (-3, 2), clear of the other.
  // OnDirty is not called: the overlay has to notice its own move, drop the mesh and clear the
  // status.
  overlay->GetTransform()->SetPosition({-4, 0, 0});
  Step();
  EXPECT_FALSE(Pieces(*overlay));
  EXPECT_FALSE(Status(*overlay));
}

TEST_F(IllegalAreas, AFootprintThatGrowsInPlaceIsTestedAgain) {
  const auto own = AddFootprint({0, 0, 0}, {1, 1});
  const auto overlay = AddOverlay(own);
  AddFootprint({1, 0.5f, 0}, {2, 2});
  Step();
  ASSERT_FALSE(Status(*overlay)) << "one cell, clear of the other";
  // The field is written directly and nothing is told, so the overlay must compare the size as
  // well as the position. The new block adds (1, 2) and (0, 3), both covered by the neighbour.
  own->size = {2, 2};
  Step();
  EXPECT_TRUE(Status(*overlay)) << "grown where it stands, it covers two of the other's cells";
  ASSERT_TRUE(Pieces(*overlay));
  EXPECT_EQ(Pieces(*overlay)->Read().vertices.size(), 8u);
}

/// With a backpack that holds the capsule of a building, uid 1.
class MovingBuildings : public IllegalAreas {
 protected:
  // This replaces the base fixture's SetUp and does not set the building edit state. The test
  // declares a global variable for that switch and names it on the display. The content and rules
  // are installed before the managers start, and the login comes last because it fills the
  // inventory they keep.
  void SetUp() override {
    InstallGameContent(std::string(kInventoryContent) + "table ResourceTable  db_type=3\n  10\n");
    m_Rules = InstallGameResources();
    Start<TransactionManager, ResourceManager, BindingDriver>();
    OnWorker([] { LogInInventory({{10, 1}}); });
    ShipDisplayForIsometric::SetEditState(Boolean::New(true));
  }

  // Held by the fixture so that the installed rules live as long as the test.
  std::shared_ptr<ResourceImplement> m_Rules;
};

// The selection names a resource, not a building. The way from one to the other is: selected value
// 1, the resource with uid 1, its ENTITY_UID 4401, the object shown for 4401, and the footprint on
// that object, which is then left out.
TEST_F(MovingBuildings, TheBuildingBeingMovedStandsInNobodysWay) {
  constexpr int64_t kEditing = 0x7000000000000201, kSelected = 0x7000000000000202;
  constexpr Uid kHut = 4401;
  GlobalVariable::Declare(kEditing, Boolean::New(true));
  // Zero means that nothing is selected, so the first check sees the hut as an ordinary obstacle.
  const Ref<Int64> selected = Int64::New(0);
  GlobalVariable::Declare(kSelected, selected);
  OnWorker([&] {
    // The link from the capsule to the hut is made on the worker, where the inventory was logged
    // in too.
    ResourceManager::Instance()->GetResource(1)->SetExtra(ResourcePropertyCode::ENTITY_UID, Int64::New(kHut));
  });
  SceneManager::SetCurrentScene(Scene::Active()->Handle());
  const Ptr<IllegalAreaBuildings> buildings =
      SceneObject::Create("Buildings")->AddComponent<IllegalAreaBuildings>([](IllegalAreaBuildings& made) {
        made.editGlobalVariableId = kEditing;
        made.selectBuildingGlobalVariableId = kSelected;
      });
  const auto overlay = AddOverlay(AddFootprint({0, 0, 0}, {2, 2}));
  const auto hut = AddFootprint({1, 0.5f, 0}, {2, 2});
  // The hut's object must be in the display's map before the selection changes, or its uid would
  // lead to no footprint to leave out.
  buildings->Show(kHut, hut->Owner());
  Step();
  ASSERT_TRUE(Status(*overlay)) << "a building at rest is in the way";
  selected->SetValue(1);
  AddFootprint({20, 0, 0}, {1, 1});  // a footprint that comes makes the overlay look again
  Step();
  EXPECT_FALSE(Status(*overlay)) << "the one picked up to be moved is not";
}

// The mirror image of the building rule: for a carpet overlay only carpets count. The building
// lies under all four cells and still leaves the status false, while the second carpet, one step
// along the first axis, shares (1, 2) and (0, 3).
TEST_F(IllegalAreas, ACarpetPaintsTheCellsThatAnotherCarpetCoversAndNoBuildings) {
  using Carpet = DecorationCarpetMultipleGridForIsometric;
  const auto overlay = AddOverlay<BuildGridIllegalAreaForDecorationCarpet>(AddFootprint<Carpet>({0, 0, 0}, {2, 2}));
  AddFootprint({0, 0, 0}, {2, 2});  // a building under it counts for nothing
  Step();
  EXPECT_FALSE(Status(*overlay));
  AddFootprint<Carpet>({1, 0.5f, 0}, {2, 2});
  Step();
  EXPECT_TRUE(Status(*overlay));
  ASSERT_TRUE(Pieces(*overlay));
  EXPECT_EQ(Pieces(*overlay)->Read().vertices.size(), 8u) << "the two cells they share";
}

// The point (0.5, 0) lies inside cell (1, 0), 1/4 along its first axis and 3/4 along its second.
// The 2 x 2 footprint then touches 3 x 3 cells, and the first cell keeps only what is past the
// point: 3/4 of the first axis, (0.75, 0.375), and 1/4 of the second, (-0.25, 0.125). The far
// corner is their sum, (0.5, 0.5).
TEST_F(IllegalAreas, OffTheLatticeTheBlockGrowsAndThePiecesAreCutToTheFootprint) {
  const auto overlay = AddOverlay(AddFootprint({0.5f, 0, 0}, {2, 2}));
  AddFootprint({1, -0.5f, 0}, {1, 1});  // the block's first cell, (1, 0)
  Step();
  ASSERT_TRUE(Pieces(*overlay));
  EXPECT_THAT(Pieces(*overlay)->Read().vertices, ElementsAre(testing::Field(&Vertex::position, Vec3{0, 0, 0}),
                                                             testing::Field(&Vertex::position, Vec3{-0.25f, 0.125f, 0}),
                                                             testing::Field(&Vertex::position, Vec3{0.5f, 0.5f, 0}),
                                                             testing::Field(&Vertex::position, Vec3{0.75f, 0.375f, 0})))
      << "from the anchor point, 3/4 along the first axis and 1/4 along the second";
}

TEST_F(IllegalAreas, OffTheLatticeAWhollyBlockedFootprintsPiecesMeetEdgeToEdge) {
  // 0.4 of a cell along the first axis and 0.1 along the second past the vertex of cell (0, 1).
  const Vec2 point{0.3f, 0.25f};
  const Vec2i anchor{0, 1};
  // A 2 x 2 footprint off the vertices touches three cells along each axis. Starting 0.4 into the
  // first cell, its pieces are 0.6, 1 and 0.4 of a cell long on the first axis. On the second,
  // starting 0.1 in, they are 0.9, 1 and 0.1.
  const int n = 3;
  std::vector<Vec2i> all;
  for (int i = 0; i < n; ++i) {
    // The order of this list matters: the mesh keeps it, so the piece of step (i, j) starts at
    // vertex 4 * (i * n + j), which is what the corner lookup below counts on.
    for (int j = 0; j < n; ++j) all.push_back({anchor.x + i - j, anchor.y + i + j});
  }
  const Mesh mesh = BuildGridIllegalAreaBase::OverlayMesh(point, {1, 0.5f}, anchor, {n, n}, true, all);
  ASSERT_EQ(mesh.vertices.size(), 4u * n * n);
  // A piece's corners: its start, then along the second axis, across, and along the first axis.
  const auto corner = [&](int i, int j, int k) { return mesh.vertices[4 * (i * n + j) + k].position; };
  // Neighbouring corners are reached by different sums of fractions, so they are compared with a
  // tolerance and not bit for bit.
  const auto same = [](Vec3 a, Vec3 b) { return std::abs(a.x - b.x) < 1e-5f && std::abs(a.y - b.y) < 1e-5f; };
  EXPECT_TRUE(same(corner(0, 0, 0), Vec3{})) << "the first piece starts at the footprint's point";
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      if (j + 1 < n)
        EXPECT_TRUE(same(corner(i, j + 1, 0), corner(i, j, 1))) << i << ", " << j << " to its next along y";
      if (i + 1 < n)
        EXPECT_TRUE(same(corner(i + 1, j, 0), corner(i, j, 3))) << i << ", " << j << " to its next along x";
    }
  }
}

// The footprint sits two levels below the display, on a child of the entity. What decides is
// whether the entity under the display is switched on. Hiding the whole display must not free the
// ground its buildings stand on, so that state is left out of the question.
TEST_F(IllegalAreas, AFootprintOfASwitchedOffEntityDoesNotCountButOneUnderAHiddenDisplayDoes) {
  const auto overlay = AddOverlay(AddFootprint({0, 0, 0}, {1, 1}));
  const Ptr<SceneObject> display = SceneObject::Create("Display");
  display->AddComponent<BuildDisplayForIsometric>();
  BuildDisplayForIsometric::SetEditState(Boolean::New(true));  // its own switch is no global variable here
  const Ptr<SceneObject> entity = SceneObject::Create("Entity", display);
  const Ptr<SceneObject> body = SceneObject::Create("Body", entity);
  AddFootprint({0, 0, 0}, {1, 1}, body);
  entity->SetActive(false);
  Step();
  EXPECT_FALSE(Status(*overlay)) << "its entity is switched off";
  entity->SetActive(true);
  display->SetActive(false);
  overlay->OnDirty();
  Step();
  EXPECT_TRUE(Status(*overlay)) << "only its display is hidden";
}

// Unmirrored, the neighbour's three cells run along the second axis: (1, 2), (0, 3), (-1, 4), and
// the last is the overlay's. Mirrored, its sides swap and they run along the first axis: (1, 2),
// (2, 3), (3, 4), which leaves the overlay's cell free.
TEST_F(IllegalAreas, AMirroredNeighbourIsTestedWithItsSidesSwapped) {
  const auto overlay = AddOverlay(AddFootprint({0, 0, 0}, {1, 1}));
  const auto neighbour = AddFootprint({1, 0.5f, 0}, {1, 3});  // from cell (1, 2) to (-1, 4)
  overlay->GetTransform()->SetPosition({-1, 1.5f, 0});        // on cell (-1, 4)
  Step();
  EXPECT_TRUE(Status(*overlay));
  neighbour->GetTransform()->SetLocalScale({-1, 1, 1});  // now 3 x 1, along the first axis
  overlay->OnDirty();
  Step();
  EXPECT_FALSE(Status(*overlay));
  overlay->GetTransform()->SetLocalScale({-1, 1, 1});
  Step();
  // The render object hangs below the mirrored footprint, so its own -1 cancels the parent's and
  // the pieces keep their shape in the world.
  EXPECT_EQ(overlay->RenderObject()->GetTransform()->LocalScale(), (Vec3{-1, 1, 1})) << "drawn unmirrored";
}

/// The cells that the overlay of `own` finds by visiting every listed footprint, in the order they were listed.
std::vector<Vec2i> FullScan(const BuildMultipleGridForIsometric& own, Vec2i anchor, Vec2i size) {
  std::vector<Vec2i> cells;
  for (const Weak<IBuildMultipleGridForIsometric>& each : IBuildMultipleGridForIsometric::ObjectList()) {
    const Ptr<IBuildMultipleGridForIsometric> other = each;
    const auto component = As<Component>(other);
    // An entry whose object is gone gives null and is passed over, as are the footprint itself and
    // carpets.
    if (!component || component.Get() == &own || other->IsCarpet()) continue;
    Vec2i sides = other->Size();
    // A negative world scale means a mirrored footprint, whose extents along the two axes change
    // places. The world scale is used so that a mirrored parent counts too.
    if (component->GetTransform()->Scale().x < 0) std::swap(sides.x, sides.y);
    const Vec2i cell = BuildGridIllegalAreaBase::CellOf(component->GetTransform()->Position(), own.gridSize);
    for (const Vec2i shared : IsometricLattice::Overlap(anchor, size, cell, sides)) {
      if (std::ranges::find(cells, shared) == cells.end()) cells.push_back(shared);
    }
  }
  return cells;
}

TEST_F(IllegalAreas, TheCellsFoundNearTheBlockAreThoseOfAFullScanAsFootprintsMoveComeAndGo) {
  const auto own = AddFootprint({0, 0, 0}, {1, 1});
  const auto overlay = AddOverlay(own);
  // Only a new size brings this one to the block: from cell (5, -4) its sixth cell along the second axis is (0, 1).
  const auto far = AddFootprint({5, -2.5f, 0}, {1, 1});
  Step();
  EXPECT_FALSE(Status(*overlay));
  far->SetSize({1, 6});
  overlay->OnDirty();
  Step();
  EXPECT_TRUE(Status(*overlay)) << "grown where it stands";

  own->SetSize({2, 2});
  const Ptr<SceneObject> row = SceneObject::Create("Row");
  std::vector<Ptr<Component>> placed{far};
  // A fixed seed makes the walk repeatable, so a frame named in a failure can be reached again.
  uint32_t seed = 12345;
  const auto next = [&](int below) {
    seed = seed * 1103515245u + 12345u;
    // The low bits of such a generator repeat after short cycles, so the lowest eight are dropped
    // before the remainder is taken. The result runs from 0 to below - 1.
    return static_cast<int>((seed >> 8) % static_cast<uint32_t>(below));
  };
  // Whole and half cells, so that some stand on the lattice's vertices and some between them.
  const auto somewhere = [&] {
    // x runs from -8 to 8 in halves and y from -4 to 4 in quarters, a field small enough for
    // overlaps to be frequent.
    return Vec3{0.5f * static_cast<float>(next(33) - 16), 0.25f * static_cast<float>(next(33) - 16), 0};
  };
  const auto add = [&] {
    const Vec2i size{1 + next(3), 1 + next(3)};
    if (next(6) == 0) {
      placed.push_back(AddFootprint<DecorationCarpetMultipleGridForIsometric>(somewhere(), size));
    } else {
      // About a third of the building footprints hang under one parent, so that moving the parent
      // moves them without touching their own transforms.
      placed.push_back(AddFootprint(somewhere(), size, next(3) == 0 ? row : nullptr));
    }
  };
  for (int i = 0; i < 30; ++i) add();

  int blocked = 0, clear = 0;
  for (int frame = 0; frame < 200; ++frame) {
    for (int change = 0; change < 3; ++change) {
      const Ptr<Component> some = placed[static_cast<size_t>(next(static_cast<int>(placed.size())))];
      switch (next(7)) {
        case 0:
          some->GetTransform()->SetPosition(somewhere());
          break;
        case 1:
          row->GetTransform()->SetPosition(somewhere());
          break;
        case 2:
          add();
          break;
        case 3:
          // At least ten footprints are left, so the field never empties. The entry is erased
          // before its object is destroyed, so a later change cannot pick a dead one.
          if (placed.size() > 10) {
            std::erase_if(placed, [&](const auto& each) { return Same(each, some); });
            DestroyNow(some->Owner());
          }
          break;
        case 4:
          Cast<FootprintGridForIsometric>(some)->ReBuild();
          break;
        case 5:
          // Up to six cells along the first axis: a long footprint can reach the block from a cell
          // well away from it, which a search by starting cell alone would miss.
          dynamic_cast<IBuildMultipleGridBaseForIsometric&>(*some).SetSize({1 + next(6), 1 + next(2)});
          break;
        default:
          some->GetTransform()->SetLocalScale({next(2) == 0 ? -1.0f : 1.0f, 1, 1});
          break;
      }
    }
    own->GetTransform()->SetPosition(somewhere());
    // Asked for on each frame, because a neighbour's new size or mirroring need not reach the
    // overlay by itself.
    overlay->OnDirty();
    Step();

    const Vec2 point = own->GetTransform()->Position().XY();
    const IsometricLattice::Cell cell = BuildAreaLineForIsometric::GetCellPosition(own->gridSize, point, false);
    // The same block the overlay uses: off a vertex the footprint touches one more row of cells on
    // each axis, so 2 x 2 becomes 3 x 3.
    const Vec2i size = own->size + (cell.offVertex ? Vec2i{1, 1} : Vec2i{});
    const std::vector<Vec2i> expected = FullScan(*own, cell.cell, size);
    std::vector<Vec2i> near;
    // The search yields candidates, carpets and the footprint itself among them, so the filters
    // and the exact overlap of the full scan are applied here too. What is checked is that no
    // blocking footprint is missed and that the order stays the same.
    for (const auto& [component, footprint] : IBuildMultipleGridForIsometric::Near(own->gridSize, cell.cell, size)) {
      const Ptr<Component> other = component;
      if (other.Get() == own.Get() || footprint->IsCarpet()) continue;
      Vec2i sides = footprint->Size();
      if (other->GetTransform()->Scale().x < 0) std::swap(sides.x, sides.y);
      for (const Vec2i shared : IsometricLattice::Overlap(
               cell.cell, size, BuildGridIllegalAreaBase::CellOf(other->GetTransform()->Position(), own->gridSize),
               sides)) {
        if (std::ranges::find(near, shared) == near.end()) near.push_back(shared);
      }
    }
    ASSERT_EQ(near, expected) << "frame " << frame;
    ASSERT_EQ(Status(*overlay), !expected.empty()) << "frame " << frame;
    if (expected.empty()) {
      ++clear;
      ASSERT_FALSE(Pieces(*overlay)) << "frame " << frame;
      continue;
    }
    ++blocked;
    ASSERT_TRUE(Pieces(*overlay)) << "frame " << frame;
    const Mesh drawn =
        BuildGridIllegalAreaBase::OverlayMesh(point, own->gridSize, cell.cell, size, cell.offVertex, expected);
    ASSERT_EQ(Pieces(*overlay)->Read().vertices.size(), drawn.vertices.size()) << "frame " << frame;
    for (size_t i = 0; i < drawn.vertices.size(); ++i) {
      // Compared exactly: the overlay is expected to draw the very mesh that these inputs give,
      // not one merely close to it.
      ASSERT_TRUE(Identical(Pieces(*overlay)->Read().vertices[i].position, drawn.vertices[i].position))
          << "frame " << frame << ", vertex " << i;
    }
  }
  EXPECT_GT(blocked, 20) << "the walk should often stand in the way of something";
  EXPECT_GT(clear, 20) << "and often not";
}

// The two modules share cells (1, 2) and (0, 3), and each overlay lists the other. Only the second
// one's footprint moves. The hull, which stands still, depends on the overlays that list it to
// pass the change on within the same frame.
TEST_F(IllegalAreas, AShipModuleMovedAwayClearsTheOtherOneInTheSameFrame) {
  const auto hull = AddFootprint<ShipMultipleGridForIsometric>({0, 0, 0}, {2, 2});
  const auto first = AddOverlay<BuildGridIllegalAreaForShip>(hull);
  const auto module = AddFootprint<ShipMultipleGridForIsometric>({1, 0.5f, 0}, {2, 2});
  const auto second = AddOverlay<BuildGridIllegalAreaForShip>(module);
  Step(2);
  EXPECT_TRUE(Status(*first));
  EXPECT_TRUE(Status(*second));
  // The list holds overlays, not cells: two shared cells still make one entry.
  ASSERT_EQ(first->IllegalList().size(), 1u);
  module->GetTransform()->SetPosition({10, 0, 0});
  Step();
  EXPECT_FALSE(Status(*second));
  EXPECT_FALSE(Status(*first)) << "told by the module that moved";
  EXPECT_FALSE(Pieces(*first));
}

TEST_F(IllegalAreas, AShipThatStandsStillIsTestedAgainWhenABuildingFootprintComesOrGoes) {
  const auto hull = AddFootprint<ShipMultipleGridForIsometric>({0, 0, 0}, {2, 2});
  const auto overlay = AddOverlay<BuildGridIllegalAreaForShip>(hull);
  Step(2);
  ASSERT_FALSE(Status(*overlay));
  // A module without an overlay of its own tells no one it came, and ship footprints are never listed: the hull
  // sees it at the next building that comes or goes, far off as that is.
  const auto module = AddFootprint<ShipMultipleGridForIsometric>({1, 0.5f, 0}, {2, 2});
  Step();
  const auto house = AddFootprint({20, 0, 0}, {1, 1});
  Step();
  EXPECT_TRUE(Status(*overlay));
  DestroyNow(module->Owner());
  DestroyNow(house->Owner());
  Step();
  EXPECT_FALSE(Status(*overlay));
  EXPECT_FALSE(Pieces(*overlay));
}

TEST_F(IllegalAreas, AModuleMovedWhileItsOverlayWasOffIsToldByTheOverlaysThatListIt) {
  // The module lies across both hulls, which do not touch each other.
  const auto bow = AddFootprint<ShipMultipleGridForIsometric>({0, 0, 0}, {2, 2});
  const auto front = AddOverlay<BuildGridIllegalAreaForShip>(bow);
  const auto stern = AddFootprint<ShipMultipleGridForIsometric>({2, 1, 0}, {2, 2});
  const auto back = AddOverlay<BuildGridIllegalAreaForShip>(stern);
  const auto module = AddFootprint<ShipMultipleGridForIsometric>({1, 0.5f, 0}, {2, 2});
  const auto own = AddOverlay<BuildGridIllegalAreaForShip>(module);
  Step(2);
  ASSERT_TRUE(Status(*front) && Status(*back));
  ASSERT_THAT(back->IllegalList(), ElementsAre(own));
  // Switched off before the move, so the module's overlay cannot report it and the others have to
  // find out.
  own->SetEnabled(false);
  module->GetTransform()->SetPosition({10, 0, 0});
  Step();
  EXPECT_FALSE(Status(*back)) << "the first hull saw the module gone and told the other";
  EXPECT_TRUE(back->IllegalList().empty());
}

TEST_F(IllegalAreas, AModuleNotJoinedToTheMainShipIsRecolouredOnlyWhenThatChanges) {
  const auto hull = AddFootprint<ShipMultipleGridForIsometric>({0, 0, 0}, {2, 2});
  hull->gridColor = {0, 0, 1, 1};
  const Ptr<SceneObject> root = SceneObject::Create("Connectors", hull->Owner());
  const auto connector =
      SceneObject::Create("Bow", SceneObject::Create("Side", root))->AddComponent<BuildConnectorAndInfoForIsometric>();
  // The connector's own checking is turned off so that the joins set by hand below stay as the
  // test leaves them.
  connector->SetUpdateCheckConnector(false);
  const auto overlay = hull->Owner()->AddComponent<BuildGridIllegalAreaForShipNotConnected>(
      [&](BuildGridIllegalAreaForShipNotConnected& each) {
        each.connectorRoot = root;
        each.illegalGridColor = {1, 0, 0, 1};
        each.statusStorage = binding::AddBound<binding::DPStorage>("DPStorageForBool");
      });
  Step();
  const auto status = [&] { return Cast<Boolean>(overlay->statusStorage->Value())->Value(); };
  EXPECT_TRUE(status());
  EXPECT_EQ(hull->gridColor, (Rgba{1, 0, 0, 1}));
  connector->SetConnector(SceneObject::Create("Main")->AddComponent<BuildConnectorForIsometric>());
  // The test sets both a partner and the join to the main ship before it expects the status to
  // clear and the hull's own blue to return.
  connector->SetConnectorToMain(true);
  Step();
  EXPECT_FALSE(status());
  EXPECT_EQ(hull->gridColor, (Rgba{0, 0, 1, 1}));
  // A colour set from outside while the state stays the same must survive. An overlay that wrote
  // its colour on each frame would turn it back to blue.
  hull->gridColor = {0, 1, 0, 1};
  Step();
  EXPECT_EQ(hull->gridColor, (Rgba{0, 1, 0, 1})) << "no change of state, no recolouring";
}

TEST_F(IllegalAreas, CellsOutsideTheBuildAreaArePaintedOnceItIsBuilt) {
  SceneObject::Create("SceneManager")->AddComponent<SceneManager>([](SceneManager& manager) {
    manager.SetEnabled(false);
  });
  const Ptr<SceneObject> ground = SceneObject::Create("Ground");
  ground->AddComponent<InteractionTag>()->SetTag(7);
  ground->AddComponent<BuildAreaLineConfigForIsometric>([](BuildAreaLineConfigForIsometric& config) {
    config.isStatic = true;
    config.cellSize = {1, 0.5f};
    config.xStartPositions = {{-2, 2}, {-1, 1}, {0, 0}};
    config.xEndPositions = {{0, 4}, {1, 3}, {2, 2}};
    // The area is the 2 x 2 block from cell (0, 1). The 3 x 1 footprint below covers (0, 1), (1,
    // 2) and (2, 3), so just the last one falls outside and is painted from its bottom vertex at
    // (2, 1).
    config.cells = {{0, 1}, {1, 2}, {-1, 2}, {0, 3}};
  });
  SceneObject::Create("Area")->AddComponent<BuildAreaLineForIsometric>([](BuildAreaLineForIsometric& area) {
    area.cellSize = {1, 0.5f};
    area.interactionTagId = 7;
  });
  const auto overlay = AddOverlay<BuildGridIllegalAreaForBuildArea>(AddFootprint({0, 0, 0}, {3, 1}));
  // The same tag is on the ground, the area and the overlay, and it ties the three together.
  overlay->interactionTagId = 7;
  Settle();
  TakeErrors();  // the area has no tilemap layer to sort its outline by
  EXPECT_TRUE(Status(*overlay));
  ASSERT_TRUE(Pieces(*overlay));
  EXPECT_EQ(Pieces(*overlay)->Read().vertices[0].position, (Vec3{2, 1, 0})) << "only (2, 3) is outside";
  EXPECT_EQ(Pieces(*overlay)->Read().vertices.size(), 4u);
  const Ref<SharedMesh> painted = Pieces(*overlay);
  Step(3);
  EXPECT_EQ(Pieces(*overlay).Get(), painted.Get()) << "standing still, it is not painted again each frame";
}

// Under a ship display only the footprints of its own scene stand in the way; a loose overlay takes every scene's.
TEST_F(IllegalAreas, UnderAShipDisplayOnlyTheFootprintsOfItsSceneCount) {
  const Ptr<SceneObject> ships = SceneObject::Create("Ships");
  ships->AddComponent<ShipDisplayForIsometric>()->SetEnabled(false);
  ShipDisplayForIsometric::SetEditState(Boolean::New(true));  // a display takes its own as it is made
  const auto hull = AddFootprint<ShipMultipleGridForIsometric>({0, 0, 0}, {2, 2}, ships);
  const auto sloop = AddFootprint<ShipMultipleGridForIsometric>({4, 2, 0}, {2, 2}, ships);
  // Shares cells with the sloop at (4, 2) and not with the hull, so the display's own scene has
  // one blocked module and one clear one.
  AddFootprint<ShipMultipleGridForIsometric>({5, 2.5f, 0}, {2, 2}, ships);
  const auto raft = AddFootprint<ShipMultipleGridForIsometric>({20, 0, 0}, {2, 2});
  // New objects go to the scene made last.
  Scene::Create("elsewhere");
  // Overlaps the hull by the same two cells as a blocking module would, so the scene alone decides
  // that it does not count.
  const auto away = AddFootprint<ShipMultipleGridForIsometric>({1, 0.5f, 0}, {2, 2});
  AddFootprint<ShipMultipleGridForIsometric>({21, 0.5f, 0}, {2, 2});
  // If the objects had landed in one scene, the checks below would say nothing about scenes.
  ASSERT_FALSE(Same(away->GetScene(), raft->GetScene()));
  const auto shown = AddOverlay<BuildGridIllegalAreaForShip>(hull);
  const auto near = AddOverlay<BuildGridIllegalAreaForShip>(sloop);
  // The raft is not below the ship display, so the footprint at (21, 0.5) blocks it although it
  // belongs to the other scene.
  const auto loose = AddOverlay<BuildGridIllegalAreaForShip>(raft);
  Step(2);
  EXPECT_FALSE(Status(*shown)) << "another scene's module";
  EXPECT_TRUE(Status(*near)) << "a module of its own scene";
  EXPECT_TRUE(Status(*loose));
}

}  // namespace
}  // namespace project
