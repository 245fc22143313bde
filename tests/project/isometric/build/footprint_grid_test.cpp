/*
 * Runs footprint components inside a started runtime and checks the grid component they draw
 * through: mesh corners, colour, sorting layer and enabled state. Several footprints on one object
 * write to one shared grid, so the order in which they draw and are disabled decides what it
 * shows. The second fixture puts alignment components next to a build area with the same tag and
 * lets frames pass, because the snapping to lattice vertices happens during Step and not when the
 * component is added.
 */
#include "project/isometric/build/footprint_grid.h"
#include "display/physics/colliders.h"
#include "engine/scene/transform.h"
#include "project/common.h"
#include "project/isometric/build/build_area.h"
#include "project/isometric/build/build_grid.h"
#include "project/isometric/build/grid_alignment.h"
#include "project/scene/scene_manager.h"
#include "project/tilemap/tilemap_collider_combine.h"
#include "support/orvanta/runtime_fixture.h"

namespace project {
namespace {

using Building = BuildMultipleGridForIsometric;
using testing::ElementsAre;

class FootprintGrids : public RuntimeTest {
 protected:
  void SetUp() override { Start(); }
  // The callback fills in gridSize, gridColor and size as the component is added, before the first
  // Step draws with them.
  static Ptr<Building> AddBuilding(Ptr<SceneObject> object, Rgba color, Vec2i size = {2, 3}) {
    return object->AddComponent<Building>([&](Building& footprint) {
      footprint.gridSize = {1, 0.5f};
      footprint.gridColor = color;
      footprint.size = size;
    });
  }
  static std::vector<Vec3> Corners(const BuildGridForIsometric& grid) {
    std::vector<Vec3> corners;
    for (const auto& vertex : grid.Mesh()->Read().vertices) corners.push_back(vertex.position);
    return corners;
  }
};

// One cell of size.x moves a corner by (1, 0.5) and one of size.y by (-1, 0.5). For size (2, 3)
// the right corner is (2, 1), the left one (-3, 1.5) and the top one their sum, (-1, 2.5); the
// bottom corner stays at the origin.
TEST_F(FootprintGrids, AFootprintDrawsItsDiamondAndRegistersWhileItLives) {
  const Ptr<SceneObject> object = SceneObject::Create("House");
  const auto footprint = AddBuilding(object, Rgba::White());
  const auto carpet = SceneObject::Create("Rug")->AddComponent<DecorationCarpetMultipleGridForIsometric>();
  SceneObject::Create("Hull")->AddComponent<ShipMultipleGridForIsometric>();
  ASSERT_EQ(IBuildMultipleGridForIsometric::ObjectList().size(), 2u) << "ship footprints are never listed";
  EXPECT_TRUE(carpet->IsCarpet());
  EXPECT_FALSE(footprint->IsCarpet());
  Step();
  // left, top, right, bottom
  EXPECT_THAT(Corners(*footprint->Grid()), ElementsAre(Vec3{-3, 1.5f, 0}, Vec3{-1, 2.5f, 0}, Vec3{2, 1, 0}, Vec3{}));
  // No Step follows: SetSize has to redraw the mesh by itself.
  footprint->SetSize({1, 1});
  EXPECT_THAT(Corners(*footprint->Grid()), ElementsAre(Vec3{-1, 0.5f, 0}, Vec3{0, 1, 0}, Vec3{1, 0.5f, 0}, Vec3{}));
  DestroyNow(object);
  // The rug is the one that stays listed; destroying the house took its footprint out of the list.
  EXPECT_EQ(IBuildMultipleGridForIsometric::ObjectList().size(), 1u);
}

/// The grid of a new footprint of layer 7 on an object whose grid stands on layer 3.
template <class Footprint>
Ptr<BuildGridForIsometric> GridOfNew(const std::string& name) {
  const Ptr<SceneObject> object = SceneObject::Create(name);
  // The grid is there before the footprint and starts on another layer, so a 7 read back from it
  // can only have come from the footprint.
  object->AddComponent<BuildGridForIsometric>([](BuildGridForIsometric& grid) { grid.sortingLayer = 3; });
  return object->AddComponent<Footprint>([](Footprint& footprint) { footprint.sortingLayer = 7; })->Grid();
}

TEST_F(FootprintGrids, AShipFootprintSetsItsGridOnlyWhenItDraws) {
  const Ptr<BuildGridForIsometric> hull = GridOfNew<ShipMultipleGridForIsometric>("Hull");
  const Ptr<BuildGridForIsometric> house = GridOfNew<Building>("House");
  EXPECT_EQ(house->sortingLayer, 7) << "a listed footprint sets its grid as it is created";
  EXPECT_EQ(hull->sortingLayer, 3);
  Step();
  EXPECT_EQ(hull->sortingLayer, 7);
}

// Both footprints sit on one object, so first->Grid() is also the grid that second draws to.
// Disabling one of them must not hide the grid while the other is still enabled.
TEST_F(FootprintGrids, FootprintsSharingAGridHandTheirColourOnAndTheLastOneDarkensIt) {
  const Ptr<SceneObject> object = SceneObject::Create("House");
  const Rgba red{1, 0, 0, 1}, green{0, 1, 0, 1};
  const auto first = AddBuilding(object, red), second = AddBuilding(object, green);
  Step();
  const Ptr<BuildGridForIsometric> grid = first->Grid();
  EXPECT_EQ(grid->Mesh()->Read().vertices[0].color, Rgba32::From(green)) << "drawn last";
  second->SetEnabled(false);
  EXPECT_TRUE(grid->Enabled());
  EXPECT_EQ(grid->gridColor, red) << "the other one's colour";
  EXPECT_EQ(grid->Mesh()->Read().vertices[0].color, Rgba32::From(green)) << "the colour shows at the next redraw";
  // Disabling second changed only the grid's gridColor field; the vertices keep green until this
  // rebuild writes red into them.
  first->ReBuild();
  EXPECT_EQ(grid->Mesh()->Read().vertices[0].color, Rgba32::From(red));
  first->SetEnabled(false);
  // second is already off here, so this call repeats an earlier one; the grid goes off once
  // neither footprint is enabled.
  second->SetEnabled(false);
  EXPECT_FALSE(grid->Enabled());
}

// Width, height and colour are read before the first Step, with nothing configured, so they are
// the component's own defaults.
TEST_F(FootprintGrids, ASpriteGridHidesFromItsFirstFrame) {
  const auto sprite = SceneObject::Create("Sprite")->AddComponent<SpriteGridForIsometric>();
  EXPECT_FLOAT_EQ(sprite->Width(), 0.3f);
  EXPECT_FLOAT_EQ(sprite->Height(), 0.15f);
  const Ptr<BuildGridForIsometric> grid = sprite->Owner()->FindComponent<BuildGridForIsometric>();
  EXPECT_EQ(grid->gridColor, (Rgba{0, 1, 1, 1}));
  Step();
  EXPECT_FALSE(sprite->Enabled());
  EXPECT_FALSE(grid->Enabled());
}

class Alignments : public FootprintGrids {
 protected:
  static Ptr<BuildAreaLineForIsometric> AddArea(Ptr<SceneObject> parent = nullptr) {
    SceneObject::Create("SceneManager")->AddComponent<SceneManager>([](SceneManager& manager) {
      manager.SetEnabled(false);
    });
    return SceneObject::Create("Area", parent)
        ->AddComponent<BuildAreaLineForIsometric>([](BuildAreaLineForIsometric& area) {
          area.cellSize = {1, 0.5f};
          // The tag has to equal the one that AddAlignment sets, since an alignment looks for an
          // area of its own tag.
          area.interactionTagId = 7;
        });
  }
  static Ptr<BuildGridAlignmentForIsometric> AddAlignment(Ptr<SceneObject> parent, Vec3 at) {
    const Ptr<SceneObject> object = SceneObject::Create("Aligned", parent);
    object->GetTransform()->SetPosition(at);
    return object->AddComponent<BuildGridAlignmentForIsometric>(
        [](BuildGridAlignmentForIsometric& alignment) { alignment.interactionTagId = 7; });
  }
};

// The offset point starts at (3.8, 1.35), 0.4 from the vertex (4, 1) and farther from the others.
// Taking the offset (0.5, 0.25, 2) off (4, 1, 0) gives (3.5, 0.75, -2). The parent must settle
// before its child: a child aligned first would be carried off its vertex by the parent's move of
// (0.2, -0.35). The same move takes the child's z to -7, and its own alignment brings it back to
// 0.
TEST_F(Alignments, AnOffsetPointLandsOnAVertexAndChildrenFollow) {
  AddArea();
  const auto alignment = AddAlignment(nullptr, {3.3f, 1.1f, 5});
  const Ptr<SceneObject> marker = SceneObject::Create("Offset", alignment->Owner());
  marker->GetTransform()->SetLocalPosition({0.5f, 0.25f, 2});
  alignment->offsetTransform = marker;
  const auto child = AddAlignment(alignment->Owner(), {0.4f, 0.1f, 0});
  Step();
  EXPECT_TRUE(alignment->Initialized());
  EXPECT_TRUE(child->Initialized());
  EXPECT_EQ(alignment->GetTransform()->Position(), (Vec3{3.5f, 0.75f, -2})) << "the vertex (4, 1) less the offset";
  EXPECT_EQ(child->GetTransform()->Position(), (Vec3{1, -0.5f, 0})) << "moved along to (0.6, -0.25), then aligned";
}

TEST_F(Alignments, WaitsForAnAreaOfItsSceneAndGivesUpWithoutOne) {
  const auto lonely = AddAlignment(nullptr, {0.3f, 0.1f, 0});
  Step(2);
  EXPECT_FALSE(lonely->Initialized());
  AddArea();
  Step(2);
  EXPECT_FALSE(lonely->Initialized()) << "it found no area of its tag, so it never tried again";

  const Ptr<SceneObject> layer = SceneObject::Create("Layer");
  // triggerLayer is a bit mask while SetLayer takes an index, so 1u << 3 matches the object on
  // layer 3.
  layer->AddComponent<TilemapColliderCombine2D>(
      [](TilemapColliderCombine2D& combine) { combine.triggerLayer = 1u << 3; });
  const Ptr<SceneObject> house = SceneObject::Create("House", layer);
  const Ptr<SceneObject> trigger = SceneObject::Create("Trigger", house);
  trigger->SetLayer(3);
  trigger->AddComponent<PolygonCollider>();
  SceneObject::Create("Body", house)->AddComponent<PolygonCollider>();
  // Adding the component is enough to switch the trigger's collider off; no frame runs before the
  // checks.
  house->AddComponent<BuildGridAlignmentForIsometric>();
  EXPECT_FALSE(trigger->FindComponent<PolygonCollider>()->Enabled()) << "on the layer's trigger layer";
  EXPECT_TRUE(house->FindChild("Body")->FindComponent<PolygonCollider>()->Enabled());
}

// An area that exists but sits under an inactive parent keeps the alignment waiting, whereas
// finding no area at all makes it give up.
TEST_F(Alignments, WaitsForAnAreaOfItsSceneThatHasNotWokenYet) {
  const Ptr<SceneObject> asleep = SceneObject::Create("Asleep");
  asleep->SetActive(false);
  AddArea(asleep);
  const auto alignment = AddAlignment(nullptr, {3.3f, 1.1f, 0});
  Step(3);
  EXPECT_FALSE(alignment->Initialized());
  asleep->SetActive(true);
  Step(2);
  EXPECT_TRUE(alignment->Initialized());
  // From (3.3, 1.1) the vertex (3, 1.5) is 0.5 away and (4, 1) about 0.71, so the first one wins.
  EXPECT_EQ(alignment->GetTransform()->Position(), (Vec3{3, 1.5f, 0}));
}

}  // namespace
}  // namespace project
