/*
 * Drives screen-level renderers and providers through whole scenes built from JSON: animator
 * triggers, a message box, the top bar, tips, sorting and a scroll view. The usual path is to
 * store a value, run the renderer by Do or let its listener run it, step until the effect is due,
 * then read the result from a component or another storage. The current scene and the pending tip
 * are static state, so tests that touch them set them explicitly.
 */
#include "binding/provider/general/reference.h"
#include "display/animation/animator.h"
#include "display/ui/rect_transform.h"
#include "forms/form/form_manager.h"
#include "forms/ui_extension/scroll_rect.h"
#include "orvanta/data_structure/list.h"
#include "project/base/error_handler.h"
#include "project/common.h"
#include "project/scene/scene_manager.h"
#include "project/ui/top_display.h"
#include "project/ui/widgets/message_box.h"
#include "support/binding/screen_test.h"
#include "toolkit/asset/asset_load_by_in_view.h"

namespace project {
namespace {

using ScreenRenderers = ScreenTest;

TEST_F(ScreenRenderers, ATriggerForAStateHoldsBackTheSceneChangeOfItsOwnSceneOnlyUntilTheStateIsReached) {
  // Shut loops and has one way out, the open trigger, so the door being in Open proves that the
  // trigger was set.
  content.Write("door.controller", R"({"parameters": {"open": "Trigger"}, "layers": {"Base": {"states": {
      "Shut": {"clip": {"loop": true, "length": 1}, "transitions": [{"to": "Open", "when": "open"}]},
      "Open": {"clip": {"length": 1}}}}}})");
  const Ptr<Animator> door = SceneObject::Create("Door")->AddComponent<Animator>();
  door->SetController(Assets::Require<AnimatorController>("door"));
  const auto opener = AddBound<DataRenderer>(
      "DRAnimatorParameterTriggerForState",
      {{"animator", Ptr<Component>(door)}, {"stateName", std::string("Open")}, {"parameterName", std::string("open")}});
  // The renderer is asked through the loading interface as well, since that is where it reports
  // that a scene change has to wait.
  const auto& loading = dynamic_cast<const toolkit::IAssetLoading&>(*opener);
  // Two frames pass with the renderer bound but not run, to show that binding alone does not open
  // the door.
  StepFrames(2);
  ASSERT_FALSE(door->CurrentState(0).Is("Open"));
  SceneManager::SetCurrentScene(0);
  EXPECT_FALSE(loading.IsLoading()) << "its scene is not on show";
  // No Do follows. With the renderer's own scene current it reports loading, and the door reaches
  // Open within the next three frames.
  SceneManager::SetCurrentScene(opener->GetScene()->Handle());
  EXPECT_TRUE(loading.IsLoading()) << "its own scene waits, and the trigger is set";
  StepFrames(3);
  EXPECT_TRUE(door->CurrentState(0).Is("Open"));
  EXPECT_FALSE(loading.IsLoading()) << "reached";

  // One that hides the animator after the pass holds nothing back while the state plays it, and then hides it.
  const auto shower =
      AddBound<DataRenderer>("DRAnimatorParameterTriggerForState", {{"animator", Ptr<Component>(door)},
                                                                    {"stateName", std::string("Open")},
                                                                    {"parameterName", std::string("open")},
                                                                    {"hideOnOver", true}});
  // The door already stands in Open here. With hideOnOver the renderer still does not report
  // loading, and the animator stays enabled until the state has played.
  shower->Do();
  EXPECT_FALSE(dynamic_cast<const toolkit::IAssetLoading&>(*shower).IsLoading());
  EXPECT_TRUE(door->Enabled());
  // Longer than the Open clip, whose length is 1, so the state has played through by the time the
  // animator is checked.
  StepSeconds(1.5);
  EXPECT_FALSE(door->Enabled());
  // The current scene is static and would otherwise still hold this test's handle when the next
  // test starts.
  SceneManager::SetCurrentScene(0);
}

TEST_F(ScreenRenderers, ATriggerForAStateOnAnInactiveObjectStillReachesTheState) {
  content.Write("door.controller", R"({"parameters": {"open": "Trigger"}, "layers": {"Base": {"states": {
      "Shut": {"clip": {"loop": true, "length": 1}, "transitions": [{"to": "Open", "when": "open"}]},
      "Open": {"clip": {"length": 1}}}}}})");
  const Ptr<Animator> door = SceneObject::Create("Door")->AddComponent<Animator>();
  door->SetController(Assets::Require<AnimatorController>("door"));
  const Ptr<SceneObject> screen = SceneObject::Create("Screen");
  // The renderer sits on Screen, apart from the door, so that switching Screen off leaves the
  // animator itself running.
  const auto opener = AddBound<DataRenderer>(
      "DRAnimatorParameterTriggerForState",
      {{"animator", Ptr<Component>(door)}, {"stateName", std::string("Open")}, {"parameterName", std::string("open")}},
      screen);
  StepFrames(2);
  screen->SetActive(false);
  // Run after its object went inactive: the trigger must not depend on the renderer's own object
  // being active.
  opener->Do();
  StepFrames(3);
  EXPECT_TRUE(door->CurrentState(0).Is("Open"));
}

