/*
 * Tests the renderers of the talk window: the close button, the player's options, the function
 * buttons, the speeding up of a print, the entry into a talk and the forced talk. Each test builds
 * a small scene from JSON, in which components name each other by paths such as "/Talk", then
 * stores a talk id, a line or a list and looks at which objects are active. Where a TalkController
 * with a printer is in the scene, what is shown also depends on whether the line is still being
 * printed. Store and LateUpdateForDoEvent show what happens at once, Settle what holds after the
 * loads.
 */
#include "orvanta/localization/localization_manager.h"
#include "project/bound/talk/type_printer.h"
#include "project/common.h"
#include "project/talk_window/talk_controller.h"
#include "support/binding/screen_test.h"
#include "support/rules/tables.h"

namespace project {
namespace {

using State = DRRichTextUITypePrinterEffectForString::PrinterState;
using testing::ElementsAre;
using testing::HasSubstr;

class TalkRenderers : public ScreenTest {
 protected:
  void SetUp() override {
    // The form root is written first, as InstantiateAsset loads it from the content.
    content.Write("form_root.template",
                  R"({"components": {"FormRoot": {}, "CanvasRaycaster": {}, "EventSystem": {}}})");
    AssetManager::InstantiateAsset("form_root");
    FormManager::LoadThroughAssetManager();
    StartLogic<AssetManager, FormManager, LocalizationManager>();
    // Line 50 offers twenty functions of one template, one more than the hidden buttons that are kept.
    std::string many, functions;
    for (int function = 600; function < 620; ++function) {
      many += Format("{0}{1}", many.empty() ? "" : ", ", function);
      functions += Format("  {0}  type=InteractiveFunctionTypeCode.FUNCTION template=\"shop_button\"\n", function);
    }
    // The rows put in at {1} end with a line break each, so they continue InteractiveFunctionTable
    // and the next table starts on its own line. Sprite 1 is an NPC and sprite 9 the player, which
    // decides whether a talk counts as an option.
    Install(Format(R"(
table NpcTalkTable
  1  sprite=1 mode=TalkTypeCode.TALK_START next=[2]
  2  sprite=1 mode=TalkTypeCode.TALK_TASK
  3  sprite=1 mode=TalkTypeCode.TALK_START
  20  sprite=9
  21  sprite=9
  22  sprite=9
  30  sprite=1
  40  sprite=1 mode=TalkTypeCode.TALK_START interactons=[500, 501]
  41  sprite=1 interactons=[501]
  42  sprite=1 interactons=[502]
  50  sprite=1 interactons=[{0}]
table InteractiveFunctionTable
  500  type=InteractiveFunctionTypeCode.FUNCTION template="shop_button"
  501  type=InteractiveFunctionTypeCode.FUNCTION template="craft_button"
  502  type=InteractiveFunctionTypeCode.FUNCTION template="mast_button"
{1}table SpriteTable
  1  type=SpriteTypeCode.NPC
  9  type=SpriteTypeCode.PLAYER)",
                   many, functions));
  }
  CompiledContent InstallText(std::string_view text) override { return InstallGameContent(text); }

  /// The player's options of the talks in /Options, a button each in the row that it returns.
  Ptr<SceneObject> ShowOptions() {
    // The "Id" child is where the control leaves the talk of a button; ShownOptions reads it back
    // from there.
    content.Write("option.template", R"({"components": {"RectTransform": {}}, "children": {
        "Id": {"components": {"DPStorageForInt64": {}}}}})");
    Show(R"("Options": {"components": {"DPStorageForList": {"typeName": "$LIST"}}},
        "Row": {"components": {"RectTransform": {}}},
        "Answers": {"components": {"DRTalkPlayerOptionsControl": {"nextTalksDataProvider": "/Options",
          "optionTemplate": "option", "parent": "/Row"}, "RTEventListener": {"dataRenderer": "."}}})");
    // The control prepares three hidden buttons under Row, and settling lets them load before a
    // test counts them.
    Settle();
    return Node("Row");
  }

  /// The talks of the buttons shown, in the row's order.
  static std::vector<int64_t> ShownOptions(const Ptr<SceneObject>& row) {
    std::vector<int64_t> talks;
    for (const Ptr<SceneObject>& button : row->Children()) {
      // Hidden buttons stay in the row for later use, so only the active ones count as shown.
      if (button->ActiveSelf()) talks.push_back(Shown<Int64>(button->FindInChildren<DPStorageForInt64>()));
    }
    return talks;
  }
};

