#include "engine/assets/scenes.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "engine/timeline/timeline_director.h"
#include "orvanta/data_structure/reference.h"
#include "project/logic/global_variable.h"
#include "project/timeline/timeline_common.h"
#include "support/engine/temp_content.h"
#include "support/orvanta/runtime_fixture.h"

namespace project {
namespace {

class TimelineTracks : public RuntimeTest {
 protected:
  /// The tracks called "actor" are bound to the director's child, which stands at (10, 0, 0).
  void Stage(std::string_view tracks) {
    content.Write("a.timeline", Format(R"({{"tracks": [{0}]}})", tracks));
    content.Write("a.scene", R"({"objects": {"Stage": {
      "components": {"TimelineDirector": {"timeline": "a", "bindings": [["actor", "Actor"]]}},
      "children": {"Actor": {"components": {"Transform": {"position": [10, 0, 0]}}}}}}})");
    director = Scenes::Load("a")->Roots().at(0)->FindComponent<TimelineDirector>();
    actor = director->Owner()->Child(0);
  }
  static void StepQuarters(int count) { StepFrames(count, 0.25); }
  Vec3 Position() const { return actor->GetTransform()->Position(); }

  TempContent content;
  Weak<TimelineDirector> director;
  Weak<SceneObject> actor;
};

TEST_F(TimelineTracks, TheWeightRuleSkipsOnlyZero) {
  EXPECT_TRUE(IsWeightSkipped(0));
  EXPECT_TRUE(IsWeightSkipped(-0.0f));
  EXPECT_FALSE(IsWeightSkipped(1e-30f));
  EXPECT_FALSE(IsWeightSkipped(0.5f));
}

TEST_F(TimelineTracks, APositionClipBlendsWithWhereTheObjectStood) {
  Stage(R"({"$type": "Project.Timeline.Transform.TransformTrack", "name": "actor", "clips": [
    {"$type": "Project.Timeline.Transform.TransformPositionClip", "position": [2, 4, 0], "duration": 1, "easeIn": 1}]})");
  director->Play();
  StepQuarters(2);  // 0 and 0.25: weight 0.25
  EXPECT_NEAR(Position().x, 0.25f * 2 + 0.75f * 10, 1e-4f);
  EXPECT_NEAR(Position().y, 1, 1e-4f);
  StepQuarters(3);
  EXPECT_EQ(Position(), (Vec3{2, 4, 0})) << "at weight 1, exactly the clip's";
}

TEST_F(TimelineTracks, OverlappingWeightsLeaveANegativeShareAndTheWorldPositionWinsATie) {
  Stage(R"({"$type": "Project.Timeline.Transform.TransformTrack", "name": "actor", "clips": [
    {"$type": "Project.Timeline.Transform.TransformPositionClip", "position": [2, 0, 0], "duration": 1},
    {"$type": "Project.Timeline.Transform.TransformLocalRotationClip", "localRotation": [0, 0, 30], "duration": 1}]})");
  director->Play();
  StepQuarters(1);
  EXPECT_EQ(Position().x, 2 - 10) << "W = 2, so the snapshot counts -1";
  EXPECT_EQ(actor->GetTransform()->LocalAngles().z, 30);

  Stage(R"({"$type": "Project.Timeline.Transform.TransformTrack", "name": "actor", "clips": [
    {"$type": "Project.Timeline.Transform.TransformPositionClip", "position": [2, 0, 0], "duration": 1},
    {"$type": "Project.Timeline.Transform.TransformLocalPositionClip", "localPosition": [7, 0, 0], "duration": 1}]})");
  director->Play();
  StepQuarters(1);
  EXPECT_EQ(Position().x, 2 - 10) << "the world position, not the local one";
}

TEST_F(TimelineTracks, AMoveClipTravelsFromTheSnapshotAndOvershootsPastItsEnd) {
  Stage(R"({"$type": "Project.Timeline.Transform.TransformTrack", "name": "actor", "clips": [
    {"$type": "Project.Timeline.Transform.TransformMoveClip", "position": [20, 0, 0], "duration": 1}]})");
  director->Play();
  StepQuarters(3);  // 0, 0.25, 0.5
  EXPECT_NEAR(Position().x, 15, 1e-4f);
  StepQuarters(3);
  EXPECT_EQ(Position().x, 20) << "kept after the clip";
}

}  // namespace
}  // namespace project
