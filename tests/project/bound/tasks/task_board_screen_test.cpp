/*
 * Opens a form whose nodes show or hide by task state, then commits task changes one at a time and
 * checks the whole board after each. A change goes from the worker's commit through the task
 * providers to the renderers that switch the nodes Go and Done, while the onboarding list is read
 * straight from its provider. The starting tasks leave each of the three switches one or two
 * commits short of its condition, so the order of the rows in the test matters.
 */
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "project/common.h"
#include "support/binding/binding_test.h"
#include "support/binding/screen_test.h"
#include "support/engine/temp_content.h"
#include "support/rules/game_logic_test.h"

namespace project {
namespace {

/// A task board wired as a template wires it: what it shows follows the task changes that transactions commit.
/// Onboarding tasks 1 to 3; 21's master is 10, which waits for 11; 30 has the sub tasks 31 and 32; 40 starts once 41
/// and 42 are both over.
class TaskBoardScreen : public GameLogicTest {
 protected:
  void SetUp() override {
    binding::PrepareForms(content);
    StartGame<AssetManager, FormManager>();
    Install(R"(
      table TaskTable
        1
        2
        3
        10  type=TaskTypeCode.MAIN front=[11]
        11  type=TaskTypeCode.BRANCH
        21
        30
        31
        32
        40  type=TaskTypeCode.MAIN front=[41, 42]
        41
        42
      table TaskInfoTable  sub_task=[]
        10
        11
        21  master_task=[10]
        30  sub_task=[31, 32]
      table OnBoardingTaskInfoTable
        1
        2
        3
    )");
    std::vector<Ref<Task>> tasks;
    // Tasks 3, 10, 21, 30 and 40 get no instance. That leaves 10 and 40 able to start once their
    // front tasks are over, and has the sub tasks of 30 judged though 30 itself is not held.
    for (const auto& [tid, state] : {std::pair{1, TaskState::Over},
                                     {2, TaskState::Start},
                                     {11, TaskState::Start},
                                     {31, TaskState::Start},
                                     {32, TaskState::Start},
                                     {41, TaskState::Start},
                                     {42, TaskState::Start}})
      tasks.push_back(MakeTask(tid, state));
    LogIn({}, tasks);
    Step(2);

    // A leading slash names another node and a leading colon a component on the same node. Talk
    // asks about 21, whose master 10 is the task that must be able to start; Next asks about 40
    // directly. Go and Done begin inactive, so they appear only if a renderer switches them on.
    screen = binding::OpenForm(content, "board", R"(
      "NoSprite": {"components": {"DPDefaultForInt64": {"value": 0}}},
      "Master": {"components": {"DPDefaultForInt64": {"value": 21}}},
      "Chapter": {"components": {"DPDefaultForInt64": {"value": 40}}},
      "Parent": {"components": {"DPDefaultForInt64": {"value": 30}}},
      "Talk": {"components": {"DPMainTaskIsTargetState": {"taskTidDataProvider": "/Master",
          "spriteTidDataProvider": "/NoSprite", "targetState": "CanStart"},
        "DRSceneObjectActive": {"dataProvider": ":DPMainTaskIsTargetState", "engineObject": "Go", "hideOnDefault": true},
        "RTEventListener": {"dataRenderer": ":DRSceneObjectActive"}},
        "children": {"Go": {"active": false}}},
      "Next": {"components": {"DPMainTaskIsTargetState": {"taskTidDataProvider": "/Chapter",
          "spriteTidDataProvider": "/NoSprite", "targetState": "CanStart"},
        "DRSceneObjectActive": {"dataProvider": ":DPMainTaskIsTargetState", "engineObject": "Go", "hideOnDefault": true},
        "RTEventListener": {"dataRenderer": ":DRSceneObjectActive"}},
        "children": {"Go": {"active": false}}},
      "Steps": {"components": {"DPTaskChildrenIsAllCompleteBasic": {"parentTaskDataProvider": "/Parent"},
        "DRSceneObjectActive": {"dataProvider": ":DPTaskChildrenIsAllCompleteBasic", "engineObject": "Done",
          "hideOnDefault": true},
        "RTEventListener": {"dataRenderer": ":DRSceneObjectActive"}},
        "children": {"Done": {"active": false}}},
      "Welcome": {"components": {"DPTaskOnBoarding": {}}})");
    Step(3);
  }

  // A path that leads to no node reads the same as a hidden one.
  bool Shows(std::string_view path) const {
    const Ptr<SceneObject> node = screen->FindChild(path);
    return node && node->IsActive();
  }
  std::string Welcome() const { return Dump(screen->FindChild("Welcome")->FindComponent<DataProvider>()->Value()); }

  // A task that is held changes in place, as 11 does; one without an instance, such as 3 or 10,
  // gets a new list in the map. The board has to follow both kinds of change, and the settling and
  // steps let it catch up before it is read.
  void Commit(Tid tid, TaskState state) {
    CommitOnWorker([&] {
      if (const Ref<Task> task = Tasks().GetTask(tid)) {
        task->SetState(state);
      } else {
        Tasks().GetTaskMap()->SetItem(tid, List<Task>::New(std::vector<Ref<Task>>{MakeTask(tid, state)}));
      }
    });
    Settle();
    Step(2);
  }

  TempContent content;
  // The reference is weak, so it does not keep the form alive.
  Weak<SceneObject> screen;
};

TEST_F(TaskBoardScreen, WhatTheBoardShowsFollowsTheCommittedTaskChanges) {
  struct Case {
    const char* what;
    Tid task;
    TaskState state;
    bool talk, next, done;
    const char* welcome;
  };
  // One board throughout: each change goes on from the one before.
  const Case cases[] = {
      {"the master's front task over: its talk may start", 11, TaskState::Over, true, false, false, "[2]"},
      {"one sub task over: not yet all", 31, TaskState::Over, true, false, false, "[2]"},
      {"the last sub task over: all", 32, TaskState::Over, true, false, true, "[2]"},
      {"one of two front tasks over: not yet", 41, TaskState::Over, true, false, true, "[2]"},
      {"both over: the chapter may start", 42, TaskState::Over, true, true, true, "[2]"},
      {"an onboarding task over leaves", 2, TaskState::Over, true, true, true, "[]"},
      {"a new one that starts enters", 3, TaskState::Start, true, true, true, "[3]"},
      {"the master begun: its talk no longer starts", 10, TaskState::Start, false, true, true, "[3]"},
  };
  // All three are hidden at first because 11, 31, 32, 41 and 42 are still only started.
  EXPECT_FALSE(Shows("Talk/Go"));
  EXPECT_FALSE(Shows("Next/Go"));
  EXPECT_FALSE(Shows("Steps/Done"));
  EXPECT_EQ(Welcome(), "[2]") << "1 is over; 3 has no instance yet";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Commit(c.task, c.state);
    EXPECT_EQ(Shows("Talk/Go"), c.talk);
    EXPECT_EQ(Shows("Next/Go"), c.next);
    EXPECT_EQ(Shows("Steps/Done"), c.done);
    EXPECT_EQ(Welcome(), c.welcome);
  }
}

}  // namespace
}  // namespace project