TEST_F(TalkRenderers, TheCloseButtonShowsOnlyOnTheLastLine) {
  Show(R"("Talk": {"components": {"DPStorageForInt64": {}}}, "Close": {},
      "Quit": {"components": {"DRTalkLoadQuitControl": {"talkDataProvider": "/Talk", "obj": "/Close"},
        "RTEventListener": {"dataRenderer": "."}}})");
  const auto shown = [&] { return Node("Close")->ActiveSelf(); };
  EXPECT_FALSE(shown());
  // A line with next talks never shows it; without a printer to wait for, the last line shows it at once.
  for (const auto& [talk, expected] : {std::pair{1, false}, {2, true}, {0, false}, {3, true}, {99, true}, {1, false}}) {
    SCOPED_TRACE(talk);
    // Talk 1 has a next talk, 2 and 3 have none, and 0 is no talk. 99 has no row in the table and
    // still counts as a last line. The second 1 checks that the button is hidden again after it
    // was shown.
    Store("Talk", int64_t{talk});
    EXPECT_EQ(shown(), expected);
  }
}

// With the window's printer, the last line of a talk other than a start talk shows the close button once it is
// printed; a print before any talk, or of a line with more to come, shows none.
TEST_F(TalkRenderers, WithAPrinterTheCloseButtonWaitsForTheLastLineToBePrinted) {
  LocalizationManager::Instance()->SetLanguage(LocalizationLanguage::ChineseSimplified);
  Show(R"("Talk": {"components": {"DPStorageForInt64": {}}}, "Close": {},
      "Line": {"components": {"DPStorageForString": {}}},
      "Text": {"components": {"RectTransform": {"sizeDelta": [900, 300]}, "RichTextUI": {}}},
      "Printer": {"components": {"DRRichTextUITypePrinterEffectForString": {"dataProvider": "/Line", "targetText": "/Text"},
        "RTEventListener": {"dataRenderer": "."}}},
      "Controller": {"components": {"TalkController": {"currentTalkIdStorage": "/Talk", "printerEffect": "/Printer"}}},
      "Quit": {"components": {"DRTalkLoadQuitControl": {"talkDataProvider": "/Talk", "obj": "/Close"},
        "RTEventListener": {"dataRenderer": "."}}})");
  auto& printer = Part<DRRichTextUITypePrinterEffectForString>("Printer");
  const auto shown = [&] { return Node("Close")->ActiveSelf(); };
  // Returns whether the button was shown during the print; on return the print is complete, so the
  // caller can check the state after it as well. The State check makes sure that a print had
  // really begun, without which the result would say nothing.
  const auto print = [&](const char* line) {
    Store("Line", std::string(line));
    EXPECT_EQ(printer.State(), State::Printing);
    const bool whilePrinting = shown();
    printer.CompletePrinter();
    return whilePrinting;
  };
  print("一二三四");
  EXPECT_FALSE(shown()) << "no talk yet";
  // Talk 2 is a TALK_TASK without a next talk, so the button waits for the print. Talk 1 goes on
  // to 2 and never shows it. Talk 3 is a TALK_START without a next talk, so the button is there
  // before the print and during it.
  for (const auto& [talk, before, after] : {std::tuple{2, false, true}, {1, false, false}, {3, true, true}}) {
    SCOPED_TRACE(talk);
    TalkController::Instance()->EnterNPCActivatedTalk(talk);
    Settle();
    EXPECT_EQ(shown(), before);
    // The text differs from the one stored just before it in each round, so each round brings a
    // new line to print.
    EXPECT_EQ(print(talk == 1 ? "五六七八" : "一二三四五六"), before) << "while the line is printed";
    EXPECT_EQ(shown(), after);
  }
}

