#include "display/camera/camera_brain.h"
#include "display/camera/virtual_camera.h"
#include "display/physics/physics_raycaster.h"
#include "display/render/components/camera.h"
#include "display/timeline/timeline.h"
#include "display/timeline/timeline_director.h"
#include "engine/assets/assets.h"
#include "engine/scene/transform.h"
#include "project/common.h"
#include "support/engine/engine_test.h"
#include "support/engine/temp_content.h"

namespace project {
namespace {

/// A 2D main camera whose virtual camera follows the hero at a depth of -10.
class CameraTracks : public EngineTest {
 protected:
  void SetUp() override {
    hero = SceneObject::Create("Hero");
    hero->GetTransform()->SetPosition({3, 1, 0});
    const Ptr<SceneObject> eye = SceneObject::Create("Main Camera");
    eye->SetTag("MainCamera");
    eye->AddComponent<Camera>()->orthographicSize = 6;
    eye->AddComponent<PhysicsRaycaster>();
    eye->AddComponent<CameraBrain>();
    const Ptr<SceneObject> rig = SceneObject::Create("Virtual", eye);
    rig->AddComponent<Transposer>()->followOffset = {0, 0, -10};
    camera = rig->AddComponent<VirtualCamera>();
    camera->follow = hero->GetTransform();
    camera->lens.orthographicSize = 6;
    StepFrames(2);
  }
  /// Each play under a name of its own: a name once loaded keeps its first timeline.
  void Play(std::string_view clips) {
    const std::string name = Format("cut{0}", ++plays);
    content.Write(name + ".timeline", Format(R"({{"tracks": [{{"$type": "Project.Timeline.Camera.CameraMainTrack",
        "clips": [{0}]}}]}})",
                                             clips));
    director = SceneObject::Create("Director")->AddComponent<TimelineDirector>([&](TimelineDirector& each) {
      each.timeline = Assets::Require<Timeline>(name);
    });
    director->Play();
  }
  static void StepQuarters(int count) { StepFrames(count, 0.25); }

  TempContent content;
  Ptr<SceneObject> hero;
  Ptr<VirtualCamera> camera;
  Ptr<TimelineDirector> director;
  int plays = 0;
};

TEST_F(CameraTracks, ASizeClipLeavesTheFollowAloneAndBlendsWithTheCamerasSize) {
  Play(R"({"$type": "Project.Timeline.Camera.CameraOrthographicSizeClip", "orthographicSize": 4, "duration": 2,
      "easeIn": 1})");
  StepQuarters(3);  // 0.5: weight 0.5
  EXPECT_FLOAT_EQ(camera->lens.orthographicSize, 5);
  EXPECT_TRUE(Same(camera->Follow(), hero->GetTransform())) << "no takeover";
}

TEST_F(CameraTracks, APositionClipTakesTheVirtualCameraOverAtItsDepthAndGivesTheTargetBack) {
  Play(R"({"$type": "Project.Timeline.Camera.CameraPositionClip", "position": [7, 8, 99], "duration": 1})");
  StepQuarters(2);
  EXPECT_FALSE(camera->Follow());
  EXPECT_EQ(camera->State().FinalPosition(), (Vec3{7, 8, -10}));
  const Ptr<SceneObject> other = SceneObject::Create("Other");
  camera->SetFollow(other->GetTransform());  // the camera stack pushes a new target
  StepQuarters(1);
  EXPECT_FALSE(camera->Follow()) << "cleared again";
  StepQuarters(4);
  EXPECT_FALSE(director->IsPlaying());
  EXPECT_TRUE(Same(camera->Follow(), other->GetTransform())) << "the latest target comes back";
}

// An offset clip stands beside what the virtual camera looks at; the position and size clip sets both.
TEST_F(CameraTracks, AnOffsetClipStandsBesideTheLookAtAndAPositionAndSizeClipSetsBoth) {
  camera->SetLookAt(hero->GetTransform());
  struct Case {
    const char* clip;
    Vec3 position;
    float size;
  };
  for (const Case& each :
       {Case{R"({"$type": "Project.Timeline.Camera.CameraPositionOffsetClip", "offset": [2, 1, 0], "duration": 1})",
             {5, 2, -10},
             6},
        Case{R"({"$type": "Project.Timeline.Camera.CameraPositionAndOrthographicSizeClip", "position": [7, 8, 0],
             "orthographicSize": 4, "duration": 1})",
             {7, 8, -10},
             4}}) {
    Play(each.clip);
    StepQuarters(2);
    EXPECT_EQ(camera->State().FinalPosition(), each.position) << each.clip;
    EXPECT_FLOAT_EQ(camera->lens.orthographicSize, each.size) << each.clip;
    StepQuarters(4);
    ASSERT_FALSE(director->IsPlaying());
    DestroyNow(director->Owner());
  }
}

// With no virtual camera to lead, the brain is switched off and the camera itself is moved and sized, at its own
// depth; the stop switches the brain on again.
TEST_F(CameraTracks, WithoutAVirtualCameraTheTimelineMovesTheCameraItself) {
  const Ptr<Camera> main = Camera::Main();
  DestroyNow(camera->Owner());
  StepFrames(1);
  const float depth = main->GetTransform()->Position().z;
  Play(R"({"$type": "Project.Timeline.Camera.CameraPositionAndOrthographicSizeClip", "position": [7, 8, 99],
      "orthographicSize": 4, "duration": 1})");
  StepQuarters(2);
  EXPECT_EQ(main->GetTransform()->Position(), (Vec3{7, 8, depth}));
  EXPECT_FLOAT_EQ(main->orthographicSize, 4);
  EXPECT_FALSE(main->Owner()->FindComponent<CameraBrain>()->Enabled());
  StepQuarters(4);
  ASSERT_FALSE(director->IsPlaying());
  EXPECT_TRUE(main->Owner()->FindComponent<CameraBrain>()->Enabled());
}

}  // namespace
}  // namespace project
