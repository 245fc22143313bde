/*
 * Runs a sea area change from start to finish: the closing texts of the area left, then the
 * opening texts of the area entered, each put into the text storage and printed before the next.
 * Activating the "Change" node starts the sequence, which moves on as the printer finishes and
 * ends by setting "Over". The tests drive it frame by frame and finish each text by hand, so order
 * and timing can be checked exactly.
 */
#include "binding/provider/storage/storage.h"
#include "forms/form/form_manager.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/localization/localization_manager.h"
#include "project/bound/talk/type_printer.h"
#include "project/common.h"
#include "rules/table/islands.schema.h"
#include "support/binding/screen_test.h"
#include "support/tarnwick/tables.h"

namespace project {
namespace {

using State = DRRichTextUITypePrinterEffectForString::PrinterState;

/// Sailing from area 1, with two closing texts, into area 2, with one opening text.
class SeaAreaChange : public ScreenTest {
 protected:
  void SetUp() override {
    PrepareForms(content);
    StartLogic<AssetManager, FormManager, LocalizationManager>();
    auto& texts = *LocalizationManager::Instance();
    texts.SetLanguage(LocalizationLanguage::English);
    texts.AddRawString(9001, "Farewell");
    texts.AddRawString(9002, "Fair winds");
    texts.AddRawString(9011, "Welcome");
    // No string is added for 8, 9, 9013 or 9014. The 9 and 8 stand on the sides a trip from 1 to 2
    // doesn't use; area 3 puts missing texts around 9001.
    tarnwick::InstallTable<table::SeaAreaTable>(R"({"1": {"tid": 1, "end_prologue": [9001, 9002], "prologue": [9]},
        "2": {"tid": 2, "end_prologue": [8], "prologue": [9011]},
        "3": {"tid": 3, "end_prologue": [9013, 9001, 9014]}})");
    Show(R"("Front": {"components": {"DPStorageForInt64": {}}}, "Area": {"components": {"DPStorageForInt64": {}}},
      "Text": {"components": {"DPStorageForString": {}}}, "Over": {"components": {"DPStorageForBool": {}}},
      "TextBox": {"components": {"RectTransform": {"sizeDelta": [900, 300]}, "RichTextUI": {}}},
      "Printer": {"components": {"DRRichTextUITypePrinterEffectForString": {"dataProvider": "/Text",
        "targetText": "/TextBox"}}},
      "Stage": {},
      "Change": {"active": false, "components": {"RTSeaAreaChange": {"seaAreaTid": "/Area",
        "frontSeaAreaTid": "/Front", "objForText": "/TextBox", "printer": "/Printer", "textStorage": "/Text",
        "objForAnimation": "/Stage", "overStorage": "/Over"}}})");
    // Both areas are stored while "Change" is still inactive, so they are in place when it is
    // enabled.
    Store("Front", int64_t{1});
    Store("Area", int64_t{2});
  }

  /// Enables the change and reads each text to its end, as a player tapping through: the texts in their order.
  std::vector<std::string> SailThrough() {
    Node("Change")->SetActive(true);
    std::vector<std::string> shown;
    auto& printer = Part<DRRichTextUITypePrinterEffectForString>("Printer");
    // The limit of 60 frames ends the loop if "Over" never comes. Completing the printer right
    // after recording lets the sequence go on and keeps a text from being recorded twice.
    for (int frame = 0; frame < 60 && !Stored<Boolean>("Over"); ++frame) {
      Step();
      if (printer.State() != State::Printing) continue;
      EXPECT_TRUE(Node("TextBox")->ActiveSelf());
      shown.push_back(Stored<String>("Text"));
      printer.CompletePrinter();
    }
    return shown;
  }
};

TEST_F(SeaAreaChange, TheAreaLeftSaysGoodbyeThenTheAreaEnteredSaysHelloAndEachEntryStartsOver) {
  EXPECT_EQ(SailThrough(), (std::vector<std::string>{"Farewell", "Fair winds", "Welcome"}));
  EXPECT_TRUE(Stored<Boolean>("Over"));
  EXPECT_FALSE(Node("Stage")->ActiveSelf()) << "the animation is put away";

  Node("Change")->SetActive(false);
  // "Over" still holds true from the first run; without this reset SailThrough would leave its
  // loop at once and return an empty list.
  Store("Over", false);
  EXPECT_EQ(SailThrough(), (std::vector<std::string>{"Farewell", "Fair winds", "Welcome"}));
  EXPECT_TRUE(Stored<Boolean>("Over"));
}

TEST_F(SeaAreaChange, TheEndIsToldInTheFrameAfterTheLastTextHasGone) {
  Node("Change")->SetActive(true);
  auto& printer = Part<DRRichTextUITypePrinterEffectForString>("Printer");
  for (int frame = 0; frame < 60 && Stored<String>("Text") != "Welcome"; ++frame) {
    Step();
    // The text is checked again after the Step, so "Welcome" is left printing and its end can be
    // timed below.
    if (printer.State() == State::Printing && Stored<String>("Text") != "Welcome") printer.CompletePrinter();
  }
  ASSERT_EQ(printer.State(), State::Printing);
  printer.CompletePrinter();
  Step();
  EXPECT_FALSE(Stored<Boolean>("Over")) << "the opening texts have only just ended";
  Step();
  EXPECT_TRUE(Stored<Boolean>("Over"));
}

TEST_F(SeaAreaChange, ATextMissingFromTheLanguageShowsNothingAndTheSequenceGoesOn) {
  // Area 3 closes with 9013, 9001 and 9014, of which only 9001 has a text, so "Farewell" is
  // followed directly by "Welcome".
  Store("Front", int64_t{3});
  EXPECT_EQ(SailThrough(), (std::vector<std::string>{"Farewell", "Welcome"}));
  EXPECT_TRUE(Stored<Boolean>("Over"));
}

TEST_F(SeaAreaChange, APrinterSwitchedOffAtFirstIsAskedAgainUntilItPrints) {
  auto& printer = Part<DRRichTextUITypePrinterEffectForString>("Printer");
  printer.SetEnabled(false);
  Node("Change")->SetActive(true);
  Step(3);
  // The text is already stored, but the sequence waits on it while the printer is off. Since
  // "Change" is active already, SailThrough picks up this same run, with "Farewell" still to be
  // printed.
  EXPECT_EQ(Stored<String>("Text"), "Farewell");
  printer.SetEnabled(true);
  EXPECT_EQ(SailThrough(), (std::vector<std::string>{"Farewell", "Fair winds", "Welcome"}));
  EXPECT_TRUE(Stored<Boolean>("Over"));
}

}  // namespace
}  // namespace project