TEST_F(TalkRenderers, AcceleratingSpeedsUpOnlyAPrintThatRuns) {
  LocalizationManager::Instance()->SetLanguage(LocalizationLanguage::ChineseSimplified);
  Show(R"("Line": {"components": {"DPStorageForString": {}}},
      "Text": {"components": {"RectTransform": {"sizeDelta": [900, 300]}, "RichTextUI": {}}},
      "Printer": {"components": {"DRRichTextUITypePrinterEffectForString": {"dataProvider": "/Line", "targetText": "/Text"},
        "RTEventListener": {"dataRenderer": "."}}},
      "Speed": {"components": {"DRTalkAcceleratePrinter": {"printer": "/Printer"}}},
      "Lost": {"components": {"DRTalkAcceleratePrinter": {}}})");
  auto& printer = Part<DRRichTextUITypePrinterEffectForString>("Printer");
  auto& speed = Part<DataRenderer>("Speed");
  // No line has been stored yet, so there is no print to speed up and the call must leave no mark
  // on the printer for the next one.
  speed.Do();
  EXPECT_FALSE(printer.IsAccelerated());
  Store("Line", std::string("一二三四五六"));
  ASSERT_EQ(printer.State(), State::Printing);
  speed.Do();
  EXPECT_TRUE(printer.IsAccelerated());

  // "Lost" names no printer: Do reports that once and goes no further.
  Part<DataRenderer>("Lost").Do();
  EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("打字机组件序列化为空")));
}

TEST_F(TalkRenderers, WithoutATalkControllerTheyOnlySaySo) {
  // The scene has no TalkController. "Sprite" holds 1 and serves as every input, so that the
  // missing controller is the only thing left to complain of.
  Show(R"("Sprite": {"components": {"DPDefaultForInt64": {"value": 1}}},
      "Next": {"components": {"DRTalkNext": {}}},
      "General": {"components": {"DRTalkEnterGeneralTalk": {"spriteDataProvider": "/Sprite"}}},
      "Task": {"components": {"DRTalkEnterTaskConnectTalk": {"spriteDataProvider": "/Sprite", "taskDataProvider": "/Sprite"}}},
      "Target": {"components": {"DRTalkTargetTalk": {"currentTalkDataProvider": "/Sprite", "targetTalkDataProvider": "/Sprite"}}})");
  for (const char* name : {"Next", "General", "Task", "Target"}) {
    SCOPED_TRACE(name);
    Part<DataRenderer>(name).Do();
    Step();
    // ElementsAre with one matcher wants exactly one error from each renderer, so the errors of
    // one round must not reach the next.
    EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("对话控制器不存在")));
  }
}

TEST_F(TalkRenderers, AForcedTalkWaitsForItsFormToCloseOpensItOnceAndReportsItsEnd) {
  content.Write("ui/force.template", R"({"components": {"UI.Form": {}}})");
  // One form goes by three names here: formName takes the guid of its template, Open takes the
  // path "ui/force", and GetForms and Close take "force". Braces are doubled because the text
  // passes through Format.
  Show(Format(R"("Over": {{"components": {{"DPStorageForBool": {{}}}}}},
      "Opener": {{"components": {{"DRFormOpen": {{"forms": [["ui/force"]]}}}}}},
      "Force": {{"components": {{"DRTalkEnterForceTalk": {{"formName": "{0}", "formOpenHandler": "/Opener",
        "m_OverStateStorage": "/Over"}}}}}})",
              AssetManager::AssetPathToGuid("ui/force.template")));
  // The form is opened by someone else first, so the forced talk finds it taken and has to wait.
  FormManager::Open("ui/force");
  Settle();
  auto& force = Part<DataRenderer>("Force");
  force.Do();
  Step(3);
  // Still one form after three steps: the waiting talk has not opened a second one over it.
  EXPECT_EQ(FormManager::GetForms("force").size(), 1);
  // Closed by the other caller: no end is reported, and the waiting talk opens it.
  FormManager::Close("force");
  Settle();
  EXPECT_FALSE(Stored<Boolean>("Over"));
  EXPECT_EQ(FormManager::GetForms("force").size(), 1);
  // The form is now the talk's own. Asking again while it is open must not add another.
  force.Do();
  Settle();
  EXPECT_EQ(FormManager::GetForms("force").size(), 1);
  FormManager::Close("force");
  Settle();
  // This time the talk itself had opened the form, so closing it stores true in "Over".
  EXPECT_TRUE(Stored<Boolean>("Over"));
  // Only its own form holds it back.
  content.Write("ui/other.template", R"({"components": {"UI.Form": {}}})");
  FormManager::Open("ui/other");
  Settle();
  force.Do();
  Settle();
  EXPECT_EQ(FormManager::GetForms("force").size(), 1);
}

