#include "project/bound/talk/type_printer.h"
#include "project/common.h"

#include "orvanta/localization/localization_manager.h"
#include "support/binding/screen_test.h"
#include "toolkit/text/rich_text_ui.h"

namespace project {
namespace {

using State = DRRichTextUITypePrinterEffectForString::PrinterState;
using testing::ElementsAre;

class TypePrinter : public ScreenTest {
 protected:
  void SetUp() override {
    content.Write("form_root.template",
                  R"({"components": {"FormRoot": {}, "CanvasRaycaster": {}, "EventSystem": {}}})");
    AssetManager::InstantiateAsset("form_root");
    FormManager::LoadThroughAssetManager();
    StartLogic<AssetManager, FormManager, LocalizationManager>();
    LocalizationManager::Instance()->SetLanguage(LocalizationLanguage::English);
  }

  /// A printer of the storage "Line" into "Text", that reports into "Done".
  void Open(std::string_view fields = "") {
    Show(std::string(R"("Line": {"components": {"DPStorageForString": {}}},
        "Done": {"components": {"DPStorageForBool": {}}},
        "Text": {"components": {"RectTransform": {"sizeDelta": [900, 300]}, "RichTextUI": {}}},
        "Printer": {"components": {"DRRichTextUITypePrinterEffectForString": {"dataProvider": "/Line",
          "targetText": "/Text", "completedFlag": true, "completedStorage": "/Done")") +
         std::string(fields) + R"(}, "RTEventListener": {"dataRenderer": "."}}})");
    printer = &Part<DRRichTextUITypePrinterEffectForString>("Printer");
    printer->OnStateChange.Add([this](State state) { states.push_back(state); });
  }
  /// Steps the frame in which the printer hears of it.
  void Print(const std::string& line) {
    states.clear();
    Part<DPStorage>("Line").SetValue(line);
    Step();
  }
  int Visible() { return Part<toolkit::RichTextUI>("Text").VisibleCharacters(); }
  bool Done() { return Stored<Boolean>("Done"); }
  /// Frames until the print is over, at most `limit`.
  int FramesToComplete(int limit = 500) {
    for (int frames = 0; frames < limit; ++frames) {
      if (printer->State() != State::Printing) return frames;
      Step();
    }
    return limit;
  }

  Ptr<DRRichTextUITypePrinterEffectForString> printer;
  std::vector<State> states;
};

TEST_F(TypePrinter, EnglishPrintsOneLetterAFrameAndAcceleratingCompletesIt) {
  Open();
  Print("Hello there");
  EXPECT_EQ(printer->State(), State::Printing);
  EXPECT_FALSE(Done());
  const int start = Visible();
  EXPECT_LE(start, 2);
  Step(3);
  EXPECT_EQ(Visible(), start + 3);
  printer->AcceleratePrinter();
  EXPECT_EQ(printer->State(), State::Completed);
  EXPECT_GE(Visible(), 11);
  EXPECT_TRUE(Done());
  EXPECT_THAT(states, ElementsAre(State::Printing, State::Completed));
  // Accelerating or completing a finished print changes nothing.
  printer->AcceleratePrinter();
  printer->CompletePrinter();
  EXPECT_THAT(states, ElementsAre(State::Printing, State::Completed));

  Print("Again");
  EXPECT_GE(FramesToComplete(), 4);
  EXPECT_EQ(printer->State(), State::Completed);
  EXPECT_GE(Visible(), 5);
}

TEST_F(TypePrinter, ChineseIsAcceleratedUntilThePrintEnds) {
  LocalizationManager::Instance()->SetLanguage(LocalizationLanguage::ChineseSimplified);
  Open();
  // Set while idle, the faster speed holds for the next print.
  printer->AcceleratePrinter();
  EXPECT_TRUE(printer->IsAccelerated());
  Print("你好朋友们");
  EXPECT_TRUE(printer->IsAccelerated());
  FramesToComplete();
  EXPECT_FALSE(printer->IsAccelerated());

  // 10 a second at 50 frames a second: a letter each five frames, until accelerated to one a frame.
  Print("今天天气很好啊");
  StepSeconds(0.5);
  const int slow = Visible();
  EXPECT_GE(slow, 4);
  EXPECT_LE(slow, 6);
  printer->AcceleratePrinter();
  EXPECT_EQ(printer->State(), State::Printing);
  EXPECT_TRUE(printer->IsAccelerated());
  Step(2);
  EXPECT_GE(Visible(), slow + 1);
  EXPECT_LE(Visible(), slow + 2);
  FramesToComplete();
  EXPECT_EQ(printer->PrinterSpeed(), 10);
}

TEST_F(TypePrinter, SentenceEndsPause) {
  struct Case {
    std::string line;
    int before;
    bool pauses;
  };
  // `before` is how many characters show when the pause would begin.
  for (const Case& each :
       {Case{"好。好", 2, true}, Case{"3.5 m", 2, true}, Case{"Hi... ok", 5, true}, Case{"Hi... ok", 3, false},
        Case{"!a", 1, false}, Case{"a,b", 2, false}, Case{"a，b", 2, true}}) {
    SCOPED_TRACE(each.line);
    Open(R"(, "pauseTime": 1)");
    Print(each.line);
    while (Visible() < each.before) Step();
    Step(10);
    EXPECT_EQ(Visible() == each.before, each.pauses);
    printer->CompletePrinter();
  }
}

TEST_F(TypePrinter, ASlowPrintPausesOnceAtASentenceEnd) {
  // A tenth of a second a letter: several frames pass at the full stop before the next letter is due.
  LocalizationManager::Instance()->SetLanguage(LocalizationLanguage::ChineseSimplified);
  Open();
  Print("好。好好");
  while (Visible() < 2) Step();
  StepSeconds(0.2 + 0.1 + 0.06);
  EXPECT_EQ(Visible(), 3);
}

TEST_F(TypePrinter, TheCompletedDelayKeepsItPrintingForMoreSteps) {
  Open();
  Print("abcd");
  const int plain = FramesToComplete();
  Open(R"(, "completedDelay": 3)");
  Print("abcd");
  EXPECT_EQ(FramesToComplete(), plain + 3);
}

TEST_F(TypePrinter, ANewTextInterruptsAndAnEmptyOneCompletesAtOnce) {
  Open();
  Print("A long line of text");
  Step(2);
  Print("Next");
  EXPECT_THAT(states, ElementsAre(State::Interrupted, State::Printing));
  EXPECT_EQ(*printer->Text(), "Next");
  EXPECT_LE(Visible(), 2);

  // Over a running print an empty text only completes; from rest it passes through Printing.
  Print("");
  EXPECT_THAT(states, ElementsAre(State::Completed));
  EXPECT_TRUE(Done());

  // The print that the empty text cut short does not end the one after it.
  Print("A line");
  Print("");
  Print("Another long line");
  EXPECT_GE(FramesToComplete(), 15);

  Open();
  Print("a");
  FramesToComplete();
  Print("");
  EXPECT_THAT(states, ElementsAre(State::Printing, State::Completed));
}

TEST_F(TypePrinter, DisablingInterruptsAndForgetsTheText) {
  Open();
  Print("Some words");
  Step();
  Node("Printer")->SetActive(false);
  EXPECT_EQ(printer->State(), State::Interrupted);
  EXPECT_FALSE(printer->Text());
}

TEST_F(TypePrinter, FadingTakesFadeRangeIntervalsALetter) {
  LocalizationManager::Instance()->SetLanguage(LocalizationLanguage::ChineseTraditional);
  Open(R"(, "printerType": "FadeIn")");
  Print("一二三");
  EXPECT_EQ(printer->State(), State::Printing);
  // Three letters begin 0.1 s apart, the last is opaque 0.5 s later: about 0.7 s.
  const int frames = FramesToComplete();
  EXPECT_GE(frames, 30);
  EXPECT_LE(frames, 40);
  EXPECT_THAT(states, ElementsAre(State::Printing, State::Completed));
  EXPECT_TRUE(Done());

  // Completing before the fade began leaves every letter shown.
  Print("四五");
  printer->CompletePrinter();
  Step(3);
  EXPECT_EQ(printer->State(), State::Completed);
  EXPECT_EQ(Visible(), TextBlock::kAllCharacters);

  // A text that lays out no letter takes as long as one letter would, not one interval.
  Print("<b></b>");
  ASSERT_EQ(printer->State(), State::Printing);
  EXPECT_GE(FramesToComplete(), 24);
}

TEST_F(TypePrinter, AFadeRangeOfZeroIsAnErrorAndShowsTheText) {
  Open(R"(, "printerType": "FadeIn", "fadeRange": 0)");
  Print("Text");
  EXPECT_EQ(printer->State(), State::Completed);
  EXPECT_THAT(TakeErrors(), ElementsAre(testing::HasSubstr("无效的配置")));
  EXPECT_EQ(Visible(), TextBlock::kAllCharacters);
}

TEST_F(TypePrinter, ANewLineIdPrintsTheSameTextAgain) {
  Show(R"("Line": {"components": {"DPStorageForString": {}}}, "Tid": {"components": {"DPStorageForInt64": {}}},
      "Text": {"components": {"RectTransform": {"sizeDelta": [900, 300]}, "RichTextUI": {}}},
      "Printer": {"components": {"DRRichTextUITypePrinterEffectForString": {"dataProvider": "/Line",
        "textTidProvider": "/Tid", "targetText": "/Text"}, "RTEventListener": {"dataRenderer": "."}}})");
  printer = &Part<DRRichTextUITypePrinterEffectForString>("Printer");
  Part<DPStorage>("Tid").SetValue(int64_t{1});
  Print("Yes.");
  printer->CompletePrinter();
  ASSERT_EQ(printer->State(), State::Completed);
  Part<DPStorage>("Tid").SetValue(int64_t{2});
  Step();
  EXPECT_EQ(printer->State(), State::Printing) << "the next line says the same, and is printed anew";
}

TEST_F(TypePrinter, WithoutItsFlagThePrinterLeavesTheCompletedStorageAlone) {
  Show(R"("Line": {"components": {"DPStorageForString": {}}}, "Done": {"components": {"DPStorageForBool": {}}},
      "Text": {"components": {"RectTransform": {"sizeDelta": [900, 300]}, "RichTextUI": {}}},
      "Printer": {"components": {"DRRichTextUITypePrinterEffectForString": {"dataProvider": "/Line",
        "targetText": "/Text", "completedStorage": "/Done"}, "RTEventListener": {"dataRenderer": "."}}})");
  printer = &Part<DRRichTextUITypePrinterEffectForString>("Printer");
  Store("Done", true);
  Print("Hello there");
  ASSERT_EQ(printer->State(), State::Printing);
  EXPECT_TRUE(Done()) << "a print under way";
  Store("Done", false);
  printer->CompletePrinter();
  EXPECT_FALSE(Done()) << "a print completed";
}

}  // namespace
}  // namespace project
