/*
 * Checks which analytics events TaskHandleForZendikSdk sends when a task changes state. Change
 * raises the framework's event directly, with no task manager involved, and the recorder then
 * gives up the events that resulted.
 */
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "project/common.h"
#include "project/zendik_sdk/handle/task_handle_for_zendik_sdk.h"
#include "support/rules/game_logic_test.h"
#include "support/rules/recorded_analytics.h"

namespace project {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class TaskHandleTest : public GameLogicTest {
 protected:
  void SetUp() override {
    StartGame<TaskHandleForZendikSdk>();
    // Tasks 2 and 3 have the same type, but dungeons name only 2 as their condition, and two of
    // them do. Task 99 is left out for the last test.
    Install(R"(
      table TaskTable
        1  type=TaskTypeCode.FACILITY_UNLOCK
        2  type=TaskTypeCode.DUNGEON_UNLOCK
        3  type=TaskTypeCode.DUNGEON_UNLOCK
        4  type=TaskTypeCode.MAIN
      table DungeonTable
        70  condition=9
        71  condition=2
        72  condition=2
    )");
  }

  /// As the task framework tells it.
  static void Change(Tid task, TaskState from, TaskState to) {
    TaskHandleAutoComplete::TaskStateChangeEvent.Raise(MakeTask(task, to), from, to);
  }

  // Being a member, the recorder is started before SetUp starts the game.
  const std::shared_ptr<RecordedAnalytics> analytics = RecordedAnalytics::Start();
};

TEST_F(TaskHandleTest, EveryStateChangeIsAMissionAndAFinishedUnlockSaysWhatItOpened) {
  struct Row {
    Tid task;
    TaskState state;
    std::vector<std::string> events;
  };
  // The opening event comes before the mission event. Task 2 is the condition of both 71 and 72,
  // yet one event is sent, for 71. No dungeon waits for 3, so it sends the mission alone. The
  // mission status follows the new state: 2 for Complete, 4 for Over, 5 for Failure.
  const Row rows[] = {
      {1, TaskState::Complete, {R"(mission {"mission_num":1,"mission_type":12010,"mission_status":2})"}},
      {1,
       TaskState::Over,
       {R"(machine_make {"machine_type":2,"machine_id":1})",
        R"(mission {"mission_num":1,"mission_type":12010,"mission_status":4})"}},
      {2, TaskState::Complete, {R"(mission {"mission_num":2,"mission_type":12015,"mission_status":2})"}},
      {2,
       TaskState::Over,
       {R"(dreamland_unlock {"land_id":71})", R"(mission {"mission_num":2,"mission_type":12015,"mission_status":4})"}},
      {3, TaskState::Over, {R"(mission {"mission_num":3,"mission_type":12015,"mission_status":4})"}},
      {4, TaskState::Failure, {R"(mission {"mission_num":4,"mission_type":11001,"mission_status":5})"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.task);
    Change(row.task, TaskState::Start, row.state);
    // Comparing the full list in order also catches events that should not be there or were left
    // from the row before.
    EXPECT_EQ(analytics->Take(), row.events);
  }
}

TEST_F(TaskHandleTest, ATaskWithoutARowReportsNothing) {
  Change(99, TaskState::Start, TaskState::Over);
  EXPECT_THAT(analytics->Take(), testing::IsEmpty());
  EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("There is no task 99 in TaskTable")));
}

}  // namespace
}  // namespace project
