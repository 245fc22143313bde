/*
 * Tests the overlays that mark where a footprint may not stand. An overlay sits on its footprint's
 * object; a step lets it compare its cells with other footprints or with the build area, build a
 * mesh of the offending pieces on a separate render object and put a boolean into its status
 * storage. The variant for unconnected ship modules recolours the footprint's grid instead. The
 * tests place footprints, step, read the result, then move or switch something and step again.
 */
#include "project/isometric/illegal_area.h"
#include "engine/render/components/mesh_renderer.h"
#include "engine/scene/transform.h"
#include "project/isometric/build_area.h"
#include "project/isometric/build_area_config.h"
#include "project/isometric/build_connector_for_isometric.h"
#include "project/isometric/build_grid.h"
#include "project/isometric/building_display.h"
#include "project/isometric/footprint_grid.h"
#include "project/isometric/ship_display.h"
#include "project/physics/interaction_tag.h"
#include "project/scene/scene_manager.h"
#include "support/tarnwick/binding_test.h"
#include "tarnwick/data_rendering/provider/storage/storage.h"

namespace project {
namespace {

using testing::ElementsAre;

class IllegalAreas : public tarnwick::BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    BuildDisplayForIsometric::SetEditState(Boolean::New(true));
    ShipDisplayForIsometric::SetEditState(Boolean::New(true));
  }
  void TearDown() override {
    ShipDisplayForIsometric::SetEditState(nullptr);
    BindingTest::TearDown();
  }

  template <class Footprint = BuildMultipleGridForIsometric>
  static Ptr<Footprint> AddFootprint(Vec3 at, Vec2i size, Ptr<SceneObject> parent = nullptr) {
    const Ptr<SceneObject> object = SceneObject::Create("Footprint", parent);
    object->GetTransform()->SetPosition(at);
    return object->AddComponent<Footprint>([&](Footprint& footprint) {
      // With this grid a step along the first axis is (1, 0.5) and along the second (-1, 0.5), and
      // cell (x, y) has its bottom vertex at (x, (y - 1) / 2). A 2 x 2 footprint at the origin
      // thus covers (0, 1), (1, 2), (-1, 2) and (0, 3).
      footprint.gridSize = {1, 0.5f};
      footprint.size = size;
    });
  }
  // The overlay goes on the footprint's own object, so moving or mirroring that object affects
  // both. The storage is bound in the initialiser because the overlay reports its verdict through
  // it.
  template <class Overlay = BuildGridIllegalAreaForBuild>
  static Ptr<Overlay> AddOverlay(Ptr<Component> footprint) {
    return footprint->Owner()->AddComponent<Overlay>(
        [](Overlay& overlay) { overlay.statusStorage = tarnwick::AddBound<tarnwick::DPStorage>("DPStorageForBool"); });
  }
  // Each painted piece has its own four vertices and two triangles, in coordinates relative to the
  // footprint's position. The mesh is null when nothing is illegal, so a test has to check it
  // before reading.
  static Ref<SharedMesh> Pieces(const BuildGridIllegalAreaBase& overlay) {
    return overlay.RenderObject()->FindComponent<MeshRenderer>()->mesh;
  }
  static bool Status(const BuildGridIllegalAreaBase& overlay) {
    return Cast<Boolean>(overlay.statusStorage->Value())->Value();
  }
};

TEST_F(IllegalAreas, AFootprintOnAVertexPaintsTheWholeCellsThatAnotherCovers) {
  const auto overlay = AddOverlay(AddFootprint({0, 0, 0}, {2, 2}));
  // This one covers (1, 2), (2, 3), (0, 3) and (1, 4), so it shares (1, 2) and (0, 3) with the
  // first.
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
  EXPECT_EQ(overlay->RenderObject()->FindComponent<MeshRenderer>()->sortingOrder, grid->sortingOrder + 1);

  overlay->GetTransform()->SetPosition({-4, 0, 0});
  Step();
  EXPECT_FALSE(Pieces(*overlay));
  EXPECT_FALSE(Status(*overlay));
}

