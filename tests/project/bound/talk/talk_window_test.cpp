/*
 * Checks two providers that a talk window draws from its printer and controller: one tells whether
 * the printer is in a named state, the other whether the arrow to the next line shows. ShowWindow
 * builds the window, Store and the controller change its inputs, and Stored reads the results. The
 * arrow needs three things at once: HasNext is true, the line is printed to its end, and the
 * player has no options to pick from.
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

/// Talk 1 of character 1 goes on to its own 2; talk 3 goes on to the player's options 20 and 21.
class TalkWindowProviders : public ScreenTest {
 protected:
  void SetUp() override {
    content.Write("form_root.template",
                  R"({"components": {"FormRoot": {}, "CanvasRaycaster": {}, "EventSystem": {}}})");
    AssetManager::InstantiateAsset("form_root");
    FormManager::LoadThroughAssetManager();
    StartLogic<AssetManager, FormManager, LocalizationManager>();
    LocalizationManager::Instance()->SetLanguage(LocalizationLanguage::ChineseSimplified);
    Install(R"(
table NpcTalkTable
  1  sprite=1 next=[2]
  2  sprite=1
  3  sprite=1 next=[20, 21]
  20  sprite=9
  21  sprite=9
table SpriteTable
  1  type=SpriteTypeCode.NPC
  9  type=SpriteTypeCode.PLAYER)");
  }
  CompiledContent InstallText(std::string_view text) override { return InstallGameContent(text); }

  // `more` follows a trailing comma, so it must name at least one node.
  void ShowWindow(std::string_view more) {
    Show(R"("Talk": {"components": {"DPStorageForInt64": {}}},
        "Line": {"components": {"DPStorageForString": {}}},
        "Text": {"components": {"RectTransform": {"sizeDelta": [900, 300]}, "RichTextUI": {}}},
        "Printer": {"components": {"DRRichTextUITypePrinterEffectForString": {"dataProvider": "/Line",
          "targetText": "/Text"}, "RTEventListener": {"dataRenderer": "."}}},
        "Controller": {"components": {"TalkController": {"currentTalkIdStorage": "/Talk", "printerEffect": "/Printer"}}},
        "HasNext": {"components": {"DPStorageForBool": {}}}, )" +
         std::string(more));
  }
  DRRichTextUITypePrinterEffectForString& Printer() const {
    return Part<DRRichTextUITypePrinterEffectForString>("Printer");
  }
};

TEST_F(TalkWindowProviders, ThePrinterStateAndTheNextArrowFollowThePrintAndTheOptions) {
  ShowWindow(R"("Arrow": {"components": {"DPTalkNextArrowShow": {"dataProvider": "/HasNext"}}},
      "Printing": {"components": {"DPPrinterState": {"printerEffect": "/Printer", "printerState": "Printing"}}})");
  TalkController::Instance()->EnterNPCActivatedTalk(1);
  Store("HasNext", true);
  // Stored last, so that the print is still running when the state is read.
  Store("Line", std::string("一二三四五六"));
  ASSERT_EQ(Printer().State(), State::Printing);
  EXPECT_TRUE(Stored<Boolean>("Printing"));
  EXPECT_FALSE(Stored<Boolean>("Arrow")) << "the line is still printed";

  Printer().CompletePrinter();
  // No frame passes in between: both providers follow the printer's change at once.
  EXPECT_FALSE(Stored<Boolean>("Printing"));
  EXPECT_TRUE(Stored<Boolean>("Arrow"));
  Store("HasNext", false);
  EXPECT_FALSE(Stored<Boolean>("Arrow"));

  // The player's options follow: no arrow.
  TalkController::Instance()->EnterNPCActivatedTalk(3);
  // HasNext is set back to true and the printer is still complete, so nothing but the options can
  // hide the arrow.
  Store("HasNext", true);
  EXPECT_FALSE(Stored<Boolean>("Arrow"));
}

TEST_F(TalkWindowProviders, WithoutAPrinterOrAControllerTheySaySo) {
  // HasNext is fixed at true here, so a hidden arrow can only come from the missing controller.
  Show(R"("HasNext": {"components": {"DPDefaultForBool": {"value": true}}},
      "Arrow": {"components": {"DPTalkNextArrowShow": {"dataProvider": "/HasNext"}}},
      "Printing": {"components": {"DPPrinterState": {}}})");
  EXPECT_FALSE(Stored<Boolean>("Arrow"));
  // Without a printer the value is null, which is not the same as false.
  EXPECT_FALSE(Part<DataProvider>("Printing").Value());
  EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("对话控制器不存在"), HasSubstr("目标组件为空")));
}

}  // namespace
}  // namespace project
