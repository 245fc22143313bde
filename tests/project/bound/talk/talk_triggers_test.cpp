/*
 * Checks the triggers that carry a talk along: a click on the talk window, the end of a talk and
 * the interaction key. Show opens a window with a line, a printer and a TalkController, and adds
 * the nodes that the test passes in. The triggers run other nodes as their handlers, and a
 * NameNote handler adds its node's name to a note shared by all of them. Noted takes that note and
 * leaves it empty, so a read covers what has run since the read before. Which talk is current is
 * asked of the one TalkController.
 */
#include "forms/form/form.h"
#include "forms/form/form_manager.h"
#include "forms/touch/touch_util.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/localization/localization_manager.h"
#include "project/bound/talk/type_printer.h"
#include "project/common.h"
#include "project/talk_window/talk_controller.h"
#include "rules/talk/talk_manager.h"
#include "support/binding/binding_test.h"
#include "support/display/ui_test.h"
#include "support/engine/temp_content.h"
#include "support/rules/game_logic_test.h"
#include "support/rules/scripted_talks.h"

namespace project {
namespace {

/// Character 1 opens 10, which wants task 3 fed, and says 11 after it; 12 ends the talk. Character 2 opens 20, which
/// offers a function, 4 (a tree) opens 40 with the same function, and 5 opens 50, which offers a talk.
class TalkTriggers : public GameLogicTest {
 protected:
  // The note outlives a test, so names left in it by an earlier one are dropped here.
  TalkTriggers() { binding::NameNote::Taken(); }
  std::string BaseContent() const override {
    return GameLogicTest::BaseContent().append(R"(
table ResourceTable  db_type=2 type=[ResourceTypeCode.MATERIAL]
  Wood = 11
table ResourcePackageTable
  Pack = 60  resource=[Wood] count=[4]
table TaskTable
  3  input=Pack
  4  input=Pack
  6
table NpcTalkTable
  10  sprite=1 mode=TalkTypeCode.TALK_START next=[11]
  11  sprite=1 front=[10] next=[12]
  12  sprite=1 front=[11]
  20  sprite=2 mode=TalkTypeCode.TALK_START interactons=[500]
  40  sprite=4 mode=TalkTypeCode.TALK_START interactons=[500]
  50  sprite=5 mode=TalkTypeCode.TALK_START interactons=[501]
table NpcTalkInitiativeTable
  10  task=[3, 6]
  11  task=[3, 4]
table InteractiveFunctionTable
  500  type=InteractiveFunctionTypeCode.FUNCTION
  501  type=InteractiveFunctionTypeCode.TALK
table SpriteTable
  1  type=SpriteTypeCode.NPC
  2  type=SpriteTypeCode.NPC
  4  type=SpriteTypeCode.TREE
  5  type=SpriteTypeCode.NPC
  7  type=SpriteTypeCode.NPC
)");
  }
  void SetUp() override {
    // The template has to be written before the next line can instantiate it.
    content.Write("form_root.template",
                  R"({"components": {"FormRoot": {}, "CanvasRaycaster": {}, "EventSystem": {}}})");
    AssetManager::InstantiateAsset("form_root");
    FormManager::LoadThroughAssetManager();
    StartGame<AssetManager, FormManager>();
    // The wrapper is handed the action in force at this moment, so the place of this line matters:
    // an action set after it would replace the wrapper.
    TalkManager::ExternalAction = std::make_shared<ScriptedTalks>(TalkManager::ExternalAction);
    // In Chinese, accelerating leaves the print running at a faster speed. In English it would
    // complete the line at once, and the click test could not see an accelerated printer.
    LocalizationManager::Instance()->SetLanguage(LocalizationLanguage::ChineseSimplified);
    // Written here so that a test can turn its path into a guid and open it by name.
    content.Write("ui/feed.template", R"({"components": {"UI.Form": {}}})");
  }
  // The text is pasted behind a trailing comma and before the closing braces, so it must hold at
  // least one node and no outer braces of its own.
  void Show(std::string_view children) {
    content.Write("talk.template",
                  R"({"components": {"UI.Form": {}}, "children": {
        "Talk": {"components": {"DPStorageForInt64": {}}},
        "Line": {"components": {"DPStorageForString": {}}},
        "Text": {"components": {"RectTransform": {"sizeDelta": [900, 300]}, "RichTextUI": {}}},
        "Printer": {"components": {"DRRichTextUITypePrinterEffectForString": {"dataProvider": "/Line",
          "targetText": "/Text"}, "RTEventListener": {"dataRenderer": "."}}},
        "Controller": {"components": {"TalkController": {"currentTalkIdStorage": "/Talk", "printerEffect": "/Printer"}}},
        )" + std::string(children) +
                      "}}");
    const Ptr<Form> form = FormManager::Open("talk");
    // Prints the errors gathered so far, which can tell why the form did not open.
    ASSERT_TRUE(form) << testing::PrintToString(TakeErrors());
    screen = form->Owner();
    Settle();
  }
  Ptr<SceneObject> Node(std::string_view path) const { return screen->FindChild(path); }
  template <class T>
  T& Part(std::string_view path) const {
    return *Node(path)->FindComponent<T>();
  }
  static std::string Noted() { return binding::NameNote::Taken(); }
  static TalkController& Controller() { return *TalkController::Instance(); }
  DRRichTextUITypePrinterEffectForString& Printer() const {
    return Part<DRRichTextUITypePrinterEffectForString>("Printer");
  }
  // The step gives the printer the frame in which it hears of the new line.
  void Say(std::string line) {
    Part<DPStorage>("Line").SetValue(std::move(line));
    Step();
  }
  int64_t Stored(std::string_view path) const { return Cast<Int64>(Part<DataProvider>(path).Value())->Value(); }

