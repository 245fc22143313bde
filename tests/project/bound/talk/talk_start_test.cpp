#include "project/common.h"
#include "project/talk_window/talk_controller.h"

#include "forms/form/form.h"
#include "forms/form/form_manager.h"
#include "support/project/talk_window.h"

namespace project {
namespace {

using testing::ElementsAre;

/// Tasks 5 and 6 have a start talk with character 1, and 7 with another.
class TalkStartEntry : public TalkWindowTest {};

TEST_F(TalkStartEntry, TheEntryStartsTheCharactersTalkWithAButtonForEachTaskItHasATalkFor) {
  LogIn({}, {MakeTask(5), MakeTask(6, TaskState::Over), MakeTask(7)});
  content.Write("task_button.template", R"({"components": {"RectTransform": {}}, "children": {
      "Id": {"components": {"DPStorageForInt64": {}}}}})");
  content.Write("entry.template", R"({"components": {"UI.Form": {}}, "children": {
      "Sprite": {"components": {"DPDefaultForInt64": {"value": 1}}},
      "Shown": {"components": {"DPStorageForInt64": {}}},
      "Row": {"components": {"RectTransform": {}}},
      "Start": {"components": {"DRTalkStart": {"spriteDataProvider": "/Sprite", "talkDataProvider": "/Shown",
        "enterTaskTalkTemplate": "task_button", "parent": "/Row"}}}}})");
  const Ptr<Form> form = FormManager::Open("entry");
  ASSERT_TRUE(form);
  Settle();
  form->Owner()->FindChild("Start")->FindComponent<DataRenderer>()->Do();
  Settle();
  EXPECT_EQ(Controller().GetCurrentTalk(), 10);
  // Task 6 is over and task 7 has no talk with character 1: one button, for task 5, first in the row.
  const Ptr<SceneObject> row = form->Owner()->FindChild("Row");
  const auto shown = [&] {
    std::vector<int64_t> tasks;
    for (int i = 0; i < row->ChildCount(); ++i) {
      const Ptr<SceneObject> button = row->Child(i);
      if (!button->ActiveSelf()) continue;
      tasks.push_back(Cast<Int64>(button->FindInChildren<DPStorageForInt64>()->Value())->Value());
      EXPECT_EQ(i, 0);
    }
    return tasks;
  };
  EXPECT_THAT(shown(), ElementsAre(5));
  // Executed again while open, it keeps the button that the task has, though hidden ones wait to be taken.
  form->Owner()->FindChild("Start")->FindComponent<DataRenderer>()->Do();
  Settle();
  EXPECT_THAT(shown(), ElementsAre(5));
  // The buttons belong to the start line: they stay while the talk shown is that line, and go once it moves on.
  const auto showTalk = [&](int64_t talk) {
    Cast<Int64>(form->Owner()->FindChild("Shown")->FindComponent<DPStorageForInt64>()->Value())->SetValue(talk);
    Settle();
  };
  showTalk(10);
  EXPECT_THAT(shown(), ElementsAre(5));
  showTalk(11);
  EXPECT_THAT(shown(), testing::IsEmpty());
  // Hidden so, the buttons stay the line's, and come back only once the entry has been disabled and executed again.
  const Ptr<DataRenderer> start = form->Owner()->FindChild("Start")->FindComponent<DataRenderer>();
  start->Do();
  Settle();
  EXPECT_THAT(shown(), testing::IsEmpty());
  const int buttons = row->ChildCount();
  start->SetEnabled(false);
  Settle();
  start->SetEnabled(true);
  start->Do();
  Settle();
  EXPECT_THAT(shown(), ElementsAre(5));
  EXPECT_EQ(row->ChildCount(), buttons);
}

/// Character 3 opens 40 and has four tasks under way, none ready to hand in, each with the task line 50: more than
/// the row prepares.
class TalkStartRow : public TalkWindowTest {
 protected:
  std::string BaseContent() const override {
    return TalkWindowTest::BaseContent().append(R"(
table NpcTalkTable
  40  sprite=3 mode=TalkTypeCode.TALK_START
  50  sprite=3 mode=TalkTypeCode.TALK_TASK
table SpriteTable
  3  type=SpriteTypeCode.NPC connect_task=[15, 16, 17, 18]
table TaskTable  counter=[Catches] counter_value=[3]
  15
  16
  17
  18
table TaskConnectedTalkTable
  15  task_status=[TaskStatusTypeCode.NOT_COMPLETED] sprite=[3] start_talk=[50]
  16  task_status=[TaskStatusTypeCode.NOT_COMPLETED] sprite=[3] start_talk=[50]
  17  task_status=[TaskStatusTypeCode.NOT_COMPLETED] sprite=[3] start_talk=[50]
  18  task_status=[TaskStatusTypeCode.NOT_COMPLETED] sprite=[3] start_talk=[50]
)");
  }
};

TEST_F(TalkStartRow, ATaskBeyondThePreparedButtonsGetsOneMadeForItInItsPlace) {
  LogIn({}, {MakeTask(15), MakeTask(16), MakeTask(17), MakeTask(18)});
  content.Write("task_button.template", R"({"components": {"RectTransform": {}}, "children": {
      "Id": {"components": {"DPStorageForInt64": {}}}}})");
  content.Write("entry.template", R"({"components": {"UI.Form": {}}, "children": {
      "Sprite": {"components": {"DPDefaultForInt64": {"value": 3}}},
      "Shown": {"components": {"DPStorageForInt64": {}}},
      "Row": {"components": {"RectTransform": {}}},
      "Start": {"components": {"DRTalkStart": {"spriteDataProvider": "/Sprite", "talkDataProvider": "/Shown",
        "enterTaskTalkTemplate": "task_button", "parent": "/Row"}}}}})");
  const Ptr<Form> form = FormManager::Open("entry");
  ASSERT_TRUE(form);
  Settle();
  form->Owner()->FindChild("Start")->FindComponent<DataRenderer>()->Do();
  // The window shows the start line while the button that is made for the fourth task loads.
  Cast<Int64>(form->Owner()->FindChild("Shown")->FindComponent<DPStorageForInt64>()->Value())->SetValue(40);
  Settle();
  ASSERT_EQ(Controller().GetCurrentTalk(), 40);
  const Ptr<SceneObject> row = form->Owner()->FindChild("Row");
  std::vector<int64_t> shown;
  for (int i = 0; i < row->ChildCount(); ++i) {
    const Ptr<SceneObject> button = row->Child(i);
    if (button->ActiveSelf())
      shown.push_back(Cast<Int64>(button->FindInChildren<DPStorageForInt64>()->Value())->Value());
  }
  EXPECT_THAT(shown, ElementsAre(15, 16, 17, 18));
}

}  // namespace
}  // namespace project
