#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "project/bound/guide/guide_ids.h"
#include "project/bound/guide/guide_manager.h"
#include "project/bound/guide/guide_scene_manager.h"
#include "project/common.h"
#include "rules/network/commands.h"
#include "rules/protobuf/net_task.pb.h"
#include "rules/table/tasks.schema.h"
#include "support/project/singleton_fixture.h"
#include "support/rules/game_tasks.h"

namespace project {
namespace {

/// The scene guides follow the tasks that their rows name, and pass over every other task.
TEST_F(SingletonTest, ATaskThatNoSceneGuideFollowsIsPassedOver) {
  StartSingletons(R"(
table GuideSceneTable
  1  task=5
)");
  LogIn();
  Step();
  SceneObject::Create("SceneGuides")->AddComponent<GuideSceneManager>();
  Step(2);
  TaskHandleAutoComplete::TaskCompleteEvent.Raise(Task::New(99, TaskState::Complete));
  Step();
  EXPECT_THAT(TakeErrors(), testing::IsEmpty());
}

/// A guide shown until its task is over stays through the task's completion, and goes at Over.
TEST_F(SingletonTest, AGuideUntilItsTaskIsOverStaysThroughItsCompletion) {
  StartSingletons(R"(
table TaskTable  type=TaskTypeCode.MAIN counter=[Catches] counter_value=[9]
  5
table GuideSceneTable
  1  task=5 state=TaskStatusTypeCode.NOT_OVER
)");
  Held(5, kStart);
  LogIn();
  Step();
  const Ptr<SceneObject> ui = SceneObject::Create("SceneGuides");
  const Ptr<SceneObject> icon = SceneObject::Create("Icon", ui);
  const Ptr<GuideSceneConfig> config = icon->AddComponent<GuideSceneConfig>();
  const Ptr<GuideSceneManager> scenes =
      ui->AddComponent<GuideSceneManager>([&](GuideSceneManager& each) { each.guideSceneConfig = config; });
  Step(2);
  const Ptr<GuideScene> mark =
      SceneObject::Create("Mark")->AddComponent<GuideScene>([](GuideScene& each) { each.variableId = FlipGuideId(1); });
  Step();
  ASSERT_TRUE(scenes->IconOf(mark)) << "the task runs";
  Push(5, kComplete);
  EXPECT_TRUE(scenes->IconOf(mark)) << "complete is not over";
  Push(5, kOver);
  EXPECT_FALSE(scenes->IconOf(mark));
  TakeErrors();  // the icon's sprite is not in the content
}

/// A condition task has no states to change: a guide shown once it is complete comes with the completion that its
/// counters reach.
TEST_F(SingletonTest, AGuideForACompleteConditionTaskComesWhenItsCountersAreReached) {
  StartSingletons(R"(
table TaskTable
  5  type=TaskTypeCode.CONDITION counter=[Catches] counter_value=[2]
table GuideSceneTable
  1  task=5 state=TaskStatusTypeCode.COMPLETED
)");
  LogIn();
  Step();
  const Ptr<SceneObject> ui = SceneObject::Create("SceneGuides");
  const Ptr<GuideSceneConfig> config = SceneObject::Create("Icon", ui)->AddComponent<GuideSceneConfig>();
  const Ptr<GuideSceneManager> scenes =
      ui->AddComponent<GuideSceneManager>([&](GuideSceneManager& each) { each.guideSceneConfig = config; });
  Step(2);
  const Ptr<GuideScene> mark =
      SceneObject::Create("Mark")->AddComponent<GuideScene>([](GuideScene& each) { each.variableId = FlipGuideId(1); });
  Step();
  ASSERT_FALSE(scenes->IconOf(mark)) << "short of its counters";
  pb::net_counter_change push;
  push.set_counter_id(rules::kCatches);
  push.set_value(2);
  server.Push(Port::CounterChangeAdd.id, push);
  Digest();
  Step(2);
  EXPECT_TRUE(scenes->IconOf(mark));
  TakeErrors();  // the icon's sprite is not in the content
}

/// Each state a scene guide may name, against a task as it runs, completes and ends, and against no task.
TEST_F(SingletonTest, AGuideShowsInTheTaskStatesItsRowNames) {
  StartSingletons(R"(
table TaskTable  type=TaskTypeCode.MAIN counter=[Catches] counter_value=[9]
  5
)");
  Held(5, kStart);
  LogIn();
  Step();
  using Code = TaskStatusTypeCode;
  const auto shows = [](int64_t task) {
    std::vector<int64_t> states;
    for (const int64_t state : {Code::NOT_ACCEPTED, Code::NOT_COMPLETED, Code::COMPLETED, Code::NOT_OVER, Code::OVER})
      if (GuideSceneManager::ShowsFor(task, state)) states.push_back(state);
    return states;
  };
  EXPECT_EQ(shows(5), (std::vector<int64_t>{Code::NOT_COMPLETED, Code::NOT_OVER})) << "running";
  Push(5, kComplete);
  EXPECT_EQ(shows(5), (std::vector<int64_t>{Code::COMPLETED, Code::NOT_OVER})) << "complete";
  Push(5, kOver);
  EXPECT_THAT(shows(5), testing::Contains(Code::OVER)) << "over";
  EXPECT_THAT(shows(5), testing::Not(testing::Contains(Code::NOT_COMPLETED))) << "over";
  EXPECT_EQ(shows(77), (std::vector<int64_t>{Code::NOT_ACCEPTED})) << "a task the player does not have";
}

}  // namespace
}  // namespace project
