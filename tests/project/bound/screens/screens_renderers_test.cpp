#include "binding/provider/general/reference.h"
#include "display/ui/rect_transform.h"
#include "forms/form/form_manager.h"
#include "forms/ui_extension/scroll_rect.h"
#include "orvanta/data_structure/list.h"
#include "project/base/error_handler.h"
#include "project/common.h"
#include "project/ui/top_display.h"
#include "project/ui/widgets/message_box.h"
#include "support/binding/screen_test.h"

namespace project {
namespace {

using ScreenRenderers = ScreenTest;

TEST_F(ScreenRenderers, AMessageBoxBindsItsReferencesInHierarchyOrderAndReportsCancelByDefault) {
  content.Write("ui/Ask.template", R"({"components": {"UI.Form": {}, "MessageBox": {}}, "children": {
      "One": {"components": {"DPReference": {}}}, "Two": {"components": {"DPReference": {}}},
      "Three": {"components": {"DPReference": {}}}}})");
  Show(R"("P1": {"components": {"DPStorageForInt64": {}}}, "P2": {"components": {"DPStorageForInt64": {}}},
    "Answered": {"components": {"DPStorageForInt64": {}}}, "Seven": {"components": {"DPStorageForInt64": {}}},
    "OnCancel": {"components": {"DRStoreValue": {"sourceDataProvider": "/Seven", "targetDataProvider": "/Answered"}}},
    "Trigger": {"components": {"RTMessageBoxResultHandle": {"drListForCancel": ["/OnCancel"]}}},
    "Open": {"components": {"DRShowMessageBoxForm": {
        "formReference": {"template": "Ask", "dataProviders": ["/P1", "/P2"]}, "rendererTrigger": "/Trigger"}}})");
  Store("Seven", 7);
  Part<DataRenderer>("Open").Do();
  Settle();
  const Ptr<Form> form = FormManager::GetForm("Ask");
  ASSERT_TRUE(form);
  const auto references = form->FindAllInChildren<DPReference>(Inactive::Include);
  ASSERT_EQ(references.size(), 3u);
  EXPECT_TRUE(Same(references[0]->dataProvider.Provider(), &Part<DataProvider>("P1")));
  EXPECT_TRUE(Same(references[1]->dataProvider.Provider(), &Part<DataProvider>("P2")));
  EXPECT_FALSE(references[2]->dataProvider);

  form->Owner()->SetActive(false);  // closed with no button pressed
  Settle();
  EXPECT_EQ(Stored<Int64>("Answered"), 7);
}

TEST_F(ScreenRenderers, TheTopBarGetsEachCurrencyOnceInOrder) {
  Show(R"("Currencies": {"components": {"DPStorageForList": {}}},
    "Shown": {"components": {"DPStorageForList": {}}},
    "Bar": {"components": {"TopDisplay": {"dpsDisplayCurrencyList": "/Shown"}}},
    "Ask": {"components": {"DRSetTopDisplay": {"dpDisplayCurrencyList": "/Currencies", "displayCodes": [1, 1]},
        "RTEventListener": {"dataRenderer": "."}}})");
  for (const int64_t tid : {5, 3, 5}) Part<DPStorageForList>("Currencies").Add(Int64::New(tid));
  Step(2);
  const auto shown = [&] {
    std::vector<int64_t> tids;
    for (const Ref<Object>& each : *Cast<ICollectionList>(Part<DataProvider>("Shown").Value()))
      tids.push_back(Cast<Int64>(each)->Value());
    return tids;
  };
  EXPECT_EQ(shown(), (std::vector<int64_t>{5, 3}));
  // Gone with the renderer.
  Part<DataRenderer>("Ask").SetEnabled(false);
  Step(2);
  EXPECT_EQ(shown(), (std::vector<int64_t>{}));
}

TEST_F(ScreenRenderers, AnEmptyTipLeavesThePendingOneInPlace) {
  Show(R"("Tip": {"components": {"DPStorageForString": {}, "DRShowTip": {"dataProvider": "."}}})");
  TipHandler::ShowTip("Earlier");
  Part<DataRenderer>("Tip").Do();
  EXPECT_EQ(TipHandler::_text, "Earlier");
  Store("Tip", std::string("Later"));
  Part<DataRenderer>("Tip").Do();
  EXPECT_EQ(TipHandler::_text, "Later");
  TipHandler::ShowTip("");
}

TEST_F(ScreenRenderers, ASortOfAContainerThatIsNotThereDoesNothing) {
  Show(R"("Sort": {"components": {"DPStorageForInt64": {}, "DRResourceSorting": {"dataProvider": "."}}})");
  Store("Sort", int64_t{77});
  Part<DataRenderer>("Sort").Do();
  Settle();
  EXPECT_THAT(TakeErrors(), testing::IsEmpty());
}

// A view of 200 across on a row of items 100 apart, the second of them at the view's centre.
TEST_F(ScreenRenderers, TheItemShownIsTheOneNearestTheViewsCentre) {
  std::string items;
  for (int i = 0; i < 4; ++i) {
    items += Format(R"({1}"{0}": {{"components": {{"RectTransform": {{"anchorMin": [0, 0], "anchorMax": [0, 0],
        "anchoredPosition": [{2}, 50]}}}}}})",
                    i, i == 0 ? "" : ",", 50 + i * 100);
  }
  Show(R"("View": {"components": {"RectTransform": {"sizeDelta": [200, 100]},
      "Orvanta.UI.ScrollRect": {"content": "Row", "viewport": ".", "vertical": false}}, "children": {"Row": {
      "components": {"RectTransform": {"sizeDelta": [400, 100], "pivot": [0, 0.5], "anchoredPosition": [-150, 0]}},
      "children": {)" +
       items + "}}}}");
  const Ptr<DataProvider> index = AddBound("Project.Tarnwick.DataProvider.DPScrollRectDisplayingItemIndex",
                                           {{"targetScrollRect", Ptr<Component>(&Part<forms::ScrollRect>("View"))}});
  EXPECT_EQ(Shown<Int64>(index), 1);
  Part<RectTransform>("View/Row").SetAnchoredPosition({-250, 0});
  Step(2);
  EXPECT_EQ(Shown<Int64>(index), 2);
}

}  // namespace
}  // namespace project
