/*
 * Runs three data renderers in a live scene built from JSON snippets and checks the state they
 * leave on their targets. A property, a stored value or a moved transform is changed, an
 * RTEventListener or a direct Do() executes the renderer, and Step() lets the frames pass in which
 * the result shows. Targets keep their state between executions, so later checks in a test build
 * on earlier ones and its steps cannot be reordered.
 */
#include "display/render/components/camera.h"
#include "project/common.h"
#include "support/binding/binding_test.h"
#include "support/binding/screen_test.h"

namespace project {
namespace {

using testing::ElementsAre;

class SceneRenderers : public ScreenTest {};

// The sign of x follows Overturn while its size is kept. The walk over the targets ends at the
// first one whose sign is already right, so a later one is left alone even if its own sign
// differs.
TEST_F(SceneRenderers, AMirroredBuildingStopsAtTheFirstTargetThatHasItsScaleAlready) {
  Install("properties Shown = 1\n  Overturn = 268501312");
  const Ref<Entity> building = AddEntity("Subject");
  Set(building, "Overturn", false);
  Show(Format(R"("Uid": {{"components": {{"DPDefaultForInt64": {{"value": {0}}}}}}},
      "Front": {{"scale": [1, 1, 1]}}, "Back": {{"scale": [-2, 3, 1]}},
      "Mirror": {{"components": {{"DRBuildingXOverturn": {{"dataProvider": "/Uid", "targetTransforms": ["/Front", "/Back"]}},
        "RTEventListener": {{"dataRenderer": "."}}}}}})",
              building->Uid()));
  const auto scales = [&] {
    return Format("{0} {1}", Node("Front")->GetTransform()->LocalScale().x,
                  Node("Back")->GetTransform()->LocalScale().x);
  };
  EXPECT_EQ(scales(), "1 -2") << "the first target is as wanted, so the second is not looked at";
  Set(building, "Overturn", true);
  Step();
  // Front had to turn, so the walk went on to Back, whose -2 has the wanted sign and stays.
  EXPECT_EQ(scales(), "-1 -2");
  Set(building, "Overturn", false);
  Step();
  // Both signs differ from the wanted one here: -1 becomes 1 and -2 becomes 2.
  EXPECT_EQ(scales(), "1 2");
  // Moved by something else, the second target keeps its scale while the first needs no change.
  Node("Back")->GetTransform()->SetLocalScale({-5, 1, 1});
  // The building's value has not changed, so the renderer is run by hand.
  Part<DataRenderer>("Mirror").Do();
  Step();
  EXPECT_EQ(scales(), "1 -5");
}

TEST_F(SceneRenderers, SeveralComponentsAreSwitchedTogether) {
  Show(R"("On": {"components": {"DPStorageForBool": {}}},
      "A": {"components": {"Image": {}}}, "B": {"components": {"Image": {}}},
      "C": {"components": {"Image": {}}}, "D": {"components": {"Image": {}}},
      "Shown": {"components": {"DRComponentEnableMultiple": {"dataProvider": "/On", "targetComponent": ["/A:Image", "/B:Image"],
        "hideOnDefault": false}, "RTEventListener": {"dataRenderer": "."}}},
      "Hidden": {"components": {"DRComponentEnableMultiple": {"dataProvider": "/On", "targetComponent": ["/C:Image"]}}},
      "Left": {"components": {"DRComponentEnableMultiple": {"dataProvider": "/On", "targetComponent": ["/D:Image"],
        "hideOnDefault": false}}})");
  // Before any value reaches them, targets are hidden unless told otherwise.
  EXPECT_FALSE(Part<Image>("C").Enabled());
  // D's renderer has no listener and leaves it shown. A has the same hideOnDefault but a listener,
  // and the storage that holds nothing yet switches it off.
  EXPECT_TRUE(Part<Image>("D").Enabled());
  EXPECT_FALSE(Part<Image>("A").Enabled());
  Store("On", true);
  EXPECT_TRUE(Part<Image>("A").Enabled());
  EXPECT_TRUE(Part<Image>("B").Enabled());
}

}  // namespace
}  // namespace project

namespace project {
namespace {

TEST_F(SceneRenderers, AFormObjectIsKeptOverAWorldPointAndMovedBackWhenPushed) {
  const Ptr<SceneObject> camera = SceneObject::Create("Camera");
  camera->SetTag(std::string(Camera::kMainTag));
  camera->AddComponent<Camera>();
  // The camera faces the world point (0, 0) straight on, so the point falls on the middle of the
  // screen and the marker's place is the offset alone, (30, -20).
  camera->GetTransform()->SetPosition({0, 0, -10});
  Show(R"("Marker": {})");
  const Ptr<Transform> marker = Node("Marker")->GetTransform();
  const Ptr<DataRenderer> follow = AddBound<DataRenderer>("Tarnwick.DataRenderer.DRTransformPositionForScreenPosition",
                                                          {{"dataProvider", Given(Vector2::New(Vec2{0, 0}))},
                                                           {"targetTransform", Weak<Transform>(marker)},
                                                           {"offset", Vec2{30, -20}}});
  Settle();
  follow->Do();
  Step(3);
  EXPECT_EQ(marker->Position(), (Vec3{30, -20, 0}));
  // Pushed aside by something else: the frames leave it, until the next execution puts it back.
  marker->SetPosition({100, 100, 0});
  Step(2);
  EXPECT_EQ(marker->Position(), (Vec3{100, 100, 0}));
  follow->Do();
  Step(2);
  EXPECT_EQ(marker->Position(), (Vec3{30, -20, 0}));
  // A drift is measured in the plane: under 0.005 along each axis, but not in all.
  marker->SetPosition({30.004f, -19.996f, 0});
  // Being 0.004 off on both axes is a distance of about 0.0057, which is over 0.005, so the marker
  // is put back. A check of each axis by itself would have left it.
  follow->Do();
  Step(2);
  EXPECT_EQ(marker->Position(), (Vec3{30, -20, 0}));
}

}  // namespace
}  // namespace project