TEST_F(TalkRenderers, OptionsOfThePlayerGetAButtonEachAndKeepTheirButtonsAcrossLists) {
  const Ptr<SceneObject> row = ShowOptions();
  ASSERT_EQ(row->ChildCount(), 3);
  const auto shown = [&] { return ShownOptions(row); };
  // Replaces the whole list. The items are added one by one, and settling afterwards lets the
  // control take the list as a whole and load what it lacks.
  const auto offer = [&](std::vector<int64_t> talks) {
    Part<DPStorageForList>("Options").Clear();
    for (const int64_t talk : talks) Part<DPStorageForList>("Options").Add(Int64::New(talk));
    Settle();
  };
  offer({20, 21});
  EXPECT_THAT(shown(), ElementsAre(20, 21));
  // The second button holds talk 21. It is remembered here to check that 21 keeps this same object
  // when the list changes to 21 and 22.
  const Ptr<SceneObject> kept = row->Child(1);
  offer({21, 22});
  // The order is left open: 21 stays on its button, while 22 may take the one that 20 gave up,
  // which stands before it.
  EXPECT_THAT(shown(), testing::UnorderedElementsAre(21, 22));
  EXPECT_EQ(Shown<Int64>(kept->FindInChildren<DPStorageForInt64>()), 21);
  EXPECT_TRUE(kept->ActiveSelf());
  // Four options outgrow the prepared buttons; a line of a character shows none.
  offer({20, 21, 22, 23});
  Settle();
  // Talk 23 has no row in the table and still gets a button; a talk is left out when its speaker
  // is a character, as 30 below.
  EXPECT_THAT(shown(), testing::UnorderedElementsAre(20, 21, 22, 23));
  offer({30});
  EXPECT_THAT(shown(), testing::IsEmpty());
  // Disabled, it hides what it shows and keeps the buttons; enabled again on another list, it shows only that list's
  // options, with the buttons it kept.
  offer({20, 21});
  const int buttons = row->ChildCount();
  Part<DataRenderer>("Answers").SetEnabled(false);
  Settle();
  EXPECT_THAT(shown(), testing::IsEmpty());
  // This list arrives while the control is disabled, so the control must catch up with it when
  // enabled, and must not bring 20 and 21 back.
  offer({22});
  Part<DataRenderer>("Answers").SetEnabled(true);
  Settle();
  EXPECT_THAT(shown(), ElementsAre(22));
  // 22 took one of the kept buttons, so the row has not grown.
  EXPECT_EQ(row->ChildCount(), buttons);
}

