/*
 * Checks the form name taken from a template's path, and a portal interaction that copies the
 * selected building into a trigger variable when no ship is involved. Both global variables are
 * declared by the test and given to the renderer by id.
 */
#include "project/base/global_variable.h"
#include "project/data_provider/ui/form_name.h"
#include "support/binding/binding_test.h"

namespace project {
namespace {

using tarnwick::AddBound;

TEST(PortalForms, AFormIsNamedByItsFileWithoutExtension) {
  struct Case {
    const char* guid;
    const char* name;
  };
  // Both kinds of slash separate folders, and only the last extension is cut:
  // "Portal.Select.prefab" keeps its first dot.
  const Case cases[] = {
      {"Assets\\Forms\\PortalSelect.prefab", "PortalSelect"},
      {"Assets/Forms/Portal.Select.prefab", "Portal.Select"},
      {"PortalSelect.prefab", "PortalSelect.prefab"},  // no slash: as it is
      {"Assets/Forms/NoExtension", "NoExtension"},
  };
  for (const Case& each : cases) EXPECT_EQ(FormNameOfTemplate(each.guid), each.name) << each.guid;
}

class PortalInteractions : public tarnwick::BindingTest {};

TEST_F(PortalInteractions, OutsideTheShipTheSelectionGoesToTheTriggerVariable) {
  constexpr int64_t kSelected = 9201, kTrigger = 9202;
  GlobalVariable::Declare(kSelected, Int64::New(0));
  GlobalVariable::Declare(kTrigger, Int64::New(0));
  const Ptr<Int64> selected = Cast<Int64>(GlobalVariable::GetVariable(kSelected)),
                   trigger = Cast<Int64>(GlobalVariable::GetVariable(kTrigger));
  // Different starting values, 31 and 0, make the copy visible.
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
  // Read without a step: Do writes the variable before it returns.
  EXPECT_EQ(trigger->Value(), 31);
}

}  // namespace
}  // namespace project
