/*
 * Puts camera requests on a virtual camera and checks what it follows, at which offset and at what
 * orthographic size. Each test starts from a rig whose manager has had its frames to get ready.
 * Stub requests enter and leave through the manager's Instance(), and the results are read from
 * the camera, its lens and the transposer. The last two tests create a zoom component by its
 * reflected type name instead, and the first of them also watches the story's prevent list.
 */
#include "project/bound/camera/camera_transform_manager.h"
#include "camera_rig.h"
#include "display/camera/camera_brain.h"
#include "display/render/components/camera.h"
#include "project/bound/story/story_manager.h"
#include "project/common.h"
#include "project/scene/scene_manager.h"
#include "support/engine/engine_test.h"
#include "support/orvanta/deferred_calls.h"

namespace project {

/// A request that holds still.
class CameraTransformStub : public Component, public ICameraTransform {
  REFLECTED(CameraTransformStub);

 public:
  Weak<Transform> target;
  Vec3 offset;
  // The size the camera goes back to in these tests, so a request that names no size asks for no
  // zoom.
  float size = 5.4f;

  Ptr<Transform> follow() const override { return target; }
  void setFollow(Ptr<Transform> to) override { target = to; }
  Vec3 followOffset() const override { return offset; }
  void setFollowOffset(Vec3 to) override { offset = to; }
  float maxOrthographicSize() const override { return size; }
  void setMaxOrthographicSize(float to) override { size = to; }
  bool forceFollow() const override { return false; }
  void setForceFollow(bool) override {}
  bool ignoreSceneChange() const override { return false; }
  void Apply() override { CameraTransformManager::Instance()->Add(*this); }
  void Cancel() override { CameraTransformManager::Instance()->Remove(*this); }
};

DESCRIBE(CameraTransformStub, "Test.Camera");

namespace {

/// A main camera with a brain, a virtual camera following the hero, and the manager, ready.
class CameraStack : public EngineTest, protected CameraRig {
 protected:
  void SetUp() override {
    Build();
    // Build leaves the manager unready. The assertion after these frames keeps a test body from
    // running against a manager that would not yet answer.
    StepFrames(4);
    ASSERT_TRUE(manager->Initialized());
  }
  // The request targets its own object, so Followed() answers with the name given here. Its fields
  // are set in the callback, and the caller still has to call Apply.
  Ptr<CameraTransformStub> Request(const std::string& name, Vec3 offset = {}, float size = 5.4f) {
    const Ptr<SceneObject> object = SceneObject::Create(name);
    return object->AddComponent<CameraTransformStub>([&](CameraTransformStub& request) {
      request.target = object->GetTransform();
      request.offset = offset;
      request.size = size;
    });
  }
  std::string Followed() const { return camera->Follow() ? camera->Follow()->Owner()->Name() : ""; }
};

TEST_F(CameraStack, TheNewestRequestWinsAndTheOffsetsDoNotPileUp) {
  const auto a = Request("A", {0, 1, 0}), b = Request("B", {2, 0, 0});
  a->Apply();
  // Applied twice, A must count once: y stays 1 instead of 2, and its single Cancel below is
  // enough to let it go.
  a->Apply();
  EXPECT_EQ(Followed(), "A");
  EXPECT_EQ(body->followOffset, (Vec3{0, 1, -10}));
  b->Apply();
  // B's offset goes on top of the body's own {0, 0, -10}. Laid over A's {0, 1, -10} it would give
  // {2, 1, -10}.
  EXPECT_EQ(body->followOffset, (Vec3{2, 0, -10}));
  b->Cancel();
  EXPECT_EQ(Followed(), "A");
  EXPECT_EQ(body->followOffset, (Vec3{0, 1, -10}));
  b->Apply();
  a->Cancel();
  EXPECT_EQ(Followed(), "B") << "removed from below: B stays";
  b->Cancel();
  EXPECT_EQ(Followed(), "Hero") << "both have gone";
  EXPECT_EQ(body->followOffset, (Vec3{0, 0, -10}));
}

TEST_F(CameraStack, ADestroyedTopDoesNotBringBackARequestRemovedBeforeIt) {
  const auto a = Request("A"), b = Request("B");
  a->Apply();
  b->Apply();
  a->Cancel();
  // B goes without a Cancel, so the manager is told to choose again and has to pass over both the
  // destroyed B and the cancelled A.
  DestroyNow(b->Owner());
  manager->ResetCamaraTransform();
  EXPECT_EQ(Followed(), "Hero");
}

TEST_F(CameraStack, ASizeChangeEasesAlongTheCurveAndStays) {
  Request("Close", {}, 3.4f)->Apply();
  // The way from 5.4 to 3.4 has its middle at 4.4, reached after about 0.125 s. The later checks
  // see it arrive and then stay.
  StepSeconds(0.125);
  EXPECT_NEAR(camera->lens.orthographicSize, 4.4f, 0.15f);
  StepSeconds(0.2);
  EXPECT_NEAR(camera->lens.orthographicSize, 3.4f, 1e-4) << "the default curve is there at half the time";
  StepSeconds(0.5);
  EXPECT_NEAR(camera->lens.orthographicSize, 3.4f, 1e-4);
}

// With nothing to ease it, a size that a request asks of a manager that is not running is taken at once, and so is
// the camera's own size once the request goes.
TEST_F(CameraStack, AManagerThatIsNotRunningSetsTheSizeAtOnce) {
  manager->SetEnabled(false);
  const auto close = Request("Close", {}, 3.4f);
  close->Apply();
  EXPECT_NEAR(camera->lens.orthographicSize, 3.4f, 1e-4);
  close->Cancel();
  EXPECT_NEAR(camera->lens.orthographicSize, 5.4f, 1e-4);
  // An ease that was wrongly started would move the size during these frames.
  StepSeconds(0.5);
  EXPECT_NEAR(camera->lens.orthographicSize, 5.4f, 1e-4);
}

TEST_F(CameraStack, ASceneChangeWhileTheSizeEasesPutsTheCameraBackToItsOwnSize) {
  Request("Close", {}, 3.4f)->Apply();
  StepSeconds(0.125);
  // Proves that the ease is under way. Without it the size could be 5.4 below although the scene
  // change did nothing.
  ASSERT_LT(camera->lens.orthographicSize, 5.f);
  SceneManager::SceneChange.Raise();
  EXPECT_NEAR(camera->lens.orthographicSize, 5.4f, 1e-4);
}

TEST_F(CameraStack, AFixedZoomHoldsTheStoryBackUntilItHasZoomedOutAgain) {
  // The zoom runs on the routines' shared host.
  orvanta::ServeDeferredCalls();
  const TypeInfo* type = TypeRegistry::Find("Project.Camera.CameraOrthoSizeChange");
  ASSERT_TRUE(type);
  // The fields are found by name and written through raw pointers, so both must exist and be
  // floats.
  const Ptr<Component> zoom = SceneObject::Create("Zoom")->AddComponent(*type, [&](Component& made) {
    *static_cast<float*>(type->FindField("dstOrthographicSize")->In(made)) = 3;
    *static_cast<float*>(type->FindField("smoothTime")->In(made)) = 0.2f;
  });
  const auto holds = [&] { return StoryManager::PreventList().Contains(Weak<RefCounted>(zoom)); };
  StepSeconds(0.5);
  EXPECT_NEAR(camera->lens.orthographicSize, 3, 1e-4);
  EXPECT_TRUE(holds()) << "while it stays zoomed in";
  zoom->SetEnabled(false);
  // Half of the 0.2 s that the way back takes; the 0.3 s after it go well past the end.
  StepSeconds(0.1);
  EXPECT_TRUE(holds()) << "while it zooms back";
  StepSeconds(0.3);
  EXPECT_FALSE(holds());
  EXPECT_NEAR(camera->lens.orthographicSize, 5.4f, 1e-4) << "with no size measured for the world, back to its own";
}

TEST_F(CameraStack, AFixedZoomPutAwayHalfWayZoomsOutFromItsDestination) {
  orvanta::ServeDeferredCalls();
  const TypeInfo* type = TypeRegistry::Find("Project.Camera.CameraOrthoSizeChange");
  ASSERT_TRUE(type);
  const Ptr<Component> zoom = SceneObject::Create("Zoom")->AddComponent(*type, [&](Component& made) {
    *static_cast<float*>(type->FindField("dstOrthographicSize")->In(made)) = 3;
    *static_cast<float*>(type->FindField("smoothTime")->In(made)) = 0.4f;
  });
  StepSeconds(0.1);
  const float reached = camera->lens.orthographicSize;
  ASSERT_GT(reached, 3.8f) << "half way in";
  zoom->SetEnabled(false);
  // One frame out from 3 is still below 3.5, while a way out from the size reached would start
  // above 3.8, so the bound tells the two apart.
  StepFrames(1);
  EXPECT_LT(camera->lens.orthographicSize, 3.5f) << "the way out starts at the destination, not at " << reached;
  StepSeconds(0.5);
  EXPECT_NEAR(camera->lens.orthographicSize, 5.4f, 1e-4);
}

}  // namespace
}  // namespace project
