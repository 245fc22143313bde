/*
 * Builds small object trees from JSON under a form's canvas and checks the helper components on
 * them: click passing, position and scale followers, and the manager that hides the main form.
 * Build instantiates the tree and steps one frame, so the components have started before a test
 * changes anything. The tests then change a transform, a lens or a monitor and step again, since
 * most helpers react on a frame. The main form tests read the outcome from global variables they
 * declare themselves.
 */
#include "display/camera/virtual_camera.h"
#include "display/render/components/camera.h"
#include "display/ui/widgets/button.h"
#include "orvanta/data_structure/scalar.h"
#include "project/base/global_variable.h"
#include "project/base/transform_changed_receiver.h"
#include "project/bound/camera/camera_transform_manager.h"
#include "project/common.h"
#include "project/ui/main_form_visible_manager.h"
#include "support/forms/form_fixture.h"
#include "toolkit/gesture/touch_gestures_manager.h"

namespace project {
namespace {

class SceneHelpers : public FormTest {
 protected:
  void SetUp() override {
    content.Write("gestures.template", R"({"components": {
        "TapRecognizer": {}, "SwipeRecognizer": {}, "LongPressRecognizer": {}, "PinchRecognizer": {}}})");
    // The recognizers are in the scene before the gestures manager starts.
    AssetManager::InstantiateAsset("gestures");
    StartForms<TouchGesturesManager>();
  }

  /// Puts them under the canvas, and steps a frame.
  void Build(std::string_view children) {
    // The template has one fixed name, and each test builds once.
    content.Write("all.template",
                  R"({"components": {"RectTransform": {}}, "children": {)" + std::string(children) + "}}");
    // Paths given to Find start below this object, which is why "Hen/Name" needs no root in front.
    m_All = AssetManager::InstantiateAsset("all", root);
    Step();
  }
  Ptr<SceneObject> Find(std::string_view path) const { return m_All->FindChild(path); }
  Ptr<Transform> Pose(std::string_view path) const { return Find(path)->GetTransform(); }
  Ptr<RectTransform> Box(std::string_view path) const { return RectTransform::Of(Find(path)); }

 private:
  Weak<SceneObject> m_All;
};

TEST_F(SceneHelpers, ClicksArePassedOnEvenInACircle) {
  Build(R"("Door": {"components": {"Button": {}, "ClickPass": {"target": "../Bell"}}},
    "Bell": {"components": {"RectTransform": {"anchoredPosition": [300, 0]}, "ClickPass": {"target": "../Door"}}})");
  int clicks = 0;
  Find("Door")->FindComponent<Button>()->OnClick.Add([&] { ++clicks; });
  // Bell passes the click to Door, whose own pass points back at Bell. The round has to end there:
  // without a guard it would never return, and a second lap would count two clicks.
  Click(Find("Bell"));
  EXPECT_EQ(clicks, 1);
}

TEST_F(SceneHelpers, PositionsFollow) {
  Build(R"("Boat": {"position": [3, 4]},
    "Wake": {"components": {"TransformPositionSync": {"targetTransform": "../Boat"}, "TransformChangedReceiver": {}}},
    "Buoy": {"components": {"PositionFollowerOnEnable": {"target": "../Boat"}}},
    "Flag": {"position": [1, 1], "components": {"TransformLocalPosition": {"localPosition": [7, 7]}}})");
  std::vector<Vec3> moves;
  // Added after Build's frame, so the first alignment with the boat at (3, 4) is not recorded.
  Find("Wake")->FindComponent<TransformChangedReceiver>()->OnPositionChanged.Add(
      [&](Ptr<SceneObject>, Vec3 position) { moves.push_back(position); });
  Pose("Boat")->SetPosition({5, 6, 0});
  Step(3);
  // Three frames but one entry: a position that stays the same is not announced again.
  EXPECT_THAT(moves, testing::ElementsAre(Vec3{5, 6, 0}));
  // Buoy took the boat's place when it was enabled and does not follow it afterwards.
  EXPECT_EQ(Pose("Buoy")->Position(), (Vec3{3, 4, 0}));

  EXPECT_EQ(Pose("Flag")->LocalPosition(), (Vec3{1, 1, 0}));
  // The component applies its position when its fields change, not at the start. It is reached as
  // the last one on the object, so Flag must have no component listed after it.
  Find("Flag")->ComponentsView().back()->NotifyFieldsChanged();
  EXPECT_EQ(Pose("Flag")->LocalPosition(), (Vec3{7, 7, 0}));
}

