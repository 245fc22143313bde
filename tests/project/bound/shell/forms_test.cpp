#include "binding/provider/general/reference.h"
#include "forms/form/form_manager.h"
#include "project/base/error_handler.h"
#include "project/common.h"
#include "support/binding/screen_test.h"

namespace project {
namespace {

using FormRenderers = ScreenTest;

TEST_F(FormRenderers, AFormOpenedByNameGetsTheProvidersThatReachAndClosesItsOpenerOnlyWhenItOpens) {
  content.Write("ui/Shop.template", R"({"components": {"UI.Form": {}}, "children": {
      "One": {"components": {"DPReference": {}}}, "Two": {"components": {"DPReference": {}}}}})");
  Show(R"("Name": {"components": {"DPStorageForString": {}}}, "P1": {"components": {"DPStorageForInt64": {}}},
    "Open": {"components": {"DRFormOpenByName": {"formProvider": "/Name", "dataProviders": ["/P1"],
        "closeSelf": true}}})");
  const Weak<Form> opener = screen->FindComponent<Form>();
  Store("Name", std::string("Shop"));
  Part<DataRenderer>("Open").Do();
  Settle();
  const Ptr<Form> shop = FormManager::GetForm("Shop");
  ASSERT_TRUE(shop && shop->IsOpen());
  const auto references = shop->FindAllInChildren<DPReference>(Inactive::Include);
  EXPECT_TRUE(Same(references[0]->dataProvider.Provider(), &Part<DataProvider>("P1")));
  EXPECT_FALSE(references[1]->dataProvider);
  EXPECT_FALSE(opener && opener->IsOpen());
}

TEST_F(FormRenderers, ACloseShrinksTheContentThenClosesAndRestoresItsScale) {
  Show(R"("Panel": {"children": {"Close": {"components": {"DRFormCloseAnimated": {"duration": 5}}}}})");
  const Ptr<Transform> panel = Node("Panel")->GetTransform();
  Part<DataRenderer>("Panel/Close").Do();
  StepSeconds(1);
  EXPECT_GT(panel->LocalScale().y, 0.1f);  // five seconds are cut to two
  EXPECT_LT(panel->LocalScale().y, 0.9f);
  EXPECT_FLOAT_EQ(panel->LocalScale().x, 1);
  StepSeconds(1.1f);
  EXPECT_FALSE(screen->FindComponent<Form>()->IsOpen());
  Step(2);
  EXPECT_FLOAT_EQ(panel->LocalScale().y, 1);
}

TEST_F(FormRenderers, AnEmptyErrorShowsNothing) {
  ErrorHandler::_text.clear();
  Show(R"("Error": {"components": {"DPStorageForString": {}, "DRErrorTip": {"dataProvider": "."}}})");
  Part<DataRenderer>("Error").Do();
  EXPECT_EQ(ErrorHandler::_text, "");
  Store("Error", std::string("Oops"));
  Part<DataRenderer>("Error").Do();
  EXPECT_EQ(ErrorHandler::_text, "Oops");
  ErrorHandler::_text.clear();
}

}  // namespace
}  // namespace project
