/*
 * Clicks a button in the whole client and follows the click through the spending check to the
 * payment. The form comes from a template written by the fixture; the click trigger reads the
 * amount from one child, asks the scripted store about it, and on consent runs the renderer of
 * another child before the payment is recorded. A refusal or an error stops both. The renderer is
 * created from the template, so it leaves its trace in a global string that Ran() reads and
 * empties.
 */
#include "binding/provider/storage/storage.h"
#include "engine/sdk/store.h"
#include "forms/form/form.h"
#include "forms/form/form_manager.h"
#include "orvanta/asset/asset_manager.h"
#include "project/common.h"
#include "support/display/ui_test.h"
#include "support/engine/temp_content.h"
#include "support/project/whole_client.h"

namespace project {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

std::string s_Ran;

/// Notes the name of its object, and how many payments the store had been told of by then.
class TopUpNote : public ValueRenderer {
  REFLECTED(TopUpNote);

  // The count is taken at the moment of the run, so a top-up that came after one recorded payment
  // would read "TopUp1".
  void Execute() override {
    s_Ran += Format("{0}{1}", Owner()->Name(), std::static_pointer_cast<LocalStore>(Store::Get())->payments.size());
  }
};
DESCRIBE(TopUpNote, "Tests");

/// A top-up button in the whole client, against the scripted store.
class PayCheckTest : public WholeClientTest {
 protected:
  void SetUp() override {
    content.Write("form_root.template",
                  R"({"components": {"FormRoot": {}, "CanvasRaycaster": {}, "EventSystem": {}}})");
    // The trigger finds its renderer and its provider by the paths /TopUp and /Amount, so a
    // renamed child needs its path changed too.
    content.Write("shop.template", R"({"components": {"UI.Form": {}}, "children": {
        "TopUp": {"components": {"TopUpNote": {}}}, "Amount": {"components": {"DPStorageForInt64": {}}},
        "Button": {"components": {"Image": {}, "Project.Tarnwick.RendererTrigger.RTInputClickForCheckPayAmount": {
            "dataRenderer": "/TopUp",
            "dataProvider": "/Amount"}}}}})");
    AssetManager::InstantiateAsset("form_root");
    FormManager::LoadThroughAssetManager();
    StartGame("", {&TypeOf<AssetManager>(), &TypeOf<FormManager>()});
    const Ptr<Form> form = FormManager::Open("shop");
    // Ends the setup with the logged errors when the form did not open, as the next line needs it.
    ASSERT_TRUE(form) << testing::PrintToString(TakeErrors());
    shop = form->Owner();
    Step();
    Settle();
  }

  // Steps twice after the click, so that the check and what follows from its answer are over
  // before the test looks.
  void Pay(int64_t amount) {
    shop->FindChild("Amount")->FindComponent<DPStorage>()->SetValue(amount);
    Click(shop->FindChild("Button"));
    Step();
    Step();
  }
  static std::string Ran() { return std::exchange(s_Ran, ""); }

  TempContent content;
  Weak<SceneObject> shop;
  const std::shared_ptr<LocalStore> store = Store::Install<LocalStore>();
};

TEST_F(PayCheckTest, TheStoreIsAskedInHundredthsAndTheTopUpRunsBeforeThePayment) {
  // 6 is asked as 600: above a limit of 599, within one of 600.
  store->paymentLimit = 599;
  Pay(6);
  EXPECT_EQ(Ran(), "");
  EXPECT_THAT(store->payments, IsEmpty());

  store->paymentLimit = 900;
  Pay(6);
  EXPECT_EQ(Ran(), "TopUp0");  // the top-up ran while nothing had been paid
  EXPECT_THAT(store->payments, ElementsAre(600));
  EXPECT_TRUE(log.Contains("提交充值成功！"));

  Pay(6);  // 1200 in all is above the limit: a refusal runs nothing
  EXPECT_EQ(Ran(), "");
  EXPECT_THAT(store->payments, ElementsAre(600));
  EXPECT_TRUE(log.Contains("检查充值结果: Spending limit[The amount is above the limit]"));

  // An amount of 1 would fit, as 600 + 100 is below 900, so it is the error that stops this one.
  store->paymentError = "offline";
  Pay(1);
  EXPECT_EQ(Ran(), "");
  EXPECT_THAT(store->payments, ElementsAre(600));
  EXPECT_TRUE(log.Contains("检查充值出现异常: offline"));
}

TEST_F(PayCheckTest, NothingToPayRunsAtOnceAndADisabledControlDoesNothing) {
  // A question to the store would fail with this text, so a top-up that runs shows that none was
  // asked.
  store->paymentError = "never asked";
  Pay(0);
  EXPECT_EQ(Ran(), "TopUp0");
  Pay(-3);
  EXPECT_EQ(Ran(), "TopUp0");
  EXPECT_THAT(store->payments, IsEmpty());

  // Lifted so that the error cannot be what keeps the disabled button silent.
  store->paymentError.reset();
  shop->FindChild("Button")->FindComponent<RendererTrigger>()->SetEnabled(false);
  Pay(6);
  EXPECT_EQ(Ran(), "");
  EXPECT_THAT(store->payments, IsEmpty());
}

}  // namespace
}  // namespace project