// The same options offered again while a button is still loading: the option gets one button, and the second load is
// kept hidden for later.
TEST_F(TalkRenderers, AnOptionOfferedAgainWhileItsButtonLoadsGetsOneButton) {
  const Ptr<SceneObject> row = ShowOptions();
  ASSERT_EQ(row->ChildCount(), 3);
  for (int offers = 0; offers < 2; ++offers) {
    Part<DPStorageForList>("Options").Clear();
    for (const int64_t talk : {20, 21, 22, 23}) Part<DPStorageForList>("Options").Add(Int64::New(talk));
    // Runs the renderers directly instead of settling, so that no load can finish between the two
    // offers.
    DataRenderer::Family().LateUpdateForDoEvent();
  }
  ASSERT_EQ(row->ChildCount(), 3) << "the fourth button still loads";
  Settle();
  EXPECT_THAT(ShownOptions(row), testing::UnorderedElementsAre(20, 21, 22, 23));
  // Three prepared buttons and one load from each of the two offers make five; four of them show
  // the options and the fifth stays hidden.
  EXPECT_EQ(row->ChildCount(), 5);
}

TEST_F(TalkRenderers, TheEntryPreparesThreeHiddenTaskButtonsAndWantsTheController) {
  content.Write("task_button.template", R"({"components": {"RectTransform": {}}})");
  Show(R"("Talk": {"components": {"DPStorageForInt64": {}}}, "Row": {"components": {"RectTransform": {}}},
      "Start": {"components": {"DRTalkStart": {"talkDataProvider": "/Talk", "enterTaskTalkTemplate": "task_button",
        "parent": "/Row"}}})");
  // The three buttons are loaded ahead of any talk; they stay hidden because "Talk" holds none.
  Settle();
  const Ptr<SceneObject> row = Node("Row");
  ASSERT_EQ(row->ChildCount(), 3);
  for (const Ptr<SceneObject>& button : row->Children()) EXPECT_FALSE(button->ActiveSelf());
  Part<DataRenderer>("Start").Do();
  Step();
  EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("对话控制器不存在")));
  // The buttons stand under Row, not under Start, so they would outlive the renderer if it did not
  // remove them itself.
  Destroy(Node("Start"));
  Settle();
  EXPECT_EQ(row->ChildCount(), 0);
}

TEST_F(TalkRenderers, EachFunctionOfALineGetsAButtonOfItsTemplateAndHiddenButtonsAreReused) {
  content.Write("shop_button.template", R"({"components": {"RectTransform": {}}})");
  content.Write("craft_button.template", R"({"components": {"RectTransform": {}}})");
  Show(R"("Talk": {"components": {"DPStorageForInt64": {}}}, "Row": {"components": {"RectTransform": {}}},
      "Functions": {"components": {"DRTalkFunctionButtonControl": {"talkDataProvider": "/Talk", "parent": "/Row"},
        "RTEventListener": {"dataRenderer": "."}}})");
  const Ptr<SceneObject> row = Node("Row");
  const auto shown = [&] {
    std::vector<std::string> names;
    for (const Ptr<SceneObject>& button : row->Children()) {
      if (button->ActiveSelf()) names.push_back(button->Name());
    }
    return names;
  };
  Store("Talk", int64_t{40});
  Settle();
  EXPECT_THAT(shown(), testing::UnorderedElementsAre(HasSubstr("shop_button"), HasSubstr("craft_button")));
  ASSERT_EQ(row->ChildCount(), 2);

  // The next line keeps one function: its button comes back from the hidden ones, and nothing new is made.
  Store("Talk", int64_t{41});
  Settle();
  EXPECT_THAT(shown(), ElementsAre(HasSubstr("craft_button")));
  // Two children remain: the craft button shown again and the shop button hidden.
  EXPECT_EQ(row->ChildCount(), 2);
  Store("Talk", int64_t{30});
  Settle();
  EXPECT_THAT(shown(), testing::IsEmpty());
}

