/*
 * Ends tasks whose output is a resource package and counts what then lies in the inventory. The
 * tables go in after the base set-up, and each test logs in with a task already past its counters,
 * so that Over, run on the worker, is the step that grants.
 */
#include "rules/task/task_handle_package_resource_output.h"
#include "orvanta/task/handle/built_in_handles.h"
#include "rules/common.h"
#include "support/rules/game_logic_test.h"

namespace rules {
namespace {

/// Task 40 yields a gift of three wood, and ten wood; 41 more wood than the backpack holds.
class PackageOutput : public GameLogicTest {
 protected:
  void SetUp() override {
    GameLogicTest::SetUp();
    Install(R"(
      table ResourceTable  db_type=2 type=[ResourceTypeCode.MATERIAL]
        Wood = 2001
        Gift = 2061  type=[ResourceTypeCode.BOX, ResourceTypeCode.BOX_ALL]
      table BoxAllTable
        Gift  resource=[Wood] count=[3]
      table ResourcePackageTable
        Reward = 3001  resource=[Gift, Wood] count=[1, 10]
        Heap = 3002  resource=[Wood] count=[1000]
      table TaskTable
        40  output=Reward
        41  output=Heap
    )");
  }
  bool Over(Tid tid) {
    return OnWorker([&] { return Tasks().Over(tid); });
  }
};

TEST_F(PackageOutput, TheGameGrantsTheOutputOnceWithItsBoxesOpened) {
  LogIn({}, {MakeTask(40, TaskState::CompleteInput)});
  // The output's handle ranks exactly 100 above the one for resource input.
  EXPECT_EQ(Tasks().GetTaskHandlePriority<TaskHandlePackageResourceOutput>(),
            Tasks().GetTaskHandlePriority<TaskHandleResourceInput>() + 100);
  ASSERT_TRUE(Over(40));
  // Ten wood from the package and three from the opened gift make 13; the gift itself is not kept.
  EXPECT_EQ(Owned("Wood"), 13);
  EXPECT_EQ(Owned("Gift"), 0);
}

TEST_F(PackageOutput, WhatDoesNotFitIsLeftOutAndTheTaskEndsAllTheSame) {
  LogIn({}, {MakeTask(41, TaskState::Complete)});
  ASSERT_TRUE(Over(41));
  // The backpack's six stacks of ten.
  EXPECT_EQ(Owned("Wood"), 60);
}

TEST_F(PackageOutput, InstallingItAgainKeepsOneGrant) {
  LogIn({}, {MakeTask(40, TaskState::CompleteInput)});
  OnWorker([] { TaskHandlePackageResourceOutput::Install(); });
  ASSERT_TRUE(Over(40));
  // A handle installed twice over would grant twice and leave 26.
  EXPECT_EQ(Owned("Wood"), 13);
}

}  // namespace
}  // namespace rules
