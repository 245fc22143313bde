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

/// A guide's icon comes and goes as its task runs, completes and ends, in the states its row names.
TEST_F(SingletonTest, AGuidesIconFollowsItsTaskThroughTheStatesItsRowNames) {
  using Code = TaskStatusTypeCode;
  struct Case {
    int64_t state;
    std::vector<bool> shown;  // running, complete, over
  };
  const Case cases[] = {
      {Code::NOT_COMPLETED, {true, false, false}},
      {Code::COMPLETED, {false, true, false}},
      {Code::OVER, {false, false, true}},
      {Code::NOT_OVER, {true, true, false}},
  };
  std::string rows;
  for (size_t at = 0; at < std::size(cases); ++at)
    rows += Format("  {0}  task={1} state={2}\n", at + 1, at + 5, cases[at].state);
  StartSingletons(R"(
table TaskTable  type=TaskTypeCode.MAIN counter=[Catches] counter_value=[9]
  5
  6
  7
  8
table GuideSceneTable
)" + rows);
  for (Tid task = 5; task <= 8; ++task) Held(task, kStart);
  LogIn();
  Step();
  const Ptr<SceneObject> ui = SceneObject::Create("SceneGuides");
  const Ptr<GuideSceneConfig> config = SceneObject::Create("Icon", ui)->AddComponent<GuideSceneConfig>();
  const Ptr<GuideSceneManager> scenes =
      ui->AddComponent<GuideSceneManager>([&](GuideSceneManager& each) { each.guideSceneConfig = config; });
  Step(2);
  std::vector<Ptr<GuideScene>> marks;
  for (int64_t row = 1; row <= 4; ++row)
    marks.push_back(SceneObject::Create("Mark")->AddComponent<GuideScene>(
        [&](GuideScene& each) { each.variableId = FlipGuideId(row); }));
  Step();
  std::vector<std::vector<bool>> shown(std::size(cases));
  const auto look = [&] {
    for (size_t at = 0; at < marks.size(); ++at) shown[at].push_back(bool(scenes->IconOf(marks[at])));
  };
  look();
  Push({{5, kComplete}, {6, kComplete}, {7, kComplete}, {8, kComplete}});
  look();
  Push({{5, kOver}, {6, kOver}, {7, kOver}, {8, kOver}});
  look();
  for (size_t at = 0; at < std::size(cases); ++at) EXPECT_EQ(shown[at], cases[at].shown) << cases[at].state;
  TakeErrors();  // the icon's sprite is not in the content
}

/// A guide to a task not yet taken goes once the task is taken, and does not come back as the task moves on.
TEST_F(SingletonTest, AGuideToATaskNotTakenGoesOnceItIsTaken) {
  StartSingletons(R"(
table TaskTable  type=TaskTypeCode.MAIN counter=[Catches] counter_value=[9]
  5
table GuideSceneTable
  1  task=5 state=TaskStatusTypeCode.NOT_ACCEPTED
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
  ASSERT_TRUE(scenes->IconOf(mark)) << "the task is not taken";
  Push(5, kStart);
  EXPECT_FALSE(scenes->IconOf(mark));
  Push(5, kComplete);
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
  6  type=TaskTypeCode.CONDITION counter_value=[2]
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

  // A condition task, which the player never holds, goes by its counters alone: complete is as good as over.
  EXPECT_EQ(shows(6), (std::vector<int64_t>{Code::NOT_COMPLETED, Code::NOT_OVER})) << "short of its counters";
  pb::net_counter_change push;
  push.set_counter_id(rules::kCatches);
  push.set_value(2);
  server.Push(Port::CounterChangeAdd.id, push);
  Digest();
  EXPECT_EQ(shows(6), (std::vector<int64_t>{Code::COMPLETED, Code::OVER})) << "its counters reached";
}

}  // namespace
}  // namespace project
