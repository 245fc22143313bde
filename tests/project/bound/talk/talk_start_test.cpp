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

}  // namespace
}  // namespace project