// A button with a receiver learns the talking character and stands at the row's origin, wherever its template put it.
TEST_F(TalkRenderers, AFunctionButtonsReceiverGetsTheCharacterAndTheButtonStandsAtTheRowsOrigin) {
  // The template puts the button at (40, 30) so that the move to the origin can be seen. Its
  // receiver names the child "Uid" as the place for the character's id.
  content.Write("mast_button.template", R"({"components": {"RectTransform": {"anchoredPosition": [40, 30]},
      "InteractionButtonReceiver": {"spriteUid": "Uid"}}, "children": {"Uid": {"components": {"DPStorageForInt64": {}}}}})");
  Show(R"("Talk": {"components": {"DPStorageForInt64": {}}}, "Character": {"components": {"DPStorageForInt64": {}}},
      "Row": {"components": {"RectTransform": {}}},
      "Functions": {"components": {"DRTalkFunctionButtonControl": {"talkDataProvider": "/Talk",
        "uidDataProvider": "/Character", "parent": "/Row"}, "RTEventListener": {"dataRenderer": "."}}})");
  // The character is stored before the talk, so that its id is there when the talk makes the
  // button.
  Store("Character", int64_t{900});
  Store("Talk", int64_t{42});
  Settle();
  const Ptr<SceneObject> row = Node("Row");
  ASSERT_EQ(row->ChildCount(), 1);
  const Ptr<SceneObject> button = row->Child(0);
  EXPECT_TRUE(button->ActiveSelf());
  EXPECT_EQ(Shown<Int64>(button->FindInChildren<DPStorageForInt64>()), 900);
  EXPECT_EQ(button->GetTransform()->LocalPosition(), Vec3{});
}

TEST_F(TalkRenderers, HiddenFunctionButtonsAreCappedAndTheLeastRecycledTemplateGivesOneUp) {
  content.Write("shop_button.template", R"({"components": {"RectTransform": {}}})");
  content.Write("craft_button.template", R"({"components": {"RectTransform": {}}})");
  Show(R"("Talk": {"components": {"DPStorageForInt64": {}}}, "Row": {"components": {"RectTransform": {}}},
      "Functions": {"components": {"DRTalkFunctionButtonControl": {"talkDataProvider": "/Talk", "parent": "/Row"},
        "RTEventListener": {"dataRenderer": "."}}})");
  const Ptr<SceneObject> row = Node("Row");
  const auto offer = [&](int64_t talk) {
    Store("Talk", talk);
    Settle();
  };
  // Gives weak references, so that the test does not itself keep a button alive; Lock later tells
  // whether the button is gone.
  const auto buttons = [&](std::string_view name) {
    std::vector<Weak<SceneObject>> found;
    for (const Ptr<SceneObject>& button : row->Children()) {
      if (button->Name().find(name) != std::string::npos) found.emplace_back(button);
    }
    return found;
  };
  offer(50);
  ASSERT_EQ(buttons("shop_button").size(), 20);
  // Twenty shop buttons fill the hidden ones; the craft button, hidden first of its template, costs one of them.
  offer(41);
  // Hiding the craft button beside twenty shop buttons would make 21 hidden ones. One shop button
  // goes, which leaves 19 and the craft button, 20 in all.
  offer(30);
  EXPECT_EQ(row->ChildCount(), 20);
  EXPECT_EQ(buttons("shop_button").size(), 19);
  const std::vector<Weak<SceneObject>> craft = buttons("craft_button");
  ASSERT_EQ(craft.size(), 1);
  // Now the craft template is the least recycled one: the twentieth shop button hidden costs it its button.
  offer(50);
  ASSERT_TRUE(craft[0].Lock());
  // Sets the value and runs the renderers once, without settling, to see that the button is given
  // up in the same pass and not some frames later.
  Part<DPStorage>("Talk").SetValue(int64_t{30});
  DataRenderer::Family().LateUpdateForDoEvent();
  EXPECT_FALSE(craft[0].Lock()) << "given up at once, as the shop button is hidden";
  EXPECT_EQ(row->ChildCount(), 20);
  Settle();
  EXPECT_EQ(row->ChildCount(), 20);
  // The craft button has to be loaded anew. It is shown, not hidden, so it comes on top of the
  // twenty hidden shop buttons: 21 children.
  offer(41);
  EXPECT_EQ(buttons("craft_button").size(), 1);
  EXPECT_EQ(row->ChildCount(), 21);
}

