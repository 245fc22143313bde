/*
 * Tests the component that lets fingers drag and zoom the view. The first fixture calls its
 * arithmetic directly and checks what enabling and disabling do to a virtual camera that follows a
 * hero. The second sends real presses, moves and releases through a form, so the event path, the
 * camera brain and the resulting position are covered together. Enabling takes the view's targets
 * away and disabling gives them back, so the camera has to be set up before the component is
 * added.
 */
#include "project/bound/camera/camera_move_by_touch.h"
#include "project/common.h"

#include "display/camera/camera_brain.h"
#include "display/render/components/camera.h"
#include "display/ui/graphics/image.h"
#include "forms/touch/touch_util.h"
#include "project/bound/camera/camera_bounds.h"
#include "support/engine/engine_test.h"
#include "support/forms/form_fixture.h"
#include "toolkit/gesture/touch_gestures_manager.h"

namespace project {
namespace {

class TouchCamera : public EngineTest {
 protected:
  // The hero stands at (3, 2), away from the origin, so a view that has returned to it can be told
  // from one that was never moved. The two frames at the end let the brain take up the virtual
  // camera before a test begins.
  void SetUp() override {
    hero = SceneObject::Create("Hero");
    hero->GetTransform()->SetPosition({3, 2, 0});
    const Ptr<SceneObject> eye = SceneObject::Create("Main Camera");
    eye->SetTag("MainCamera");
    eye->AddComponent<Camera>()->orthographicSize = 6;
    eye->AddComponent<CameraBrain>();
    const Ptr<SceneObject> rig = SceneObject::Create("Virtual", eye);
    rig->AddComponent<Transposer>()->followOffset = {0, 0, -10};
    camera = rig->AddComponent<VirtualCamera>();
    camera->follow = hero->GetTransform();
    camera->lens.orthographicSize = 6;
    StepFrames(2);
  }
  // The zoom factor is set in the callback, before the component starts, because it is scaled down
  // when the component comes to life. A value assigned afterwards would be used as it is.
  Ptr<CameraMoveByTouchForMainCamera> AddTouch(float zoomFactor = 1) {
    const Ptr<SceneObject> surface = SceneObject::Create("Surface");
    surface->AddComponent<Image>();
    return surface->AddComponent<CameraMoveByTouchForMainCamera>(
        [&](CameraMoveByTouchForMainCamera& touch) { touch.zoomFactor = zoomFactor; });
  }

