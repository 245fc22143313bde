#include "project/talk_window/talk_controller.h"
#include "project/common.h"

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
using testing::HasSubstr;

/// Character 1 opens 10, then says 11; the player answers 12, and 13 follows, or 14, which leads to no line. 20 is a
/// line of its own.
class TalkControllerWindow : public GameLogicTest {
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
    heard = TalkController::OverTalkCallBack.Subscribe(this, [this](int64_t talk) { over.push_back(talk); });
  }

  static TalkController& Controller() { return *TalkController::Instance(); }
  static int64_t Stored() {
    const Ptr<Form> form = FormManager::GetForms("talk").front();
    return Cast<Int64>(form->Owner()->FindChild("Talk")->FindComponent<DPStorageForInt64>()->Value())->Value();
  }
  static size_t OpenWindows() { return FormManager::GetForms("talk").size(); }

  TempContent content;
  std::vector<int64_t> over;
  Subscription heard;
};

TEST_F(TalkControllerWindow, GoesThroughACharactersLinesAndStopsAtThePlayersOptions) {
  ASSERT_TRUE(TalkController::Instance());
  EXPECT_TRUE(Controller().EnterStartTalkId(1));
  EXPECT_EQ(Controller().GetCurrentTalk(), 10);
  EXPECT_EQ(Stored(), 10);
  EXPECT_FALSE(Controller().IsOptionsExist());

  Controller().NextTalk();
  Settle();
  EXPECT_EQ(Controller().GetCurrentTalk(), 11);
  EXPECT_TRUE(TalkManager::Instance()->IsTalked(10));
  EXPECT_TRUE(Controller().IsOptionsExist());

  // The next line is the player's: the character's line stays until an option is picked.
  Controller().NextTalk();
  Settle();
  EXPECT_EQ(Controller().GetCurrentTalk(), 11);
  Controller().EnterTargetTalk(12, 13);
  Settle();
  EXPECT_EQ(Stored(), 13);
  EXPECT_TRUE(TalkManager::Instance()->IsTalked(12));

  // The last line stays shown; the window's close button ends it.
  Controller().NextTalk();
  Settle();
  EXPECT_EQ(Controller().GetCurrentTalk(), 13);
  EXPECT_THAT(over, ElementsAre(10, 11, 12, 13));
  EXPECT_EQ(OpenWindows(), 1);
}

TEST_F(TalkControllerWindow, ClosesItsWindowWhenThereIsNothingToSay) {
  EXPECT_TRUE(Controller().EnterGeneralStartTalk(1));
  EXPECT_EQ(Controller().GetCurrentTalk(), 20);
  EXPECT_FALSE(Controller().EnterTaskStartTalk(1, 77));  // no talk for the task: the window stays
  Step();
  EXPECT_EQ(OpenWindows(), 1);

  EXPECT_FALSE(Controller().EnterStartTalkId(5));
  Step(2);
  EXPECT_EQ(OpenWindows(), 0);
}

// An answer whose next line is missing (the content lacks it) must not leave the options up with no way on.
TEST_F(TalkControllerWindow, AnAnswerThatLeadsToNoLineIsSaidAndClosesTheWindow) {
  Destroy(Controller().Owner());
  Settle();
  content.Write("answers.template", R"({"components": {"UI.Form": {}}, "children": {
      "Talk": {"components": {"DPStorageForInt64": {}}},
      "Line": {"components": {"DPStorageForString": {}}},
      "Text": {"components": {"RectTransform": {"sizeDelta": [900, 300]}, "RichTextUI": {}}},
      "Printer": {"components": {"DRRichTextUITypePrinterEffectForString": {"dataProvider": "/Line", "targetText": "/Text"}}},
      "Controller": {"components": {"TalkController": {"currentTalkIdStorage": "/Talk", "printerEffect": "/Printer"}}},
      "Said": {"components": {"DPDefaultForInt64": {"value": 14}}},
      "Nothing": {"components": {"DPListElementByCustomIndexForInt64": {"dataProvider": "/Empty", "index": 0}}},
      "Empty": {"components": {"DPStorageForList": {"typeName": "orvanta|Orvanta.DataStructure.List<Orvanta.DataStructure.Int64>"}}},
      "Answer": {"components": {"DRTalkTargetTalk": {"currentTalkDataProvider": "/Said",
        "targetTalkDataProvider": "/Nothing"}}}}})");
  ASSERT_TRUE(FormManager::Open("answers"));
  Settle();
  EXPECT_TRUE(Controller().EnterStartTalkId(1));
  Controller().NextTalk();
  Settle();
  ASSERT_EQ(Controller().GetCurrentTalk(), 11);

  FormManager::GetForms("answers").front()->Owner()->FindChild("Answer")->FindComponent<DataRenderer>()->Do();
  Settle();
  EXPECT_TRUE(TalkManager::Instance()->IsTalked(14));
  EXPECT_THAT(over, ElementsAre(10, 14));
  EXPECT_TRUE(FormManager::GetForms("answers").empty());
}

TEST_F(TalkControllerWindow, AForcedTalkWithoutAnIdSaysSoAndCloses) {
  Controller().EnterNPCActivatedTalk(13);
  EXPECT_EQ(Stored(), 13);
  Controller().EnterNPCActivatedTalk(0);
  Step(2);
  EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("没有配置强制对话编号")));
  EXPECT_EQ(OpenWindows(), 0);
}

TEST_F(TalkControllerWindow, ASecondControllerNamesTheFirstAndTakesOver) {
  const Weak<TalkController> first = TalkController::Instance();
  content.Write("other.template", R"({"components": {"UI.Form": {}}, "children": {
      "Controller": {"components": {"TalkController": {}}}}})");
  ASSERT_TRUE(FormManager::Open("other"));
  Settle();
  EXPECT_THAT(TakeErrors(),
              ElementsAre(AllOf(HasSubstr("对话控制器["), HasSubstr("talk"), HasSubstr("只允许存在一个"))));
  const Weak<TalkController> second = TalkController::Instance();
  EXPECT_NE(second.Lock().Get(), first.Lock().Get());
  Destroy(first.Lock()->Owner());
  Settle();
  EXPECT_EQ(TalkController::Instance().Get(), second.Lock().Get());
}

}  // namespace
}  // namespace project
