/*
 * Checks the renderers that draw and place a building's footprint on an isometric grid. A
 * footprint draws a four-cornered mesh from its own size or, when bound to an entity, from the
 * size of the entity's capsule resource. A second renderer swaps the footprint's sides when
 * mirrored, and a third moves a house so that its grid lands on a lattice point. The fixture logs
 * in with one Wood, whose table size of 3 by 1 differs from the default footprint of 2 by 3.
 */
#include "project/bound/building/build_grid_renderers.h"
#include "project/common.h"

#include "engine/scene/transform.h"
#include "project/isometric/build/build_grid.h"
#include "project/isometric/build/footprint_grid.h"
#include "rules/logic/properties.schema.h"
#include "support/binding/binding_test.h"
#include "support/rules/feature_test.h"

namespace project {
namespace {

using binding::AddBound;
using binding::Given;
using testing::ElementsAre;

class BuildGridRenderers : public logic::FeatureTest {
 protected:
  void SetUp() override {
    StartFeature("CAPSULE_RESOURCE_UID", R"(
table ResourceSceneEditTable
  Wood  size=[3, 1]
)");
    LogIn({{"Wood", 1}});  // uid 1
  }
  static std::vector<Vec3> Corners(const BuildGridForIsometric& grid) {
    std::vector<Vec3> corners;
    for (const auto& vertex : grid.Mesh()->Read().vertices) corners.push_back(vertex.position);
    return corners;
  }
  Ptr<DRBuildMultipleGridForIsometric> Footprint(binding::FieldValues more = {}) {
    std::vector<std::pair<std::string_view, Any>> fields{{"gridSize", Vec2{1, 0.5f}}, {"size", Vec2i{2, 3}}};
    // Extra fields are set after the defaults, so an extra of the same name would win.
    fields.insert(fields.end(), more.begin(), more.end());
    const Ptr<SceneObject> object = SceneObject::Create("House");
    const auto footprint = Cast<DRBuildMultipleGridForIsometric>(
        binding::AddComponentByName("DRBuildMultipleGridForIsometric", {}, object));
    for (const auto& [name, value] : fields) binding::SetField(*footprint, name, value);
    return footprint;
  }
};

TEST_F(BuildGridRenderers, AFootprintDrawsItsSizeOrItsEntitysCapsuleAndStaysListed) {
  // One cell along the first side is a step of (1, 0.5), one along the second (-1, 0.5). A size of
  // 2 by 3 puts the right corner at (2, 1), the left at (-3, 1.5) and the top at their sum, (-1,
  // 2.5).
  const auto plain = Footprint();
  Step();
  // left, top, right, bottom
  EXPECT_THAT(Corners(*plain->Grid()), ElementsAre(Vec3{-3, 1.5f, 0}, Vec3{-1, 2.5f, 0}, Vec3{2, 1, 0}, Vec3{}));
  plain->SetEnabled(false);
  EXPECT_FALSE(plain->Grid()->Enabled());
  EXPECT_TRUE(std::ranges::any_of(IBuildMultipleGridForIsometric::ObjectList(), [&](const auto& each) {
    return each.Get() == plain.Get();
  })) << "listed while disabled";

  const Ref<Entity> house = AddEntity("Subject", {{Prop::CAPSULE_RESOURCE_UID, 1}});
  // The provider carries the entity's uid; from there the way leads over its capsule property, 1,
  // to the Wood and its table row.
  const auto capsule = Footprint({{"dataProvider", Given(Int64::New(house->Uid()))}});
  AddBound<Component>("RTEventListener", {{"dataRenderer", Ptr<Component>(capsule)}});
  Settle();
  EXPECT_THAT(Corners(*capsule->Grid()), ElementsAre(Vec3{-1, 0.5f, 0}, Vec3{2, 2, 0}, Vec3{3, 1.5f, 0}, Vec3{}))
      << "the table's 3 by 1";
  // The capsule changes only what is drawn; the size field keeps its own value.
  EXPECT_EQ(capsule->Size(), (Vec2i{2, 3}));
  const Ref<Entity> bare = AddEntity("Subject", {});
  // Without a capsule the mesh collapses to the origin and does not fall back to 2 by 3.
  const auto none = Footprint({{"dataProvider", Given(Int64::New(bare->Uid()))}});
  AddBound<Component>("RTEventListener", {{"dataRenderer", Ptr<Component>(none)}});
  Settle();
  EXPECT_THAT(Corners(*none->Grid()), ElementsAre(Vec3{}, Vec3{}, Vec3{}, Vec3{})) << "an entity without a capsule";
  DestroyNow(capsule->Owner());
  EXPECT_FALSE(std::ranges::any_of(IBuildMultipleGridForIsometric::ObjectList(),
                                   [&](const auto& each) { return each.Get() == capsule.Get(); }));
}

TEST_F(BuildGridRenderers, OverturningSwapsTheSidesWithoutCompounding) {
  const auto footprint = Footprint();
  const Ref<Boolean> mirrored = Boolean::New(true);
  const auto overturn =
      AddBound<Component>("DRBuildMultipleGridOverturnXForIsometric",
                          {{"dataProvider", Given(mirrored)}, {"buildGrid", Ptr<Component>(footprint)}});
  AddBound<Component>("RTEventListener", {{"dataRenderer", overturn}});
  Settle();
  EXPECT_EQ(footprint->Size(), (Vec2i{3, 2}));
  // The repeated true is the point: swapping the present size a second time would give 2 by 3
  // again, so the swap has to start from the original size.
  for (const bool each : {false, true, true, false}) {
    OnWorker([&] { mirrored->SetValue(each); });
    Settle();
    EXPECT_EQ(footprint->Size(), each ? (Vec2i{3, 2}) : (Vec2i{2, 3}));
  }
}

TEST_F(BuildGridRenderers, APositionResetPutsTheGridOnTheNearestLatticePoint) {
  const Ptr<SceneObject> house = SceneObject::Create("House");
  const Ptr<SceneObject> grid = SceneObject::Create("Grid", house);
  grid->GetTransform()->SetLocalPosition({0.5f, 0.25f, 0});
  // With the child's offset the grid stands at (3.6, 1.3). The lattice point (4, 1) is 0.5 away,
  // the next candidate (3, 1.5) about 0.63.
  house->GetTransform()->SetPosition({3.1f, 1.05f, 7});
  const auto reset = AddBound<DataRenderer>(
      "DRBuildGridPositionReset", {{"gridTransform", grid->GetTransform()}, {"gridSize", Vec2{1, 0.5f}}}, house);
  Settle();
  reset->Do();
  EXPECT_EQ(grid->GetTransform()->Position(), (Vec3{4, 1, 7}));
  // The house moves by the same (0.4, -0.3) as the grid, so the child's offset and the depth of 7
  // are kept.
  EXPECT_EQ(house->GetTransform()->Position(), (Vec3{3.5f, 0.75f, 7}));
  reset->Do();
  EXPECT_EQ(house->GetTransform()->Position(), (Vec3{3.5f, 0.75f, 7})) << "already on a point";
}

}  // namespace
}  // namespace project