  Ptr<SceneObject> hero;
  Ptr<VirtualCamera> camera;
};

TEST_F(TouchCamera, APinchMovesTheSizeWithinItsRangeOrTowardsItButNeverFurtherAway) {
  const auto touch = AddTouch(1);
  EXPECT_FLOAT_EQ(touch->zoomFactor, 0.2f) << "a fifth of the authored value";
  struct Case {
    float size, delta;
    std::optional<float> result;
  };
  // The new size is the old one minus the pinch times the factor of 0.2, so {6, 2} gives 6 - 0.4 =
  // 5.6 and {5, -1} gives 5 + 0.2 = 5.2. A result outside the range counts only if it lies nearer
  // to the range than the old size did; otherwise there is no result at all.
  const Case cases[] = {
      {6, 10, std::nullopt},  // 4 is below the range
      {6, 2, 5.6f},           // within it
      {5, -1, 5.2f},          // below the range, but towards it
      {5, 1, std::nullopt},   // below it, and further away
      {12, 1, 11.8f},         // above it, towards it
      {12, -1, std::nullopt},
  };
  for (const Case& each : cases) {
    const std::optional<float> size = touch->PinchedSize(each.size, each.delta);
    ASSERT_EQ(size.has_value(), each.result.has_value()) << each.size << " " << each.delta;
    if (size) EXPECT_NEAR(*size, *each.result, 1e-5f) << each.size << " " << each.delta;
  }
  // A pinch that lands exactly on an end of the range gives that end.
  touch->minOrthographicSize = 6 - 2 * touch->zoomFactor;
  // Both ends belong to the range: 6 - 2 * 0.2 = 5.6 is the minimum here, and a pinch of -2
  // reaches the maximum of 6.4 in the same way. They are compared exactly because a rounding error
  // must not turn the end into a refusal.
  EXPECT_EQ(touch->PinchedSize(6, 2), touch->minOrthographicSize);
  touch->maxOrthographicSize = 6 + 2 * touch->zoomFactor;
  EXPECT_EQ(touch->PinchedSize(6, -2), touch->maxOrthographicSize);
}

// A view of half height 5.4 over 1920 pixels shows 10.8 / 1920 = 0.005625 units per pixel, so 100
// pixels make 0.5625. The camera moves against the finger, which is why that is subtracted, and
// pixelsPerUnit has no part in it.
TEST_F(TouchCamera, AFingerDragsTheWorldUnderItAndAGlideSlowsToAStop) {
  const auto touch = AddTouch();
  for (const float pixelsPerUnit : {0.01f, 1.0f, 3.0f}) {
    touch->pixelsPerUnit = pixelsPerUnit;
    const Vec3 to = touch->DragTarget({1, 1, -10}, 5.4f, {100, 0}, 1920);
    EXPECT_NEAR(to.x, 1 - 0.5625f, 1e-5f) << pixelsPerUnit;
    EXPECT_EQ(to.y, 1);
    EXPECT_EQ(to.z, -10);
  }
  // Half a second leaves about 0.367 of the speed. At that rate 0.02 seconds leave about 0.96, so
  // 1.02 falls to about 0.98, below the limit, and becomes exactly zero.
  EXPECT_NEAR(touch->Glide({10, 0}, 0.5f).x, 3.674f, 0.001f);
  EXPECT_EQ(touch->Glide({1.02f, 0}, 0.02f), (Vec2{})) << "below one unit a second it stops";
}

TEST_F(TouchCamera, WhileEnabledTheViewFollowsNothingAndDisablingGivesBackTargetAndSize) {
  // The look-at target has to be set before the component is added, since that is when it takes
  // the targets it will later give back.
  camera->lookAt = hero->GetTransform();
  const auto touch = AddTouch();
  EXPECT_FALSE(camera->Follow());
  EXPECT_FALSE(camera->LookAt());
  EXPECT_TRUE(touch->Owner()->FindComponent<Image>()->RaycastTarget());
  camera->lens.orthographicSize = 9;  // zoomed by the player
  StepFrames(2);
  touch->SetEnabled(false);
  // The template's size stays for the process, so the value restored depends on whether a test
  // before this one loaded it. If none did, it is the 6 the camera had at the start.
  EXPECT_FLOAT_EQ(camera->lens.orthographicSize, CameraCommon::OrthoSize() > 0 ? CameraCommon::OrthoSize() : 6);
  EXPECT_TRUE(Same(camera->Follow(), hero->GetTransform()));
  EXPECT_TRUE(Same(camera->LookAt(), hero->GetTransform()));
  EXPECT_FALSE(touch->Owner()->FindComponent<Image>()->RaycastTarget());
  // No frame is stepped after disabling, so the view's position has to be brought up to date
  // within that call.
  EXPECT_EQ(camera->State().FinalPosition().x, 3) << "the view jumps back to its target";
}

TEST_F(TouchCamera, StopMoveEndsADragAndItsGlide) {
  const auto touch = AddTouch();
  // A static call that is given no component, so it has to reach the active one by itself.
  CameraCommon::StopMove();
  EXPECT_FALSE(touch->MoveState());
  EXPECT_EQ(touch->Velocity(), (Vec2{}));
}

// Input goes through the form's pointer handling here, so what is tested includes the surface
// receiving the events.
class TouchCameraDrag : public FormTest {};

TEST_F(TouchCameraDrag, TheWorldUnderTheFingerFollowsTheFinger) {
  StartForms();
  const Ptr<SceneObject> eye = SceneObject::Create("Main Camera");
  eye->SetTag("MainCamera");
  eye->AddComponent<Camera>()->orthographicSize = 5.4f;
  eye->AddComponent<CameraBrain>();
  // Not below the camera that it moves.
  const Ptr<VirtualCamera> camera = SceneObject::Create("Virtual")->AddComponent<VirtualCamera>();
  camera->lens.orthographicSize = 5.4f;
  Step(2);
  const Ptr<Image> surface = AddImage(root, "Surface", {}, {1280, 720});
  // Inertia is off because a glide after the release would add a distance that the expected value
  // does not count.
  const Ptr<CameraMoveByTouchForMainCamera> touch = surface->Owner()->AddComponent<CameraMoveByTouchForMainCamera>(
      [](CameraMoveByTouchForMainCamera& each) { each.inertia = false; });
  Step(2);
  const float before = camera->State().FinalPosition().x;
  // The pixel height turns finger movement into world units. The view is 2 * 5.4 units tall and 80
  // of the 100 pixels count, so on a 720 pixel screen the camera would move by 80 * 10.8 / 720 =
  // 1.2.
  const float height = eye->FindComponent<Camera>()->PixelSize().y;
  DragBy(surface, {100, 0});
  Step(2);
  // The first step of the drag only starts it, at the end of its frame.
  EXPECT_NEAR(camera->State().FinalPosition().x, before - 80 * 2 * 5.4f / height, 0.02f);
  EXPECT_FALSE(touch->MoveState());

  // On a screen narrower than the camera's shape the view spans more than the lens's size, here twice as much, and
  // the world under the finger still follows the finger.
  const Ptr<Camera> main = eye->FindComponent<Camera>();
  // Asking for twice the present aspect doubles the half height to 10.8 while the lens stays at
  // 5.4. The same drag must now move the camera twice as far, which fails if the lens's size is
  // used in place of the camera's half height.
  main->narrowestAspect = 2 * main->Aspect();
  ASSERT_FLOAT_EQ(main->HalfHeight(), 2 * 5.4f);
  const float again = camera->State().FinalPosition().x;
  DragBy(surface, {100, 0});
  Step(2);
  EXPECT_NEAR(camera->State().FinalPosition().x, again - 80 * 2 * (2 * 5.4f) / height, 0.02f);
}

TEST_F(TouchCameraDrag, PutAwayInTheMiddleOfADragItLetsTheDragGo) {
  StartForms();
  const Ptr<SceneObject> eye = SceneObject::Create("Main Camera");
  eye->SetTag("MainCamera");
  eye->AddComponent<Camera>()->orthographicSize = 5.4f;
  eye->AddComponent<CameraBrain>();
  SceneObject::Create("Virtual")->AddComponent<VirtualCamera>()->lens.orthographicSize = 5.4f;
  Step(2);
  const Ptr<Image> surface = AddImage(root, "Surface", {}, {1280, 720});
  const Ptr<CameraMoveByTouchForMainCamera> touch = surface->Owner()->AddComponent<CameraMoveByTouchForMainCamera>(
      [](CameraMoveByTouchForMainCamera& each) { each.inertia = false; });
  Step(2);
  const Vec2 at = display::ScreenCenterOf(surface);
  display::PressAt(at);
  // Two moves are needed: the first starts the drag and the second carries it on.
  display::MoveTo(at + Vec2{40, 0});
  display::MoveTo(at + Vec2{80, 0});
  Step(2);
  ASSERT_TRUE(touch->MoveState());
  touch->SetEnabled(false);
  EXPECT_FALSE(touch->MoveState()) << "enabled again, it would pull the view back to where the drag was";
  // The release is sent even though the component is off, so that no pointer stays pressed into
  // the next test.
  display::ReleaseAt(at + Vec2{80, 0});
}

TEST_F(TouchCameraDrag, PressesAndDragsPassOnToWhatLiesBeneath) {
  StartForms();
  const Ptr<SceneObject> eye = SceneObject::Create("Main Camera");
  eye->SetTag("MainCamera");
  eye->AddComponent<Camera>()->orthographicSize = 5.4f;
  eye->AddComponent<CameraBrain>();
  SceneObject::Create("Virtual")->AddComponent<VirtualCamera>()->lens.orthographicSize = 5.4f;
  // The ground is added before the surface and so lies beneath it, and the surface gets the
  // pointer first.
  const Ptr<Image> ground = AddImage(root, "Ground", {}, {1280, 720});
  std::vector<std::string> beneath;
  // The comma expression records the event and then returns false. The handlers below do the same.
  forms::TouchUtil::OnDown(ground->Owner(), [&] { return beneath.push_back("down"), false; });
  forms::TouchUtil::OnBeginDrag(ground->Owner(), [&] { return beneath.push_back("begin"), false; });
  forms::TouchUtil::OnDrag(ground->Owner(), [&] { return beneath.push_back("drag"), false; });
  forms::TouchUtil::OnEndDrag(ground->Owner(), [&] { return beneath.push_back("end"), false; });
  const Ptr<Image> surface = AddImage(root, "Surface", {}, {1280, 720});
  surface->Owner()->AddComponent<CameraMoveByTouchForMainCamera>();
  Step(2);
  DragBy(surface, {100, 0});
  Step(2);
  // A drag of several steps reports "drag" more than once, so the test asks that each event occurs
  // and leaves the number open.
  EXPECT_THAT(beneath, testing::IsSupersetOf({"down", "begin", "drag", "end"}));
}

TEST_F(TouchCameraDrag, TwoFingersClosingZoomTheViewOut) {
  content.Write("gestures.template", R"({"components": {
      "TapRecognizer": {}, "SwipeRecognizer": {}, "LongPressRecognizer": {}, "PinchRecognizer": {}}})");
  // The recognizers are instantiated before the forms start with the gestures manager.
  AssetManager::InstantiateAsset("gestures");
  StartForms<TouchGesturesManager>();
  const Ptr<SceneObject> eye = SceneObject::Create("Main Camera");
  eye->SetTag("MainCamera");
  eye->AddComponent<Camera>()->orthographicSize = 6;
  eye->AddComponent<CameraBrain>();
  const Ptr<VirtualCamera> camera = SceneObject::Create("Virtual")->AddComponent<VirtualCamera>();
  camera->lens.orthographicSize = 6;
  Step(2);
  const Ptr<Image> surface = AddImage(root, "Surface", {}, {1280, 720});
  surface->Owner()->AddComponent<CameraMoveByTouchForMainCamera>(
      [](CameraMoveByTouchForMainCamera& each) { each.zoomFactor = 1; });
  Step(2);
  // The two pointers start 400 pixels apart. The second then moves to 490, 480 and 470, closing
  // the gap to 370, with a step after each move so that the pinch is seen frame by frame.
  display::PressAt({100, 300}, 1);
  display::PressAt({500, 300}, 2);
  for (const float x : {490.0f, 480.0f, 470.0f}) {
    display::MoveTo({x, 300}, 2);
    Step();
  }
  EXPECT_GT(camera->lens.orthographicSize, 6);
  EXPECT_LE(camera->lens.orthographicSize, 10.8f);
  display::ReleaseAt({470, 300}, 2);
  display::ReleaseAt({100, 300}, 1);
}

