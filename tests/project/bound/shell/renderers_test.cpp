/*
 * Tests that DRGiftCodeGet leaves its disable state false after a redeem that brings no answer.
 * The renderer gets a code, a storage for the error and a storage for the disable state; the test
 * runs it, steps a frame and reads the last of these.
 */
#include "binding/provider/storage/storage.h"
#include "orvanta/localization/localization_manager.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/common.h"
#include "support/binding/binding_test.h"

namespace project {
namespace {

Ptr<DataRenderer> MakeRenderer(std::string_view type, FieldValues fields, Ptr<SceneObject> object = nullptr) {
  return AddBound<DataRenderer>(Format("Project.Tarnwick.DataProvider.{0}", type), fields, object);
}

class ShellRenderers : public BindingTest {
 protected:
  void SetUp() override { Start<TransactionManager, BindingDriver, LocalizationManager>(); }
};

TEST_F(ShellRenderers, AGiftCodeWithNoAnswerEnablesTheButtonAgain) {
  const Ptr<DPStorageForString> message = AddBound<DPStorageForString>("DPStorageForString");
  const Ptr<DPStorageForBool> disabled = AddBound<DPStorageForBool>("DPStorageForBool");
  const Ref<String> code = String::New("");
  const Ptr<DataRenderer> redeem =
      MakeRenderer("DRGiftCodeGet", {{"codeDataProvider", Given(code)},
                                     {"errorDataProvider", Ptr<DataProvider>(message)},
                                     {"disableStateDataProvider", Ptr<DataProvider>(disabled)}});
  redeem->Do();
  Step();
  EXPECT_FALSE(Shown<Boolean>(disabled));
  code->SetValue("GIFT1");
  // Set by hand, so that the false read below has to come from the renderer and cannot be left
  // over from the first run.
  disabled->SetValue(true);
  redeem->Do();  // there is no connection: the request fails at once
  Step();
  EXPECT_FALSE(Shown<Boolean>(disabled));
}

}  // namespace
}  // namespace project
