#include "forms/form/form_manager.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/localization/localization_manager.h"
#include "project/common.h"
#include "rules/table/text.schema.h"
#include "support/binding/screen_test.h"
#include "support/tarnwick/tables.h"
#include "toolkit/text/rich_text_ui.h"

namespace project {
namespace {

/// Two tips of a title and a hint each; the loading screen shows one pair, picked anew each time it shows.
class SceneLoadText : public ScreenTest {
 protected:
  void SetUp() override {
    PrepareForms(content);
    StartLogic<AssetManager, FormManager, LocalizationManager>();
    tarnwick::InstallTable<table::SceneLoadTextTable>(R"({
        "1": {"tid": 1, "title": 7001, "content": 7011}, "2": {"tid": 2, "title": 7002, "content": 7012}})");
    auto& texts = *LocalizationManager::Instance();
    texts.AddRawString(7001, "Tides");
    texts.AddRawString(7011, "Crabs come out at low tide");
    texts.AddRawString(7002, "Seeds");
    texts.AddRawString(7012, "Water a plot before it dries");
  }
  std::string Shown() { return Part<RichTextUI>("Title").Text() + " / " + Part<RichTextUI>("Hint").Text(); }
};

TEST_F(SceneLoadText, EachShowingPutsUpOneWholeTipAndInTimeEveryTip) {
  Show(R"("Title": {"components": {"RichTextUI": {}}}, "Hint": {"components": {"RichTextUI": {}}},
    "Tip": {"components": {"DRSceneLoadText": {"title": "/Title", "content": "/Hint"}}})");
  std::set<std::string> seen;
  for (int showing = 0; showing < 40; ++showing) {
    const std::string shown = Shown();
    EXPECT_TRUE(shown == "Tides / Crabs come out at low tide" || shown == "Seeds / Water a plot before it dries")
        << shown;
    seen.insert(shown);
    Node("Tip")->SetActive(false);
    Node("Tip")->SetActive(true);
    Step(1);
  }
  EXPECT_EQ(seen.size(), 2u) << "forty showings of two tips, each an even chance";
}

// Each keeps a generator of its own, seeded with the clock's ticks when it is made: two made in one tick show the same
// tips, showing after showing.
TEST_F(SceneLoadText, TwoMadeInOneTickShowTheSameTips) {
  Show(R"("Title": {"components": {"RichTextUI": {}}}, "Hint": {"components": {"RichTextUI": {}}},
    "Title2": {"components": {"RichTextUI": {}}}, "Hint2": {"components": {"RichTextUI": {}}},
    "Tip": {"components": {"DRSceneLoadText": {"title": "/Title", "content": "/Hint"}}},
    "Tip2": {"components": {"DRSceneLoadText": {"title": "/Title2", "content": "/Hint2"}}})");
  for (int showing = 0; showing < 40; ++showing) {
    EXPECT_EQ(Part<RichTextUI>("Title").Text(), Part<RichTextUI>("Title2").Text()) << "showing " << showing;
    for (const char* tip : {"Tip", "Tip2"}) {
      Node(tip)->SetActive(false);
      Node(tip)->SetActive(true);
    }
    Step(1);
  }
}

}  // namespace
}  // namespace project
