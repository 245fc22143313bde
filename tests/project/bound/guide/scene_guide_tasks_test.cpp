#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "project/bound/guide/guide_scene_manager.h"
#include "project/common.h"
#include "support/project/singleton_fixture.h"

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

}  // namespace
}  // namespace project