// Off a start talk the buttons wait for the line; those that load after it is printed show at once.
TEST_F(TalkRenderers, FunctionButtonsWaitForThePrintAndThoseLoadedAfterItShow) {
  content.Write("shop_button.template", R"({"components": {"RectTransform": {}}})");
  content.Write("craft_button.template", R"({"components": {"RectTransform": {}}})");
  LocalizationManager::Instance()->SetLanguage(LocalizationLanguage::ChineseSimplified);
  // Only the controller's entry names the printer. The buttons take their line from "Talk", while
  // "Current" belongs to the controller, so the test can change the line without entering a talk.
  Show(R"("Talk": {"components": {"DPStorageForInt64": {}}}, "Row": {"components": {"RectTransform": {}}},
      "Line": {"components": {"DPStorageForString": {}}}, "Current": {"components": {"DPStorageForInt64": {}}},
      "Text": {"components": {"RectTransform": {"sizeDelta": [900, 300]}, "RichTextUI": {}}},
      "Printer": {"components": {"DRRichTextUITypePrinterEffectForString": {"dataProvider": "/Line",
        "targetText": "/Text"}, "RTEventListener": {"dataRenderer": "."}}},
      "Controller": {"components": {"TalkController": {"currentTalkIdStorage": "/Current",
        "printerEffect": "/Printer"}}},
      "Functions": {"components": {"DRTalkFunctionButtonControl": {"talkDataProvider": "/Talk", "parent": "/Row"},
        "RTEventListener": {"dataRenderer": "."}}})");
  const Ptr<SceneObject> row = Node("Row");
  const auto shown = [&] {
    return std::ranges::count_if(row->Children(), [](const Ptr<SceneObject>& button) { return button->ActiveSelf(); });
  };
  Store("Talk", int64_t{40});
  Settle();
  ASSERT_EQ(shown(), 2) << "a start talk shows its buttons before the line is printed";
  Store("Talk", int64_t{30});
  Settle();
  ASSERT_EQ(shown(), 0);

  // Line 50's first button comes back hidden at once; its other nineteen load.
  Store("Line", std::string("一二三四五六"));
  ASSERT_EQ(Part<DRRichTextUITypePrinterEffectForString>("Printer").State(), State::Printing);
  // Stored without settling: the test needs the moment when one button is back and nineteen are
  // still loading.
  Store("Talk", int64_t{50});
  EXPECT_EQ(shown(), 0) << "the line is still printed";
  ASSERT_LT(row->ChildCount(), 20) << "the loads are under way";
  Part<DRRichTextUITypePrinterEffectForString>("Printer").CompletePrinter();
  // The button that was ready shows as soon as the print ends. The others follow when they arrive,
  // and must not wait for another print.
  EXPECT_EQ(shown(), 1);
  Settle();
  EXPECT_EQ(shown(), 20);

  // Line 42's one button has never been loaded: the line is printed before it arrives, and it shows as it does.
  content.Write("mast_button.template", R"({"components": {"RectTransform": {}}})");
  Store("Line", std::string("七八九十"));
  Store("Talk", int64_t{42});
  ASSERT_EQ(shown(), 0);
  Part<DRRichTextUITypePrinterEffectForString>("Printer").CompletePrinter();
  Settle();
  EXPECT_EQ(shown(), 1);
}

