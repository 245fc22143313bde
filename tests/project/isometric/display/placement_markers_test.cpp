#include "project/isometric/display/placement_markers.h"
#include "engine/scene/transform.h"
#include "project/common.h"
#include "support/orvanta/runtime_fixture.h"

namespace project {
namespace {

class PlacementMarkers : public RuntimeTest {
 protected:
  void SetUp() override { Start(); }
};

TEST_F(PlacementMarkers, ATurnedOverObjectShiftsByTheOffsetAndBackAtTheNextTurn) {
  const Ptr<SceneObject> object = SceneObject::Create("House");
  object->GetTransform()->SetLocalPosition({1, 1, 0});
  const auto overturn = object->AddComponent<BuildRenderOverturnOffset>([&](BuildRenderOverturnOffset& each) {
    each.buildGrid = object->GetTransform();
    each.offset = {0.5f, 0.25f};
  });
  Step();
  EXPECT_EQ(object->GetTransform()->LocalPosition(), (Vec3{1, 1, 0})) << "no turn yet";
  object->GetTransform()->SetLocalScale({1, 1.000001f, 1});
  Step();
  EXPECT_EQ(object->GetTransform()->LocalPosition(), (Vec3{1, 1, 0})) << "below the tolerance";
  object->GetTransform()->SetLocalScale({-1, 1, 1});
  Step();
  EXPECT_EQ(object->GetTransform()->LocalPosition(), (Vec3{1.5f, 1.25f, 0}));
  object->GetTransform()->SetLocalScale({1, 1, 1});
  Step();
  EXPECT_EQ(object->GetTransform()->LocalPosition(), (Vec3{1, 1, 0}));
  EXPECT_EQ(overturn->offset, (Vec2{0.5f, 0.25f})) << "its authored sign again";

  overturn->buildGrid = nullptr;
  object->GetTransform()->SetLocalScale({-1, 1, 1});
  Step();
  EXPECT_EQ(object->GetTransform()->LocalPosition(), (Vec3{1, 1, 0})) << "without a grid, turns are ignored";
}

}  // namespace
}  // namespace project