TEST_F(SceneHelpers, ScalesAreCorrected) {
  Build(R"("Hen": {"scale": [-2, 4, 0], "children": {
      "Name": {"scale": [2, 2, 1], "components": {"TransformScaleKeepPositive": {}}},
      "Icon": {"components": {"TransformScaleIgnoreParentScale": {}}}}},
    "Eye": {"tag": "MainCamera", "components": {"Camera": {}, "CameraBrain": {}},
      "children": {"Virtual": {"components": {"VirtualCamera": {"lens": {"orthographicSize": 10.4}}}}}},
    "Cameras": {"components": {"CameraTransformManager": {}}},
    "Seed": {"scale": [-1, 1, 1], "components": {"TransFormLocalScaleForPlantingUI": {}}})");
  Step(2);
  // The parent's x is negative, so the local x is turned to -2 and the product is a positive 4.
  EXPECT_EQ(Pose("Hen/Name")->LocalScale(), (Vec3{-2, 2, 1}));
  // The inverse of the parent's scale: 1 / -2 and 1 / 4. The parent's z is 0 and has no inverse,
  // so 0 is used.
  EXPECT_EQ(Pose("Hen/Icon")->LocalScale(), (Vec3{-0.5f, 0.25f, 0}));
  // The size grows by 0.002 for each unit of lens size above the standard: 1 + (10.4 - 5.4) x
  // 0.002 = 1.01. The sign of x is kept, so a flipped seed stays flipped.
  EXPECT_EQ(Pose("Seed")->LocalScale(), (Vec3{-1.01f, 1.01f, 1.01f}));

  // Only 0.005 above the standard size, which does not yet count as a zoom.
  Find("Eye/Virtual")->FindComponent<VirtualCamera>()->lens.orthographicSize = 5.405f;
  Step();
  EXPECT_EQ(Pose("Seed")->LocalScale(), (Vec3{-1, 1, 1}));
  Pose("Seed")->SetLocalScale(Vec3::One());
  Step();
  EXPECT_EQ(Pose("Seed")->LocalScale(), Vec3::One());

  // A hundredth off the standard size is already a zoom.
  Find("Cameras")->FindComponent<CameraTransformManager>()->originOrthographicSize = 0.01f;
  // With numbers this small the float difference is exactly 0.01f; near 5.4, rounding could put it
  // on either side of the limit.
  Find("Eye/Virtual")->FindComponent<VirtualCamera>()->lens.orthographicSize = 0.02f;
  Step();
  const float grown = 1 + 0.01f * 0.002f;
  EXPECT_EQ(Pose("Seed")->LocalScale(), (Vec3{grown, grown, grown}));
}

TEST_F(SceneHelpers, TheMainFormHidesWhileAnyMonitorWantsTheScreen) {
  Build(
      R"("Manager": {"components": {"MainFormVisibleManager": {"variableIdForHideMainForm": 1, "variableIdForHideJoystick": 2}}},
    "Shop": {"active": false, "components": {"MainFormVisibleMonitor": {}}})");
  // The store keeps these very objects, so the test sees the manager's writes through its own
  // references.
  const Ref<Boolean> hideForm = Boolean::New(false), hideJoystick = Boolean::New(false);
  GlobalVariable::Declare(1, hideForm);
  Find("Shop")->SetActive(true);
  Step(2);
  // The second variable is configured but not yet declared, and the manager writes neither until
  // it has both.
  EXPECT_FALSE(hideForm->Value());
  GlobalVariable::Declare(2, hideJoystick);
  Step();
  EXPECT_TRUE(hideForm->Value() && hideJoystick->Value());

  const Ptr<MainFormVisibleManager> manager = MainFormVisibleManager::Instance();
  manager->AddMonitor(root);
  // Adding the same monitor twice counts once: the single removal below is enough to show the
  // form.
  manager->AddMonitor(root);
  Find("Shop")->SetActive(false);
  EXPECT_TRUE(hideForm->Value());
  manager->RemoveMonitor(root);
  EXPECT_FALSE(hideForm->Value());

  Find("Shop")->SetActive(true);
  // The shop still wants the screen, so it is the manager's own end that clears both variables.
  DestroyNow(manager);
  EXPECT_FALSE(hideForm->Value() || hideJoystick->Value());
}

TEST_F(SceneHelpers, AManagerOfTheMainFormAloneHidesItOnceAndThenLeavesItAlone) {
  Build(R"("Manager": {"components": {"MainFormVisibleManager": {"variableIdForHideMainForm": 1}}},
    "Other": {"components": {"MainFormVisibleManager": {"variableIdForHideMainForm": 1}}},
    "Shop": {"active": false, "components": {"MainFormVisibleMonitor": {}}})");
  EXPECT_THAT(TakeErrors(), testing::ElementsAre("已经存在")) << "a second manager stays out";
  const Ref<Boolean> hideForm = Boolean::New(false);
  GlobalVariable::Declare(1, hideForm);
  Find("Shop")->SetActive(true);
  Step(2);
  EXPECT_TRUE(hideForm->Value()) << "no joystick to wait for";
  // Changed from outside while the shop is still active, to show that the manager does not write
  // its value again.
  hideForm->SetValue(false);
  Step(2);
  EXPECT_FALSE(hideForm->Value()) << "written as the monitors change, not every frame";
}

}  // namespace
}  // namespace project
