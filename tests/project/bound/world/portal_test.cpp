#include "project/base/global_variable.h"
#include "project/common.h"
#include "support/binding/binding_test.h"

namespace project {
namespace {

using binding::AddBound;

class PortalInteractions : public binding::BindingTest {};

TEST_F(PortalInteractions, OutsideTheShipTheSelectionGoesToTheTriggerVariable) {
  constexpr int64_t kSelected = 9201, kTrigger = 9202;
  GlobalVariable::Declare(kSelected, Int64::New(0));
  GlobalVariable::Declare(kTrigger, Int64::New(0));
  const Ptr<Int64> selected = Cast<Int64>(GlobalVariable::GetVariable(kSelected)),
                   trigger = Cast<Int64>(GlobalVariable::GetVariable(kTrigger));
  OnWorker([&] {
    selected->SetValue(31);
    trigger->SetValue(0);
  });
  Settle();
  const auto interaction =
      AddBound<DataRenderer>("DRBuildPortalInteraction",
                             {{"selectBuildingGlobalVariableId", kSelected}, {"triggerGlobalVariableId", kTrigger}});
  Settle();
  interaction->Do();
  EXPECT_EQ(trigger->Value(), 31);
}

}  // namespace
}  // namespace project
