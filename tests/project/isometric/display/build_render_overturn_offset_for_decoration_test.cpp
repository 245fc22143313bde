/*
 * Checks that a decoration two levels below a building shifts by the building's flip offset when
 * its x scale turns negative, and returns when the sign turns back. The fixture builds a fresh
 * building, storage and decoration chain per call. The test then sets a scale, steps the runtime
 * and reads the local position, in that order.
 */
#include "binding/provider/storage/storage.h"
#include "engine/scene/transform.h"
#include "project/common.h"
#include "project/isometric/display/placement_markers.h"
#include "support/orvanta/runtime_fixture.h"

namespace project {
namespace {

class DecorationFlip : public RuntimeTest {
 protected:
  void SetUp() override { Start(); }

  /// A decoration under a storage, whose parent holds the building's flip with that grid and shift.
  static Ptr<SceneObject> Decoration(bool withGrid) {
    const Ptr<SceneObject> building = SceneObject::Create("Building");
    building->AddComponent<BuildRenderOverturnOffset>([&](BuildRenderOverturnOffset& flip) {
      if (withGrid) flip.buildGrid = building->GetTransform();
      // Both values are exact in binary, so the sums can be compared with plain equality.
      flip.offset = {0.5f, 0.25f};
    });
    const Ptr<SceneObject> storage = SceneObject::Create("Storage", building);
    storage->AddComponent<binding::DPStorageForInt64>();
    const Ptr<SceneObject> decoration = SceneObject::Create("Render", storage);
    decoration->GetTransform()->SetLocalPosition({1, 1, 0});
    // The lookup result is dereferenced at once, so this string must match a registered type.
    decoration->AddComponent(
        *TypeRegistry::Find("Project.Runtime.Scene.BuildRenderOverturnOffsetForDecorationBuildRenderOverturnOffset"));
    return decoration;
  }
};

TEST_F(DecorationFlip, AMirroredDecorationShiftsAndComesBackAtTheNextMirroring) {
  const Ptr<SceneObject> decoration = Decoration(true);
  const Ptr<Transform> transform = decoration->GetTransform();
  Step();
  transform->SetLocalScale({1, 1.000001f, 1});
  Step();
  EXPECT_EQ(transform->LocalPosition(), (Vec3{1, 1, 0})) << "below the tolerance";
  // Mirrored in x, the position gains the offset: 1 + 0.5 and 1 + 0.25.
  transform->SetLocalScale({-1, 1, 1});
  Step();
  EXPECT_EQ(transform->LocalPosition(), (Vec3{1.5f, 1.25f, 0}));
  transform->SetLocalScale({1, 1, 1});
  Step();
  EXPECT_EQ(transform->LocalPosition(), (Vec3{1, 1, 0}));

  const Ptr<SceneObject> gridless = Decoration(false);
  gridless->GetTransform()->SetLocalScale({-1, 1, 1});
  Step();
  EXPECT_EQ(gridless->GetTransform()->LocalPosition(), (Vec3{1, 1, 0})) << "no grid: never moves";
}

}  // namespace
}  // namespace project