  TempContent content;
  Weak<SceneObject> screen;
};

TEST_F(TalkTriggers, AClickSpeedsALineUpOnceThenFeedsTheOneTaskItWantsOrGoesOn) {
  // The template goes through Format, so its own braces are doubled, and {0} becomes the guid of
  // the feed form. The trigger thus knows which form's closing it has to answer.
  Show(Format(R"("Next": {{"components": {{"DRTalkNext": {{}}}}}},
      "Speed": {{"components": {{"DRTalkAcceleratePrinter": {{"printer": "/Printer"}}}}}},
      "Closed": {{"components": {{"NameNote": {{}}}}}},
      "Opener": {{"components": {{"DRFormOpen": {{"forms": [["ui/feed"]]}}}}}},
      "Task": {{"components": {{"DPStorageForInt64": {{}}}}}},
      "Click": {{"components": {{"Image": {{}}, "RTTalkNextOnClick": {{"formName": "{0}", "formOpenHandler": "/Opener",
        "formCloseHandler": "/Closed", "talkNextHandler": "/Next", "acceleratePrinterHandler": "/Speed",
        "storageForTask": "/Task"}}}}}})",
              AssetManager::AssetPathToGuid("ui/feed.template")));
  ASSERT_TRUE(Controller().EnterStartTalkId(1));
  // Ten characters are enough for the print to be still running at both clicks that follow.
  Say("一二三四五六七八九十");
  ASSERT_EQ(Printer().State(), DRRichTextUITypePrinterEffectForString::PrinterState::Printing);
  Click(Node("Click"));
  EXPECT_TRUE(Printer().IsAccelerated());
  Click(Node("Click"));  // accelerated already: nothing more
  // A click during the print goes to the printer, so the line has to be complete before a click
  // can feed the task or go on.
  Printer().CompletePrinter();

  // Line 10 ends task 3, which has an input, and task 6, which has none: task 3 is to be fed.
  Click(Node("Click"));
  Settle();
  EXPECT_EQ(Stored("Task"), 3);
  ASSERT_EQ(FormManager::GetForms("feed").size(), 1);
  // The form is closed with nothing handed in, so the close handler runs and the talk stays at 10.
  FormManager::Close("feed");
  Settle();
  EXPECT_EQ(Noted(), "Closed") << "closed without feeding";
  EXPECT_EQ(Controller().GetCurrentTalk(), 10);

