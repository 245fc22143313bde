/*
 * Checks renderers that open and close forms, take the player to an object in another scene, and
 * show an error tip. Most are placed on a screen and fired with Do; settling or stepping then lets
 * the loading and the animation finish. Some of what they touch is static, such as the success
 * handler, the loading flag and the error text, so the tests put it back themselves.
 */
#include "base/object/scope_exit.h"
#include "binding/provider/general/reference.h"
#include "binding/renderer/scene_load.h"
#include "forms/form/form_manager.h"
#include "orvanta/asset/asset_manager.h"
#include "project/base/error_handler.h"
#include "project/common.h"
#include "support/binding/screen_test.h"
#include "toolkit/form/scene_loading_for_circular_form.h"

namespace project {
namespace {

using FormRenderers = ScreenTest;

TEST_F(FormRenderers, AFormOpenedByNameGetsTheProvidersThatReachAndClosesItsOpenerOnlyWhenItOpens) {
  content.Write("ui/Shop.template", R"({"components": {"UI.Form": {}}, "children": {
      "One": {"components": {"DPReference": {}}}, "Two": {"components": {"DPReference": {}}}}})");
  Show(R"("Name": {"components": {"DPStorageForString": {}}}, "P1": {"components": {"DPStorageForInt64": {}}},
    "Open": {"components": {"DRFormOpenByName": {"formProvider": "/Name", "dataProviders": ["/P1"],
        "closeSelf": true}}})");
  // The opener is held weakly because closing may destroy it. The check at the end accepts both a
  // form that is gone and one that is merely closed.
  const Weak<Form> opener = screen->FindComponent<Form>();
  Store("Name", std::string("Shop"));
  Part<DataRenderer>("Open").Do();
  Settle();
  const Ptr<Form> shop = FormManager::GetForm("Shop");
  ASSERT_TRUE(shop && shop->IsOpen());
  // Providers are handed out in the order of the references. One provider meets two references
  // here, so the first gets P1 and the second stays empty.
  const auto references = shop->FindAllInChildren<DPReference>(Inactive::Include);
  EXPECT_TRUE(Same(references[0]->dataProvider.Provider(), &Part<DataProvider>("P1")));
  EXPECT_FALSE(references[1]->dataProvider);
  EXPECT_FALSE(opener && opener->IsOpen());
}

// Outside any form there is nothing of its own to close: the form opens all the same.
TEST_F(FormRenderers, AnOpenerOutsideAFormStillOpensTheFormWhenAskedToCloseItsOwn) {
  content.Write("ui/Shop.template", R"({"components": {"UI.Form": {}}})");
  Show("");
  const Ref<String> name = String::New("Shop");
  // The renderer is added on its own and not through the screen's JSON, so it has no form above it
  // for closeSelf to find.
  AddBound<DataRenderer>("Project.Tarnwick.DataRenderer.DRFormOpenByName",
                         {{"formProvider", Given(name)}, {"closeSelf", true}})
      ->Do();
  Settle();
  const Ptr<Form> shop = FormManager::GetForm("Shop");
  EXPECT_TRUE(shop && shop->IsOpen());
}

// The button asks to close the form it belongs to, but it is the content around it, Panel, that
// shrinks, and in height alone.
TEST_F(FormRenderers, ACloseShrinksTheContentThenClosesAndRestoresItsScale) {
  Show(R"("Panel": {"children": {"Close": {"components": {"DRFormCloseAnimated": {"duration": 5}}}}})");
  const Ptr<Transform> panel = Node("Panel")->GetTransform();
  Part<DataRenderer>("Panel/Close").Do();
  StepSeconds(1);
  EXPECT_GT(panel->LocalScale().y, 0.1f);  // five seconds are cut to two
  EXPECT_LT(panel->LocalScale().y, 0.9f);
  EXPECT_FLOAT_EQ(panel->LocalScale().x, 1);
  // This makes 2.1 seconds in all, past the limit of two and well short of the five asked for, so
  // a closed form here proves that the duration was cut.
  StepSeconds(1.1f);
  EXPECT_FALSE(screen->FindComponent<Form>()->IsOpen());
  // The height comes back after the closing and not with it, hence the extra frames. Without it
  // the content would still be flat the next time.
  Step(2);
  EXPECT_FLOAT_EQ(panel->LocalScale().y, 1);
}

