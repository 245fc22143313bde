#include "rules/talk/sprite_task_completion.h"
#include "rules/common.h"

#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "support/rules/game_logic_test.h"

namespace rules {
namespace {

/// 1 and 2 count 3 catches, and 2 is deemed completed; 3 waits for a talk with character 4; 10 is held by its running
/// sub task 11, which asks for no input, and 12 by the same sub task though it is deemed completed. 14 is held by sub
/// task 13, which waits for the talk with 4 that the main mission counts as held and for its input, at hand. Only the
/// main mission's handle watches them. The input is package 1: the least tid names a package like any other.
class SpriteTaskCompletionTest : public GameLogicTest {
 protected:
  std::string BaseContent() const override {
    return GameLogicTest::BaseContent().append(R"(
table CounterTable
  TalkedTo = 7300  type=CounterTypeCode.COMPLETE_NPC_TALK link=["72"]
table TaskTable
  1  counter=[Catches] counter_value=[3]
  2  counter=[Catches] counter_value=[3]
  3  counter=[TalkedTo] counter_value=[1]
  10
  11
  12
  13  counter=[TalkedTo] counter_value=[1] input=Pack
  14
table ResourceTable  db_type=2 type=[ResourceTypeCode.MATERIAL]
  Wood = 11
table ResourcePackageTable
  Pack = 1  resource=[Wood] count=[1]
table TaskInfoTable
  2  deemed_completed
  10  sub_task=[11]
  12  sub_task=[11] deemed_completed
  14  sub_task=[13]
table TaskConnectedTalkTable
  3  task_status=[1] sprite=[4] start_talk=[72]
  13  task_status=[1] sprite=[4] start_talk=[72]
table NpcTalkTable
  72  sprite=4
table NpcTalkInitiativeTable
  72  task=[3, 13]
    )");
  }
  void SetUp() override {
    GameLogicTest::SetUp();
    Tasks().RemoveTaskHandle<TaskHandleAutoComplete>();
  }
};

TEST_F(SpriteTaskCompletionTest, ATaskCountsByItsHandleItsMarkOrItsSubTasks) {
  LogIn({{"Wood", 1}},
        {MakeTask(1), MakeTask(2), MakeTask(3), MakeTask(10), MakeTask(11), MakeTask(12), MakeTask(13), MakeTask(14)},
        {{"Catches", 1}});
  Step(2);
  struct Case {
    Tid sprite, task;
    bool complete;
    const char* why;
  };
  const Case cases[] = {
      {4, 1, false, "one catch of three"},
      {4, 2, true, "deemed completed while it runs"},
      {4, 3, true, "the talk with 4 counts as held"},
      {5, 3, false, "5 is not the one to talk to: the framework's handle"},
      {4, 10, false, "its sub task is running"},
      {4, 12, true, "deemed completed, whatever its sub tasks"},
      {4, 13, true, "the talk counts as held, and its input is at hand"},
      {4, 14, true, "its sub task passes by the main mission's judgement alone"},
      {4, 99, false, "not started"},
  };
  for (const Case& each : cases) {
    EXPECT_EQ(SpriteTaskCompletion::CheckComplete(each.sprite, each.task), each.complete)
        << each.task << " for " << each.sprite << ": " << each.why;
  }
}

}  // namespace
}  // namespace rules
