/*
 * Tests the diamond mesh that a grid draws and how grids share it. ReBuild looks for a pooled mesh
 * with the same corners, colour and outline before it makes one, then calls the handler and the
 * event. With merging allowed, Combine gathers the visible grids into one object for each sorting
 * order. The pool and the merge switch are static and so outlive a single grid.
 */
#include "project/isometric/build/build_grid.h"
#include "display/render/material.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "project/common.h"
#include "support/orvanta/runtime_fixture.h"

namespace project {
namespace {

class BuildGrid : public RuntimeTest {
 protected:
  void SetUp() override { Start(); }
  // The switch is static, so it is turned off for the next test; the steps give the merged objects
  // time to go.
  void TearDown() override {
    BuildGridForIsometric::SetAllowMergeMesh(false);
    Step(2);
  }
  // A grid has no mesh until ReBuild is called, so a test can still change its fields after this
  // returns.
  static Ptr<BuildGridForIsometric> Add(Rgba color = Rgba::White(), float outline = 0) {
    return SceneObject::Create("Grid")->AddComponent<BuildGridForIsometric>([&](BuildGridForIsometric& grid) {
      grid.gridSize = {1, 0.5f};
      grid.gridColor = color;
      grid.OutlineWidth = outline;
    });
  }
};

TEST_F(BuildGrid, EqualDiamondsShareOneMeshAndARecolouredOneTakesAnother) {
  const auto a = Add(), b = Add();
  a->ReBuild();
  b->ReBuild();
  ASSERT_TRUE(a->Mesh());
  EXPECT_TRUE(Same(a->Mesh(), b->Mesh()));
  const Ref<SharedMesh> shared = a->Mesh();
  EXPECT_EQ(shared->Read().vertices.size(), 4u);
  EXPECT_EQ(shared->Read().indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
  EXPECT_EQ(shared->Read().vertices[1].position, (Vec3{0, 1, 0})) << "left, top, right, bottom";

  // The new colour must lead to another mesh and not to a write into the shared one, or the first
  // grid would change colour too.
  b->gridColor = {1, 0, 0, 1};
  b->ReBuild();
  EXPECT_FALSE(Same(b->Mesh(), shared));
  EXPECT_TRUE(Same(a->Mesh(), shared));
  EXPECT_EQ(shared->Read().vertices[0].color, Rgba32::White()) << "a pooled mesh never changes";
}

TEST_F(BuildGrid, ADiamondSharesTheMeshOfOneWhoseCornersAreUnderAHundredthAway) {
  struct Case {
    float width;
    bool shared;
  };
  // Against a flat diamond, whose side corners the width moves by exactly itself.
  const Case cases[] = {{0.001f, true}, {0.01f, false}, {1, false}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    const float height = static_cast<float>(i + 1);  // its own pair of meshes for each case
    const auto flat = Add(), wide = Add();
    flat->gridSize = {0, height};
    wide->gridSize = {cases[i].width, height};
    flat->ReBuild();
    wide->ReBuild();
    EXPECT_EQ(Same(flat->Mesh(), wide->Mesh()), cases[i].shared) << cases[i].width;
  }
}

TEST_F(BuildGrid, OutlinedGridsGetTheBandAndShareOnlyWithTheSameOutline) {
  const auto plain = Add(), outlined = Add(Rgba::White(), 0.1f), again = Add(Rgba::White(), 0.1f);
  const auto wider = Add(Rgba::White(), 0.2f);
  for (const auto& grid : {plain, outlined, again, wider}) grid->ReBuild();
  const Mesh& band = outlined->Mesh()->Read();
  // The first four vertices are the inset diamond. The 30 indices make ten triangles: two fill
  // that diamond and eight make the four sides of the band.
  ASSERT_EQ(band.vertices.size(), 12u);
  EXPECT_EQ(band.indices.size(), 30u);
  EXPECT_EQ(band.vertices[0].position, (Vec3{-0.9f, 0.5f, 0})) << "inset by the width";
  EXPECT_EQ(band.vertices[1].position, (Vec3{0, 0.95f, 0})) << "and by half of it vertically";
  EXPECT_FALSE(Same(plain->Mesh(), outlined->Mesh()));
  EXPECT_TRUE(Same(outlined->Mesh(), again->Mesh())) << "an outlined mesh is found again";
  EXPECT_FALSE(Same(outlined->Mesh(), wider->Mesh()));
  const size_t made = BuildGridForIsometric::SharedMeshCount();
  outlined->ReBuild();
  EXPECT_EQ(BuildGridForIsometric::SharedMeshCount(), made) << "redrawing adds nothing";
}

TEST_F(BuildGrid, TheRebuildHandlerRunsBeforeTheEventAfterTheOneCellMesh) {
  const auto grid = Add();
  std::vector<std::string> order;
  grid->OnRebuild = [&] { order.push_back(grid->Mesh() ? "handler after mesh" : "handler without mesh"); };
  const Subscription event = grid->OnRebuildEvent.Subscribe([&] { order.push_back("event"); });
  grid->ReBuild();
  EXPECT_EQ(order, (std::vector<std::string>{"handler after mesh", "event"}));
  // The handler refers to local variables, so it is cleared before they go out of scope.
  grid->OnRebuild = nullptr;
}

TEST_F(BuildGrid, MergingMakesOneObjectPerOrderAndLeavesHiddenGridsOut) {
  Add();
  const auto b = Add(), c = Add(), hidden = Add();
  // A different order puts this grid into a merged object of its own, which gives two objects in
  // all.
  c->Owner()->FindComponent<MeshRenderer>()->sortingOrder = 3;
  b->GetTransform()->SetPosition({5, 0, 0});
  hidden->Visible = false;
  BuildGridForIsometric::SetAllowMergeMesh(true);
  BuildGridForIsometric::Combine();
  // The second call must not add a second set of objects.
  BuildGridForIsometric::Combine();
  Step(2);
  ASSERT_EQ(BuildGridForIsometric::CombinedObjectCount(), 2u);
  Weak<SceneObject> merged;  // held across frames
  for (const Ptr<SceneObject>& root : Scene::Persistent()->Roots()) {
    if (root->Name() == "BuildGridForIsometric" && root->FindComponent<MeshRenderer>()->sortingOrder == 0)
      merged = root;
  }
  ASSERT_TRUE(merged);
  const Mesh& mesh = merged->FindComponent<MeshRenderer>()->mesh->Read();
  EXPECT_EQ(mesh.vertices.size(), 8u) << "a and b, not the hidden one";
  // Four vertices for each grid, so the fifth is the left corner of the second one: (-1, 0.5)
  // moved by 5 is (4, 0.5).
  EXPECT_EQ(mesh.vertices[4].position, (Vec3{4, 0.5f, 0})) << "b where it stands";

  BuildGridForIsometric::SetAllowMergeMesh(false);
  Step(2);
  EXPECT_EQ(BuildGridForIsometric::CombinedObjectCount(), 0u);
  // The weak pointer has become empty, so the object itself is gone and not just left out of the
  // count.
  EXPECT_FALSE(merged);
}

}  // namespace
}  // namespace project