// With a printer in the talk window the player's options wait for the line to be printed.
TEST_F(TalkRenderers, WithAPrinterThePlayersOptionsWaitForTheLineToBePrinted) {
  LocalizationManager::Instance()->SetLanguage(LocalizationLanguage::ChineseSimplified);
  content.Write("option.template", R"({"components": {"RectTransform": {}}, "children": {
      "Id": {"components": {"DPStorageForInt64": {}}}}})");
  Show(R"("Options": {"components": {"DPStorageForList": {"typeName": "$LIST"}}},
      "Row": {"components": {"RectTransform": {}}}, "Current": {"components": {"DPStorageForInt64": {}}},
      "Line": {"components": {"DPStorageForString": {}}},
      "Text": {"components": {"RectTransform": {"sizeDelta": [900, 300]}, "RichTextUI": {}}},
      "Printer": {"components": {"DRRichTextUITypePrinterEffectForString": {"dataProvider": "/Line",
        "targetText": "/Text"}, "RTEventListener": {"dataRenderer": "."}}},
      "Controller": {"components": {"TalkController": {"currentTalkIdStorage": "/Current",
        "printerEffect": "/Printer"}}},
      "Answers": {"components": {"DRTalkPlayerOptionsControl": {"nextTalksDataProvider": "/Options",
        "optionTemplate": "option", "parent": "/Row"}, "RTEventListener": {"dataRenderer": "."}}})");
  // Lets the prepared option buttons load first, so that the empty row below is due to the print
  // and not to a load.
  Settle();
  const Ptr<SceneObject> row = Node("Row");
  Store("Line", std::string("一二三四五六"));
  ASSERT_EQ(Part<DRRichTextUITypePrinterEffectForString>("Printer").State(), State::Printing);
  // The list is still empty, so nothing has to be cleared before the options are added.
  for (const int64_t talk : {20, 21}) Part<DPStorageForList>("Options").Add(Int64::New(talk));
  Settle();
  EXPECT_THAT(ShownOptions(row), testing::IsEmpty()) << "the line is still printed";
  Part<DRRichTextUITypePrinterEffectForString>("Printer").CompletePrinter();
  Settle();
  // The options were not offered again: the end of the print alone brings them up, in the order of
  // the list.
  EXPECT_THAT(ShownOptions(row), ElementsAre(20, 21));
}

// An answer pressed while the line prints speeds the print up, and leaves the line; once it is printed, it goes on.
TEST_F(TalkRenderers, AnAnswerSpeedsUpThePrintThenGoesOnToItsTarget) {
  LocalizationManager::Instance()->SetLanguage(LocalizationLanguage::ChineseSimplified);
  Show(R"("Current": {"components": {"DPStorageForInt64": {}}}, "Line": {"components": {"DPStorageForString": {}}},
      "Text": {"components": {"RectTransform": {"sizeDelta": [900, 300]}, "RichTextUI": {}}},
      "Printer": {"components": {"DRRichTextUITypePrinterEffectForString": {"dataProvider": "/Line",
        "targetText": "/Text"}, "RTEventListener": {"dataRenderer": "."}}},
      "Controller": {"components": {"TalkController": {"currentTalkIdStorage": "/Current",
        "printerEffect": "/Printer"}}},
      "Next": {"components": {"DPDefaultForInt64": {"value": 2}}},
      "Answer": {"components": {"DRTalkTargetTalk": {"currentTalkDataProvider": "/Current",
        "targetTalkDataProvider": "/Next"}}})");
  auto& printer = Part<DRRichTextUITypePrinterEffectForString>("Printer");
  // Talk 1 is the current line and "Next" holds 2, the target of the answer.
  TalkController::Instance()->EnterNPCActivatedTalk(1);
  Settle();
  ASSERT_EQ(TalkController::Instance()->GetCurrentTalk(), 1);
  Store("Line", std::string("一二三四五六"));
  ASSERT_EQ(printer.State(), State::Printing);
  // The first press finds the line still printing, so it is spent on the speed and the current
  // talk stays 1.
  Part<DataRenderer>("Answer").Do();
  Settle();
  EXPECT_TRUE(printer.IsAccelerated());
  EXPECT_EQ(TalkController::Instance()->GetCurrentTalk(), 1) << "not while the line prints";
  printer.CompletePrinter();
  // The same answer is pressed again, now with the print complete, and this press leaves the line.
  Part<DataRenderer>("Answer").Do();
  Settle();
  // SetUp starts no TalkManager, so the controller ends at 0 and not at the target 2.
  EXPECT_EQ(TalkController::Instance()->GetCurrentTalk(), 0) << "it went on; with no talks to end it by, it closes";
}

}  // namespace
}  // namespace project
