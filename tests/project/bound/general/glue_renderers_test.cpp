/*
 * Binds scene, task and counter renderers to small set-ups and checks the state they leave behind.
 * The scene tests build nodes from JSON with Show, change an entity or a stored value, and read
 * the nodes back, stepping frames where the effect needs them. The task and counter tests create a
 * renderer with AddBound, let it initialise with Settle, run it with Do, and settle again before
 * reading tasks, counters or logged errors. Errors are drained by TakeErrors, so each check sees
 * what was raised since the last one.
 */
#include "display/render/components/camera.h"
#include "orvanta/task/counter/task_counter_manager.h"
#include "orvanta/task/task_manager.h"
#include "project/common.h"
#include "project/scene/other_player_display_manager.h"
#include "support/binding/binding_test.h"
#include "support/binding/screen_test.h"
#include "support/rules/game_logic_test.h"
#include "support/rules/game_tasks.h"

namespace project {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class SceneRenderers : public ScreenTest {};

TEST_F(SceneRenderers, AMirroredBuildingSkipsATargetThatIsMirroredAlreadyAndGoesOn) {
  Install("properties Shown = 1\n  Overturn = 268501312");
  const Ref<Entity> building = AddEntity("Subject");
  Set(building, "Overturn", false);
  // Doubled braces are literal ones for Format; the single {0} becomes the building's Uid, which
  // the renderer reads through /Uid to find the entity.
  Show(Format(R"("Uid": {{"components": {{"DPDefaultForInt64": {{"value": {0}}}}}}},
      "Front": {{"scale": [-1, 1, 1]}}, "Back": {{"scale": [2, 3, 1]}},
      "Mirror": {{"components": {{"DRBuildingXOverturn": {{"dataProvider": "/Uid", "targetTransforms": ["/Front", "/Back"]}},
        "RTEventListener": {{"dataRenderer": "."}}}}}})",
              building->Uid()));
  const auto scales = [&] {
    return Format("{0} {1}", Node("Front")->GetTransform()->LocalScale().x,
                  Node("Back")->GetTransform()->LocalScale().x);
  };
  // Front was authored at -1 yet reads 1 here: with Overturn false, a target that starts out
  // mirrored is turned back, so the flag decides the sign and not the authored scale.
  EXPECT_EQ(scales(), "1 2");
  Set(building, "Overturn", true);
  Step();
  EXPECT_EQ(scales(), "-1 -2");
  // Only the second still lacks its scale.
  Node("Front")->GetTransform()->SetLocalScale({-1, 1, 1});
  // Back gets a new size while the building is still overturned. The final -5 shows that mirroring
  // negates the scale found at that moment; a remembered original would give -2.
  Node("Back")->GetTransform()->SetLocalScale({5, 1, 1});
  Set(building, "Overturn", false);
  Step();
  Set(building, "Overturn", true);
  Step();
  EXPECT_EQ(scales(), "-1 -5");
}

TEST_F(SceneRenderers, SeveralComponentsAreSwitchedTogether) {
  // Three set-ups differ in two ways. Shown has a listener, so its renderer runs on the value of
  // /On; Hidden and Left have none, so C and D show what the default alone does. Hidden omits
  // hideOnDefault, Left sets it to false.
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
  EXPECT_TRUE(Part<Image>("D").Enabled());
  // A has hideOnDefault false just as D has, so what disables it is the stored bool, still false,
  // arriving through the listener.
  EXPECT_FALSE(Part<Image>("A").Enabled());
  Store("On", true);
  EXPECT_TRUE(Part<Image>("A").Enabled());
  EXPECT_TRUE(Part<Image>("B").Enabled());
}

class TaskRenderers : public GameLogicTest {};

