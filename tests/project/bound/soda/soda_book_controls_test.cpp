/*
 * Checks the control that turns a points counter and the tasks of the book's levels into six
 * stored values. The fixture builds a screen with one storage object per value and binds the
 * control to them by path. Points are then set on the worker and settled before the storages are
 * read. The levels come from the counter, whereas the stored task follows task states, so a
 * derived fixture repeats the setup with task instances.
 */
#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/counter/task_counter_manager.h"
#include "orvanta/task/task_manager.h"
#include "project/common.h"
#include "support/binding/screen_test.h"
#include "support/rules/game_tasks.h"

namespace project {
namespace {

class SodaBookLevel : public ScreenTest {
 protected:
  void SetUp() override {
    // The level rows are out of order on purpose of the lookup: thresholds 100, 300 and 600 belong
    // to rows 1, 2 and 3. Row 9 is also level 2, but its task uses another counter, and the
    // expected values follow row 2.
    InstallGameContent(std::string(kTaskContent) + R"(
table CounterTypeTable
  SodaPoints = 1060001
table CounterTable
  SodaBookLevel = 7300  type=SodaPoints
table TaskTable  type=TaskTypeCode.MAIN  counter=[SodaBookLevel]
  81  counter_value=[100]
  82  counter_value=[300]
  83  counter_value=[600]
  84  counter=[Catches]  counter_value=[9]
table SodaBookLevelTable
  3  relate_task=83  level=3
  1  relate_task=81  level=1
  9  relate_task=84  level=2
  2  relate_task=82  level=2)");
    InstallGameTasks();
    content.Write("form_root.template",
                  R"({"components": {"FormRoot": {}, "CanvasRaycaster": {}, "EventSystem": {}}})");
    AssetManager::InstantiateAsset("form_root");
    FormManager::LoadThroughAssetManager();
    StartLogic<AssetManager, FormManager, ResourceManager, TaskCounterManager, TaskManager>();
    OnWorker([&] { LogInTasks(Instances(), {{7300, 0}}); });
    std::string stores;
    for (const char* name : {"Current", "Next", "In", "Up", "Task"})
      stores += Format(R"("{0}": {{"components": {{"DPStorageForInt64": {{}}}}}}, )", name);
    Show(stores + R"("Max": {"components": {"DPStorageForBool": {}}},
        "Book": {"components": {"DCSodaBookLevel": {"currentLevelStorage": "/Current", "completedLevelStorage": "/Next",
          "inLevelPointStorage": "/In", "levelUpPointStorage": "/Up", "taskStorage": "/Task", "isMaxLevel": "/Max"}}})");
  }
  // SetUp calls this while logging in, so an override decides which tasks exist before the control
  // is shown.
  virtual std::vector<Ref<Task>> Instances() const { return {}; }
  void SetPoints(int64_t points) {
    OnWorker([&] { TaskCounterManager::Instance()->Reset(1060001, points); });
    Settle();
  }
};

TEST_F(SodaBookLevel, TheLevelReachedTheNextAndTheProgressBetween) {
  const std::tuple<int64_t, int64_t, int64_t, int64_t, int64_t, bool> cases[] = {
      {0, 1, 1, 0, 100, false}, {150, 1, 2, 50, 200, false}, {600, 3, 3, 1, 1, true}};
  for (const auto& [points, current, next, in, up, max] : cases) {
    SetPoints(points);
    EXPECT_EQ(std::tuple(Stored<Int64>("Current"), Stored<Int64>("Next"), Stored<Int64>("In"), Stored<Int64>("Up"),
                         Stored<Boolean>("Max")),
              std::tuple(current, next, in, up, max))
        << points;
  }
  EXPECT_EQ(Stored<Int64>("Task"), 81) << "the first level's task is not over";
}

/// The first level's task waits to be handed in and the second's is under way.
class SodaBookLevelTasks : public SodaBookLevel {
 protected:
  std::vector<Ref<Task>> Instances() const override { return {MakeTask(81, TaskState::Complete), MakeTask(82)}; }
};

TEST_F(SodaBookLevelTasks, TheLevelsTaskMovesOnOnceItIsOver) {
  SetPoints(150);
  ASSERT_EQ(Stored<Int64>("Task"), 81);
  // ASSERT_TRUE needs a function returning void, and a failure leaves just this lambda, not the
  // test.
  const auto end = [&](Tid tid) {
    const Ref<Task> task = TaskManager::Instance()->GetTask(tid);
    ASSERT_TRUE(task) << tid;
    OnWorker([&] { task->SetState(TaskState::Over); });
    Settle();
  };
  end(81);
  EXPECT_EQ(Stored<Int64>("Task"), 82);
  end(82);
  EXPECT_EQ(Stored<Int64>("Task"), 82) << "with every task so far over, the level under way shows its own";
  // Ending tasks leaves the level and its progress alone, since those depend on the points, which
  // are still 150.
  EXPECT_EQ(std::tuple(Stored<Int64>("Current"), Stored<Int64>("In")), std::tuple(1, 50));
}

}  // namespace
}  // namespace project