TEST_F(IllegalAreas, OffTheLatticeTheBlockGrowsAndThePiecesAreCutToTheFootprint) {
  // Half a unit to the right is a quarter cell forward on the first axis and a quarter back on the
  // second. The footprint then spans 0.25 to 2.25 and -0.25 to 1.75 in cells, which touches a
  // block of 3 x 3; of that block's first cell it covers 0.75 by 0.25.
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

TEST_F(IllegalAreas, AFootprintOfASwitchedOffEntityDoesNotCountButOneUnderAHiddenDisplayDoes) {
  const auto overlay = AddOverlay(AddFootprint({0, 0, 0}, {1, 1}));
  const Ptr<SceneObject> display = SceneObject::Create("Display");
  display->AddComponent<BuildDisplayForIsometric>();
  BuildDisplayForIsometric::SetEditState(Boolean::New(true));  // its own switch is no global variable here
  const Ptr<SceneObject> entity = SceneObject::Create("Entity", display);
  const Ptr<SceneObject> body = SceneObject::Create("Body", entity);
  AddFootprint({0, 0, 0}, {1, 1}, body);
  // The footprint hangs two levels below the entity and has no switch of its own turned off in
  // either half of the test; what decides is which of its ancestors is off.
  entity->SetActive(false);
  Step();
  EXPECT_FALSE(Status(*overlay)) << "its entity is switched off";
  entity->SetActive(true);
  display->SetActive(false);
  overlay->OnDirty();
  Step();
  EXPECT_TRUE(Status(*overlay)) << "only its display is hidden";
}

TEST_F(IllegalAreas, AMirroredNeighbourIsTestedWithItsSidesSwapped) {
  const auto overlay = AddOverlay(AddFootprint({0, 0, 0}, {1, 1}));
  const auto neighbour = AddFootprint({1, 0.5f, 0}, {1, 3});  // from cell (1, 2) to (-1, 4)
  overlay->GetTransform()->SetPosition({-1, 1.5f, 0});        // on cell (-1, 4)
  Step();
  EXPECT_TRUE(Status(*overlay));
  // Mirroring swaps the axes: the cells are now (1, 2), (2, 3) and (3, 4), which leaves (-1, 4)
  // free.
  neighbour->GetTransform()->SetLocalScale({-1, 1, 1});  // now 3 x 1, along the first axis
  overlay->OnDirty();
  Step();
  EXPECT_FALSE(Status(*overlay));
  // The render object answers the mirrored owner with a -1 of its own, and the two cancel out.
  overlay->GetTransform()->SetLocalScale({-1, 1, 1});
  Step();
  EXPECT_EQ(overlay->RenderObject()->GetTransform()->LocalScale(), (Vec3{-1, 1, 1})) << "drawn unmirrored";
}

TEST_F(IllegalAreas, AShipModuleMovedAwayClearsTheOtherOneInTheSameFrame) {
  const auto hull = AddFootprint<ShipMultipleGridForIsometric>({0, 0, 0}, {2, 2});
  const auto first = AddOverlay<BuildGridIllegalAreaForShip>(hull);
  const auto module = AddFootprint<ShipMultipleGridForIsometric>({1, 0.5f, 0}, {2, 2});
  const auto second = AddOverlay<BuildGridIllegalAreaForShip>(module);
  Step(2);
  EXPECT_TRUE(Status(*first));
  EXPECT_TRUE(Status(*second));
  ASSERT_EQ(first->IllegalList().size(), 1u);
  // The hull stays where it is, so its overlay has no movement of its own to react to, and its
  // result would go stale without word from the module.
  module->GetTransform()->SetPosition({10, 0, 0});
  Step();
  EXPECT_FALSE(Status(*second));
  EXPECT_FALSE(Status(*first)) << "told by the module that moved";
  EXPECT_FALSE(Pieces(*first));
}

TEST_F(IllegalAreas, AModuleNotJoinedToTheMainShipIsRecolouredOnlyWhenThatChanges) {
  const auto hull = AddFootprint<ShipMultipleGridForIsometric>({0, 0, 0}, {2, 2});
  hull->gridColor = {0, 0, 1, 1};
  const Ptr<SceneObject> root = SceneObject::Create("Connectors", hull->Owner());
  const auto connector =
      SceneObject::Create("Bow", SceneObject::Create("Side", root))->AddComponent<BuildConnectorAndInfoForIsometric>();
  connector->SetUpdateCheckConnector(false);
  const auto overlay = hull->Owner()->AddComponent<BuildGridIllegalAreaForShipNotConnected>(
      [&](BuildGridIllegalAreaForShipNotConnected& each) {
        each.connectorRoot = root;
        each.illegalGridColor = {1, 0, 0, 1};
        each.statusStorage = tarnwick::AddBound<tarnwick::DPStorage>("DPStorageForBool");
      });
  Step();
  const auto status = [&] { return Cast<Boolean>(overlay->statusStorage->Value())->Value(); };
  EXPECT_TRUE(status());
  EXPECT_EQ(hull->gridColor, (Rgba{1, 0, 0, 1}));
  connector->SetConnector(SceneObject::Create("Main")->AddComponent<BuildConnectorForIsometric>());
  connector->SetConnectorToMain(true);
  Step();
  EXPECT_FALSE(status());
  EXPECT_EQ(hull->gridColor, (Rgba{0, 0, 1, 1}));
  // The overlay put the original blue back when the state changed. A colour set afterwards has to
  // survive further steps, which it would not if the overlay wrote its colour on every one.
  hull->gridColor = {0, 1, 0, 1};
  Step();
  EXPECT_EQ(hull->gridColor, (Rgba{0, 1, 0, 1})) << "no change of state, no recolouring";
}

TEST_F(IllegalAreas, CellsOutsideTheBuildAreaArePaintedOnceItIsBuilt) {
  SceneObject::Create("SceneManager")->AddComponent<SceneManager>([](SceneManager& manager) {
    manager.SetEnabled(false);
  });
  const Ptr<SceneObject> ground = SceneObject::Create("Ground");
  // The number 7 ties three things together: the ground with its configuration, the area and the
  // overlay that asks which cells are allowed.
  ground->AddComponent<InteractionTag>()->SetTag(7);
  ground->AddComponent<BuildAreaLineConfigForIsometric>([](BuildAreaLineConfigForIsometric& config) {
    config.isStatic = true;
    config.cellSize = {1, 0.5f};
    config.xStartPositions = {{-2, 2}, {-1, 1}, {0, 0}};
    config.xEndPositions = {{0, 4}, {1, 3}, {2, 2}};
    config.cells = {{0, 1}, {1, 2}, {-1, 2}, {0, 3}};
  });
  SceneObject::Create("Area")->AddComponent<BuildAreaLineForIsometric>([](BuildAreaLineForIsometric& area) {
    area.cellSize = {1, 0.5f};
    area.interactionTagId = 7;
  });
  // Three cells along the first axis: (0, 1) and (1, 2) are in the configured list, (2, 3) is not.
  const auto overlay = AddOverlay<BuildGridIllegalAreaForBuildArea>(AddFootprint({0, 0, 0}, {3, 1}));
  overlay->interactionTagId = 7;
  Settle();
  TakeErrors();  // the area has no tilemap layer to sort its outline by
  EXPECT_TRUE(Status(*overlay));
  ASSERT_TRUE(Pieces(*overlay));
  EXPECT_EQ(Pieces(*overlay)->Read().vertices[0].position, (Vec3{2, 1, 0})) << "only (2, 3) is outside";
  EXPECT_EQ(Pieces(*overlay)->Read().vertices.size(), 4u);
}

}  // namespace
}  // namespace project