TEST_F(ScreenRenderers, AMessageBoxBindsItsReferencesInHierarchyOrderAndReportsCancelByDefault) {
  // The template has three references while the opener passes two providers, so the last one shows
  // what happens to a reference with nothing to bind.
  content.Write("ui/Ask.template", R"({"components": {"UI.Form": {}, "MessageBox": {}}, "children": {
      "One": {"components": {"DPReference": {}}}, "Two": {"components": {"DPReference": {}}},
      "Three": {"components": {"DPReference": {}}}}})");
  // The cancel list holds a renderer that copies Seven to Answered. Answered turning 7 is
  // therefore the proof that the cancel branch ran.
  Show(R"("P1": {"components": {"DPStorageForInt64": {}}}, "P2": {"components": {"DPStorageForInt64": {}}},
    "Answered": {"components": {"DPStorageForInt64": {}}}, "Seven": {"components": {"DPStorageForInt64": {}}},
    "OnCancel": {"components": {"DRStoreValue": {"sourceDataProvider": "/Seven", "targetDataProvider": "/Answered"}}},
    "Trigger": {"components": {"RTMessageBoxResultHandle": {"drListForCancel": ["/OnCancel"]}}},
    "Open": {"components": {"DRShowMessageBoxForm": {
        "formReference": {"template": "Ask", "dataProviders": ["/P1", "/P2"]}, "rendererTrigger": "/Trigger"}}})");
  Store("Seven", 7);
  Part<DataRenderer>("Open").Do();
  // Lets the form open before it is looked up by its template's name.
  Settle();
  const Ptr<Form> form = FormManager::GetForm("Ask");
  ASSERT_TRUE(form);
  // Inactive children are included so that the count does not depend on which nodes the form has
  // switched on. The order found is the order in which providers are handed out.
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
  // The second 5 is dropped and the first-seen order stays: 5, 3, 5 shows as 5, 3, not sorted to
  // 3, 5.
  for (const int64_t tid : {5, 3, 5}) Part<DPStorageForList>("Currencies").Add(Int64::New(tid));
  Step(2);
  // Reads the list afresh at each call, so the same lambda serves before and after the renderer is
  // disabled.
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
  // Put in place directly, so that the first Do has a pending text it could wrongly replace. The
  // storage has no string yet, which makes the renderer's own tip empty.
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
  // No container is set up in this test, so 77 finds none.
  Store("Sort", int64_t{77});
  Part<DataRenderer>("Sort").Do();
  Settle();
  // A missing container is not even logged as an error; the sort just ends.
  EXPECT_THAT(TakeErrors(), testing::IsEmpty());
}

// A view of 200 across on a row of items 100 apart, the second of them at the view's centre.
TEST_F(ScreenRenderers, TheItemShownIsTheOneNearestTheViewsCentre) {
  // The items stand at 50, 150, 250 and 350 within a row 400 wide. The comma goes before each item
  // but the first, which keeps the joined JSON valid.
  std::string items;
  for (int i = 0; i < 4; ++i) {
    items += Format(R"({1}"{0}": {{"components": {{"RectTransform": {{"anchorMin": [0, 0], "anchorMax": [0, 0],
        "anchoredPosition": [{2}, 50]}}}}}})",
                    i, i == 0 ? "" : ",", 50 + i * 100);
  }
  // The row's pivot is its left edge, placed 150 left of the view's centre, so the item at 150
  // falls exactly on the centre.
  Show(R"("View": {"components": {"RectTransform": {"sizeDelta": [200, 100]},
      "Orvanta.UI.ScrollRect": {"content": "Row", "viewport": ".", "vertical": false}}, "children": {"Row": {
      "components": {"RectTransform": {"sizeDelta": [400, 100], "pivot": [0, 0.5], "anchoredPosition": [-150, 0]}},
      "children": {)" +
       items + "}}}}");
  const Ptr<DataProvider> index = AddBound("Project.Tarnwick.DataProvider.DPScrollRectDisplayingItemIndex",
                                           {{"targetScrollRect", Ptr<Component>(&Part<forms::ScrollRect>("View"))}});
  // The index counts from zero: 1 is the second item.
  EXPECT_EQ(Shown<Int64>(index), 1);
  // Moving the row 100 further left brings the item at 250 to the centre, -250 + 250 = 0, and the
  // index becomes 2.
  Part<RectTransform>("View/Row").SetAnchoredPosition({-250, 0});
  Step(2);
  EXPECT_EQ(Shown<Int64>(index), 2);
}

}  // namespace
}  // namespace project