// Without a brain, or with one that shows no view of its own, the finger moves the main camera itself; the brain
// rests meanwhile, and on disabling the camera gets its size back.
TEST_F(TouchCameraDrag, WithoutAViewOfItsBrainTheDragMovesTheMainCamera) {
  StartForms();
  const Ptr<Image> surface = AddImage(root, "Surface", {}, {1280, 720});
  for (const bool withBrain : {false, true}) {
    SCOPED_TRACE(withBrain ? "a brain without a view" : "no brain");
    const Ptr<SceneObject> eye = SceneObject::Create("Main Camera");
    eye->SetTag("MainCamera");
    const Ptr<Camera> main = eye->AddComponent<Camera>();
    main->orthographicSize = 5.4f;
    // Both rounds use the same surface and differ in the brain, which has no virtual camera to
    // show when it is there.
    const Ptr<CameraBrain> brain = withBrain ? eye->AddComponent<CameraBrain>() : nullptr;
    Step(2);
    const Ptr<CameraMoveByTouchForMainCamera> touch = surface->Owner()->AddComponent<CameraMoveByTouchForMainCamera>(
        [](CameraMoveByTouchForMainCamera& each) { each.inertia = false; });
    Step(2);
    if (brain) EXPECT_FALSE(brain->Enabled());
    const float before = eye->GetTransform()->Position().x;
    const float height = main->PixelSize().y;
    DragBy(surface, {100, 0});
    Step(2);
    EXPECT_NEAR(eye->GetTransform()->Position().x, before - 80 * 2 * 5.4f / height, 0.02f);
    main->orthographicSize = 8;  // zoomed by the player
    // Destroying the component has to give back what disabling does, the camera's size and the
    // brain.
    DestroyNow(touch);
    EXPECT_FLOAT_EQ(main->orthographicSize, CameraCommon::OrthoSize() > 0 ? CameraCommon::OrthoSize() : 5.4f);
    if (brain) EXPECT_TRUE(brain->Enabled());
    // This camera has to be gone before the next round makes another with the same tag, or the
    // main camera would be ambiguous.
    DestroyNow(eye);
    Step();
  }
}

}  // namespace
}  // namespace project