// A referenced object whose scene is loaded is arrived at at once. Otherwise its scene is loaded, the others but those
// kept are unloaded, and the player arrives where the object stands. A reference that its loaded scene lacks, or one
// that names no scene, is an error.
TEST_F(FormRenderers, AReferenceTakesThePlayerToItsObjectLoadingItsSceneFirst) {
  for (const char* name : {"sea", "shed"}) content.Write(name + std::string(".scene"), R"({"objects": {}})");
  content.Write("farm.scene", R"({"objects": {"Gate": {"position": [4, 2],
      "components": {"Core.Scene.Reference": {"guid": "farm.scene", "uid": 3}}}}})");
  std::vector<std::string> arrivals;
  // Records the path and the x of the place, which is 4 for Gate. The handler is static and refers
  // to a local list, so it must be removed before that list goes; the scope exit below does this
  // however the test ends.
  DRSceneLoad::LoadSceneSuccess = [&](const std::string& path, Vec3 at) {
    arrivals.push_back(Format("{0} {1}", path, at.x));
  };
  const ScopeExit forget([] { DRSceneLoad::LoadSceneSuccess = nullptr; });
  const Ptr<AssetManager> assets = AssetManager::Instance();
  assets->LoadScene("sea.scene");
  assets->LoadScene("shed.scene");
  Settle();
  // Go names shed as a scene to keep, so sea is the one to be unloaded. Lost asks for uid 4 in a
  // scene that has just uid 3, and Nowhere has a guid that is no scene.
  Show(R"("Go": {"components": {"DRSceneLoadForReference": {"reference": {"guid": "farm.scene", "uid": 3},
      "scenes": ["shed.scene"]}}},
    "Lost": {"components": {"DRSceneLoadForReference": {"reference": {"guid": "farm.scene", "uid": 4}}}},
    "Nowhere": {"components": {"DRSceneLoadForReference": {"reference": {"guid": "gate", "uid": 3}}}})");
  // The transition covers the screen until the new scene has started, and its object with it.
  toolkit::SceneLoadingForCircularForm::IsLoading = true;
  const ScopeExit uncover([] { toolkit::SceneLoadingForCircularForm::IsLoading = false; });
  Part<DataRenderer>("Go").Do();
  Settle();
  toolkit::SceneLoadingForCircularForm::IsLoading = false;
  EXPECT_THAT(assets->GetLoadedSceneNames(), testing::ElementsAre("shed.scene", "farm.scene"));
  const std::string farm = AssetManager::GuidToAssetPath("farm.scene");
  EXPECT_THAT(arrivals, testing::ElementsAre(farm + " 4"));
  // There is no Settle between this and the check, so the arrival has to happen inside Do itself.
  Part<DataRenderer>("Go").Do();
  EXPECT_THAT(arrivals, testing::ElementsAre(farm + " 4", farm + " 4")) << "at once, loading nothing";

  Part<DataRenderer>("Lost").Do();
  Part<DataRenderer>("Nowhere").Do();
  Settle();
  // The first message says that reference 4 does not exist, the second that the target is neither
  // in the current scene nor a scene itself. They come in the order of the two calls.
  EXPECT_THAT(TakeErrors(), testing::ElementsAre(testing::HasSubstr("不存在引用[4]"),
                                                 testing::HasSubstr("不在当前场景内也不是一个场景")));
  EXPECT_EQ(arrivals.size(), 2u);
}

TEST_F(FormRenderers, AnEmptyErrorShowsNothing) {
  // The text is static, so it is cleared before the test and again at its end, to keep one test's
  // message out of the next.
  ErrorHandler::_text.clear();
  Show(R"("Error": {"components": {"DPStorageForString": {}, "DRErrorTip": {"dataProvider": "."}}})");
  Part<DataRenderer>("Error").Do();
  EXPECT_EQ(ErrorHandler::_text, "");
  // A real text through the same renderer does arrive, which shows that the silence before came
  // from the empty value.
  Store("Error", std::string("Oops"));
  Part<DataRenderer>("Error").Do();
  EXPECT_EQ(ErrorHandler::_text, "Oops");
  ErrorHandler::_text.clear();
}

}  // namespace
}  // namespace project