  // Line 11 names two tasks to feed: the talk goes on instead, and cannot end the tasks, which do not run.
  Controller().EnterNPCActivatedTalk(11);
  Say("好");
  Printer().CompletePrinter();
  Click(Node("Click"));
  Settle();
  EXPECT_EQ(FormManager::GetForms("feed").size(), 0);
  EXPECT_THAT(TakeErrors(), testing::ElementsAre(testing::HasSubstr("完成当前对话[11]失败")));
  EXPECT_EQ(Controller().GetCurrentTalk(), 11);
}

TEST_F(TalkTriggers, TheEndOfATalkRunsTheTriggersThatWaitForIt) {
  Show(R"("Wanted": {"components": {"DPDefaultForInt64": {"value": 11}}},
      "a": {"components": {"NameNote": {}}}, "b": {"components": {"NameNote": {}}}, "c": {"components": {"NameNote": {}}},
      "ByProvider": {"components": {"RTTalkOver": {"dataRenderer": "/a", "dataProvider": "/Wanted"}}},
      "ByTid": {"components": {"RTTalkOverByCustom": {"dataRenderer": "/b", "talkId": 11}}},
      "Also": {"components": {"RTTalkOverByCustom": {"dataRenderer": "/c", "talkId": 11}}})");
  // None of the three triggers waits for talk 10. The callback is called directly, so no talk has
  // to be under way.
  TalkController::OverTalkCallBack(10);
  EXPECT_EQ(Noted(), "");
  TalkController::OverTalkCallBack(11);
  EXPECT_EQ(Noted(), "abc");
  // The triggers at /b and /c wait for the same talk. Disabling one must not take the other off
  // with it, which the lone "c" proves.
  Node("ByTid")->FindComponent<DataRendering>()->SetEnabled(false);
  Node("ByProvider")->FindComponent<DataRendering>()->SetEnabled(false);
  TalkController::OverTalkCallBack(11);
  EXPECT_EQ(Noted(), "c");
}

TEST_F(TalkTriggers, TheInteractionKeyRunsALoneFunctionAtOnceAndElseOpensTheTalk) {
  Show(R"("Beneath": {"components": {"Image": {}}},
      "Sprite": {"components": {"DPStorageForInt64": {}}}, "Button": {"components": {"DPStorageForInt64": {}}},
      "Load": {"components": {"NameNote": {}}}, "Open": {"components": {"NameNote": {}}},
      "Key": {"components": {"Image": {}, "RTPlayerControlForInteract": {"executeLoadButton": "/Load",
        "executeOpenTalkForm": "/Open", "spriteDataProvider": "/Sprite", "spriteTypes": [3],
        "storageForButtonId": "/Button"}}})");
  int passed = 0;
  // This node lies under the key, so its handler counts a click just when the key lets it through.
  // Returning false there does not affect the count, which is raised first.
  TouchUtil::OnClick(Node("Beneath"), [&] {
    ++passed;
    return false;
  });
  // `noted` is the name of the handler node that must run, empty for none, and `passes` tells
  // whether the click reaches the node beneath.
  const struct {
    int64_t sprite;
    std::string noted;
    bool passes;
  } cases[] = {
      {2, "Load", false},  // one function
      {4, "Open", false},  // a tree always opens the talk
      {5, "Open", false},  // one talk
      {1, "Open", false},  // no function at all
      {7, "", true},       // no opening line: the click passes
      {99, "", true},      // no sprite: so does it
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.sprite);
    Part<DPStorage>("Sprite").SetValue(each.sprite);
    Step();
    // Reset for each sprite, so that the count belongs to the one click that follows.
    passed = 0;
    Click(Node("Key"));
    EXPECT_EQ(Noted(), each.noted);
    EXPECT_EQ(passed, each.passes ? 1 : 0);
  }
  // Read after the whole loop: 500 is the function of sprites 2 and 4. Sprite 5 came after them
  // with 501 and did not overwrite it, and neither did the sprites with no function.
  EXPECT_EQ(Stored("Button"), 500);
}

}  // namespace
}  // namespace project
