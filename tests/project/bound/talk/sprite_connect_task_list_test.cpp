/*
 * Tests what the screen learns of a character's tasks: the list of task ids that one provider
 * makes from a sprite id, and the flags that a control stores for the tasks of that sprite. The
 * fixture installs a small world of seven tasks and logs in; each test then stores a sprite id in
 * "Sprite" and reads what comes out. The tests of the flags also put tasks or talks into the
 * managers' maps, on the worker, and step a few frames before they look again.
 */
#include "binding/provider/provider_test.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/task_manager.h"
#include "project/common.h"
#include "rules/talk/sprite_task_completion.h"
#include "rules/talk/talk_manager.h"
#include "support/binding/screen_test.h"
#include "support/rules/game_tasks.h"

namespace project {
namespace {

class SpriteTasks : public ScreenTest {
 protected:
  void SetUp() override {
    // Sprite 900 carries the edge cases: its connect_task repeats task 1, task 3 is of type ORDER,
    // task 4 waits for task 1 through front, and task 2's second entry has a sprite but no talk.
    // Sprites 700 and 600 have one task each.
    InstallGameContent(std::string(kTaskContent) + R"(
table TaskTypeTable
  TaskTypeCode.BRANCH
table TaskTable  type=TaskTypeCode.MAIN
  1
  2  type=TaskTypeCode.BRANCH
  3  type=TaskTypeCode.ORDER
  4  front=[1]
  5  type=TaskTypeCode.SUB_TASK_AUTO_COMPLETE
  6
  7  counter=[Catches] counter_value=[9]
table TaskInfoTable
  1
  2
  4
  6
  7
  5  master_task=[1]
table TaskConnectedTalkTable
  1  task_status=[1]  sprite=[900]  start_talk=[51]
  2  task_status=[1, 1]  sprite=[800, 900]  start_talk=[52]
  4  task_status=[1]  sprite=[900]  start_talk=[54]
  5  task_status=[1]  sprite=[900]  start_talk=[55]
  6  task_status=[1]  sprite=[700]  start_talk=[56]
  7  task_status=[3]  sprite=[600]  start_talk=[57]
table TaskConnectedSpriteTable
  1  sprite_client=900
  2  sprite_client=800
  4  sprite_client=900
  5  sprite_client=900
  6  sprite_client=800
  7  sprite_client=600
table SpriteTable
  600  connect_task=[7]
  700  connect_task=[6]
  900  connect_task=[2, 1, 1, 4]
table NpcSpriteTable
  600
  700
  900  task_client=[3, 1, 2]  task_delivery=[2, 4])");
    InstallGameTasks();
    // The form root must be written before InstantiateAsset asks for it.
    content.Write("form_root.template",
                  R"({"components": {"FormRoot": {}, "CanvasRaycaster": {}, "EventSystem": {}}})");
    AssetManager::InstantiateAsset("form_root");
    FormManager::LoadThroughAssetManager();
    StartLogic<AssetManager, FormManager, ResourceManager, TaskCounterManager, TaskManager, TalkManager>();
    OnWorker([&] { LogInTasks(); });
  }
  /// The control of the character in "Sprite", with a storage for each of its flags.
  void ShowFlags() {
    std::string flags;
    // Each name becomes an object with a bool storage. The doubled braces are Format's escape, and
    // the trailing comma lets "Sprite" follow.
    for (const char* name : {"MainDone", "MainOn", "MainNew", "BranchDone", "BranchOn", "BranchNew", "Tip"})
      flags += Format(R"("{0}": {{"components": {{"DPStorageForBool": {{}}}}}}, )", name);
    Show(flags + R"("Sprite": {"components": {"DPStorageForInt64": {}}},
      "Npc": {"components": {"DCSpriteConnectTaskList": {"dataProvider": "/Sprite",
        "storageForMainCompeteList": "/MainDone", "storageForMainStartList": "/MainOn",
        "storageForMainNotStartList": "/MainNew", "storageForBranchCompeteList": "/BranchDone",
        "storageForBranchStartList": "/BranchOn", "storageForBranchNotStartList": "/BranchNew",
        "storageForTipTalkList": "/Tip"}}})");
  }
};

TEST_F(SpriteTasks, ACharacterListsItsMainAndBranchTasksGivenFirst) {
  Show(R"("Sprite": {"components": {"DPStorageForInt64": {}}},
      "Tasks": {"components": {"DPSpriteConnectTaskList": {"dataProvider": "/Sprite"}}})");
  EXPECT_FALSE(Part<DataProvider>("Tasks").Value());
  Store("Sprite", int64_t{900});
  // 900's task_client [3, 1, 2] gives 1 and 2, as 3 is neither main nor branch; task_delivery [2,
  // 4] then adds only 4, as 2 is already listed.
  EXPECT_EQ(NumbersIn(Part<DataProvider>("Tasks").Value()), (Numbers{1, 2, 4}));

  // The list hears nothing of its own: it is made anew when its input makes a new value, not when that value changes.
  Store("Sprite", int64_t{700});
  Settle();
  EXPECT_EQ(NumbersIn(Part<DataProvider>("Tasks").Value()), (Numbers{1, 2, 4}));
  Part<DataProvider>("Sprite").ReDoInitialize();
  Store("Sprite", int64_t{700});
  // 700 has task 6 in connect_task, but its NpcSpriteTable row names no tasks, so the list is
  // empty.
  EXPECT_EQ(NumbersIn(Part<DataProvider>("Tasks").Value()), Numbers{});
}

TEST_F(SpriteTasks, TasksToAcceptHereAreFlaggedAndShortEntriesSkipped) {
  ShowFlags();
  Store("Sprite", int64_t{900});
  EXPECT_TRUE(Stored<Boolean>("MainNew"));
  EXPECT_FALSE(Stored<Boolean>("BranchNew")) << "task 2's entry for this character lacks its talk";
  EXPECT_FALSE(Stored<Boolean>("Tip"));
  EXPECT_FALSE(SpriteTaskCompletion::CheckComplete(900, 1)) << "not started";
  // Once started here, the task is no longer one to accept.
  CommitOnWorker(
      [] { TaskManager::Instance()->GetTaskMap()->SetItem(1, List<Task>::New(std::vector<Ref<Task>>{MakeTask(1)})); });
  Step(3);  // not settled: with no counters it is complete at once, and its completion waits for a server
  // Task 4 has an entry for 900 too, but its front task 1 is started and not over, so it does not
  // raise the flag either.
  EXPECT_FALSE(Stored<Boolean>("MainNew"));
  Store("Sprite", int64_t{700});
  EXPECT_TRUE(Stored<Boolean>("Tip")) << "task 6 is given by another character: here it only has a talk to read";
  EXPECT_FALSE(Stored<Boolean>("MainNew"));
  CommitOnWorker(
      [] { TalkManager::Instance()->GetTalkMap()->SetItem(56, List<Int64>::New(std::vector<int64_t>{56})); });
  Step(3);
  EXPECT_FALSE(Stored<Boolean>("Tip")) << "the talk has been read";
  // 901 has no row in the sprite tables, so nothing is flagged.
  Store("Sprite", int64_t{901});
  EXPECT_FALSE(Stored<Boolean>("MainNew"));
}

// An entry for a task under way is flagged from its start until it is complete; before it starts it says nothing.
TEST_F(SpriteTasks, ATaskUnderWayIsFlaggedWhileItIsNotComplete) {
  ShowFlags();
  // Task 7 needs 9 catches, so unlike task 1 it is not complete as soon as it starts.
  Store("Sprite", int64_t{600});
  EXPECT_FALSE(Stored<Boolean>("MainOn"));
  EXPECT_FALSE(Stored<Boolean>("MainNew")) << "its only entry is for the task under way";
  CommitOnWorker(
      [] { TaskManager::Instance()->GetTaskMap()->SetItem(7, List<Task>::New(std::vector<Ref<Task>>{MakeTask(7)})); });
  Step(3);
  EXPECT_TRUE(Stored<Boolean>("MainOn"));
  EXPECT_FALSE(SpriteTaskCompletion::CheckComplete(600, 7)) << "nine catches to go";
}

}  // namespace
}  // namespace project
