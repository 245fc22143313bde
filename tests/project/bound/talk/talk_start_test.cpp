#include "project/common.h"
#include "project/talk_window/talk_controller.h"

#include "forms/form/form.h"
#include "forms/form/form_manager.h"
#include "orvanta/asset/asset_manager.h"
#include "rules/talk/talk_manager.h"
#include "support/engine/temp_content.h"
#include "support/rules/game_logic_test.h"
#include "support/rules/scripted_talks.h"

namespace project {
namespace {

using testing::ElementsAre;

/// Character 1 opens 10, then says 11; tasks 5 and 6 have a start talk with character 1, and 7 with another.
class TalkStartEntry : public GameLogicTest {
 protected:
  std::string BaseContent() const override {
    return GameLogicTest::BaseContent().append(R"(
table NpcTalkTable
  10  sprite=1 mode=TalkTypeCode.TALK_START next=[11]
  11  sprite=1 front=[10] next=[12, 14]
  12  sprite=9 front=[11] next=[13]
  13  sprite=1 front=[12]
  14  sprite=9 front=[11]
  20  sprite=1 mode=TalkTypeCode.TALK_CONTROL
  30  sprite=1 mode=TalkTypeCode.TALK_TASK
table SpriteTable
  1  type=SpriteTypeCode.NPC connect_task=[5, 6, 7]
  9  type=SpriteTypeCode.PLAYER
table TaskTable
  5  counter=[Catches] counter_value=[3]
  6
  7
table TaskConnectedTalkTable
  5  task_status=[TaskStatusTypeCode.NOT_COMPLETED] sprite=[1] start_talk=[30]
  6  task_status=[TaskStatusTypeCode.NOT_COMPLETED] sprite=[1] start_talk=[30]
  7  task_status=[TaskStatusTypeCode.NOT_COMPLETED] sprite=[2] start_talk=[30]
)");
  }
  void SetUp() override {
    content.Write("form_root.template",
                  R"({"components": {"FormRoot": {}, "CanvasRaycaster": {}, "EventSystem": {}}})");
    AssetManager::InstantiateAsset("form_root");
    FormManager::LoadThroughAssetManager();
    StartGame<AssetManager, FormManager>();
    content.Write("talk.template", R"({"components": {"UI.Form": {}}, "children": {
        "Talk": {"components": {"DPStorageForInt64": {}}},
        "Controller": {"components": {"TalkController": {"currentTalkIdStorage": "/Talk"}}}}})");
    ASSERT_TRUE(FormManager::Open("talk"));
    Settle();
    // Talks end here, without a server to ask.
    TalkManager::ExternalAction = std::make_shared<ScriptedTalks>(TalkManager::ExternalAction);
  }

  static TalkController& Controller() { return *TalkController::Instance(); }
  TempContent content;
};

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
  // The buttons belong to the start line: they stay while the talk shown is that line, and go once it moves on.
  const auto showTalk = [&](int64_t talk) {
    Cast<Int64>(form->Owner()->FindChild("Shown")->FindComponent<DPStorageForInt64>()->Value())->SetValue(talk);
    Settle();
  };
  showTalk(10);
  EXPECT_THAT(shown(), ElementsAre(5));
  showTalk(11);
  EXPECT_THAT(shown(), testing::IsEmpty());
}

}  // namespace
}  // namespace project