TEST_F(TaskRenderers, EndingATaskEndsWhatItWaitsForAndAFailureUndoesTheWholeRun) {
  // Tasks 1 and 2 wait for each other, 3 waits for 4 and for 99, which has no row, and 5 waits for
  // 4 and for a count of 3. Together they cover a cycle, a missing row and an ordinary chain.
  Install(R"(
    table TaskTable  type=TaskTypeCode.MAIN
      1  front=[2]
      2  front=[1]
      3  front=[4, 99]
      4
      5  front=[4] counter=[Catches] counter_value=[3]
    table TaskInfoTable  sub_task=[]
      1
      2
      3
      4
      5
  )");
  // Makes a fresh renderer for each call, so no run depends on the state of an earlier one. The
  // second Settle lets the work begun by Do finish before the caller looks at tasks or errors.
  const auto endTask = [&](int64_t tid) {
    const Ptr<DataRenderer> renderer =
        AddBound<DataRenderer>("Tarnwick.DataRenderer.DRTaskOverForGM", {{"dataProvider", Given(Int64::New(tid))}});
    Settle();  // it initialises within the frame's budget
    renderer->Do();
    Settle();
  };
  // Ending 5 first ends 4, which it waits for, and lifts Catches to the 3 its row asks for, so the
  // conditions are fulfilled and not just skipped.
  endTask(5);
  EXPECT_TRUE(Tasks().IsOver(int64_t{4}));
  EXPECT_TRUE(Tasks().IsOver(int64_t{5}));
  EXPECT_EQ(Counted("Catches"), 3);
  EXPECT_TRUE(log.Contains("完成任务[5]！"));
  endTask(4);
  EXPECT_THAT(TakeErrors(), ElementsAre("任务[4]已经是完成状态！"));

  // Tasks that wait for each other end the walk, and fail.
  endTask(1);
  // The errors come from the inside out: the walk goes from 1 to 2, finds 1 again and fails to
  // start 2, and then the requested task 1 reports its own failure.
  EXPECT_THAT(TakeErrors(), ElementsAre("开始任务[2]失败！", "完成任务[1]失败！"));
  // A task without a row fails the run, and what was done before it is undone.
  OnWorker([&] { Tasks().Delete(int64_t{4}); });
  // The fronts of 3 are [4, 99], so 4 is dealt with before 99 is found missing. Task 4 had to be
  // deleted first: left over from the run for 5, it would still be there at the end and the check
  // for an undo would prove nothing.
  endTask(3);
  EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("There is no task 99"), "完成任务[3]失败！"));
  EXPECT_FALSE(Tasks().GetTask(4));
}

TEST_F(TaskRenderers, CountersAreRaisedToAFloorUnlessAnotherIslandIsShown) {
  // The two counters share a type and are told apart by extension values, so a raise can be seen
  // to touch one and leave the other.
  LogIn({}, {}, {{"Catches", 2}, {"CarpCatches", 9}});
  const auto raise = [&](int64_t floor, std::vector<Any> extensions) {
    const Ptr<DataRenderer> renderer = AddBound<DataRenderer>("Tarnwick.DataRenderer.DRTaskCounterSetMax",
                                                              {{"dataProvider", Given(Int64::New(kCatchType))},
                                                               {"maxValueProvider", Given(Int64::New(floor))},
                                                               {"extensionDataProviders", extensions}});
    Settle();
    renderer->Do();
    Settle();
  };
  // Any uid in this set stands for another island being shown and blocks the raise. The set is
  // static and outlives the renderer, so it must be cleared before the next raise can work.
  OtherPlayerDisplayManager::EntityUidSet.Add(7);
  raise(5, {});
  EXPECT_EQ(Counted("Catches"), 2);
  OtherPlayerDisplayManager::EntityUidSet.Clear();
  raise(5, {});
  EXPECT_EQ(Counted("Catches"), 5);
  EXPECT_EQ(Counted("CarpCatches"), 9);
  // Extensions 3 and 7 pick out the carp counter, which goes from 9 to 12. Catches stays at 5
  // although that is below the floor, because the raise is limited to the counter the extensions
  // name.
  raise(12, {Given(Int64::New(3)), Given(Int64::New(7))});
  EXPECT_EQ(Counted("Catches"), 5);
  EXPECT_EQ(Counted("CarpCatches"), 12);
}

}  // namespace
}  // namespace project

namespace project {
namespace {

TEST_F(SceneRenderers, AFormObjectIsKeptOverAWorldPointAndMovedBackWhenPushed) {
  const Ptr<SceneObject> camera = SceneObject::Create("Camera");
  camera->SetTag(std::string(Camera::kMainTag));
  camera->AddComponent<Camera>();
  camera->GetTransform()->SetPosition({0, 0, -10});
  Show(R"("Marker": {})");
  const Ptr<Transform> marker = Node("Marker")->GetTransform();
  // The followed point is the world origin, straight ahead of the camera at z -10, so it lands in
  // the middle of the screen and the marker's expected position is the offset alone: 0 + 30 and 0
  // - 20.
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
  // Frames pass without a Do in between, which separates a renderer that writes when executed from
  // one that rewrites the position in each frame.
  Step(2);
  EXPECT_EQ(marker->Position(), (Vec3{100, 100, 0}));
  follow->Do();
  Step(2);
  EXPECT_EQ(marker->Position(), (Vec3{30, -20, 0}));
}

}  // namespace
}  // namespace project
