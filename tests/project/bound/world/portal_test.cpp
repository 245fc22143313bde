#include "project/base/global_variable.h"
#include "project/common.h"
#include "project/fight/sprite/sprite_alive.h"
#include "rules/table/fight.schema.h"
#include "support/binding/binding_test.h"
#include "support/rules/fight_attribute_types.h"
#include "support/tarnwick/tables.h"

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

// Authored lit, a portal's markers are dark from the start, before its uid comes; and a marker still lit when the uid
// comes, as after the form closed while the portal waited for another uid, goes dark, the form being closed.
TEST_F(PortalInteractions, APortalsMarkersAreDarkWhileTheFormIsClosed) {
  InstallTable<FightAttributeTypeTable>(R"({"3001009": {"tid": 3001009, "base_value": 1, "calc": 1}})");
  CompleteFightAttributeTypes();
  InstallTable<FightConstantTable>(R"({"2": {"tid": 2, "value": 1}})");
  const Ptr<SpriteAlive> marker = SceneObject::Create("Marker")->AddComponent<SpriteAlive>();
  ASSERT_TRUE(marker->RenderState());
  const Ptr<binding::GivenProvider> uid = binding::Given(nullptr);
  AddBound<DataRenderer>("DRBuildPortalDisplay", {{"dataProvider", uid},
                                                  {"sprites", std::vector<Any>{Ptr<SpriteBase>(marker)}},
                                                  {"formName", std::string("PortalLink")}});
  Settle();
  EXPECT_FALSE(marker->RenderState());

  marker->SetRenderState(true);
  uid->Give(Int64::New(7));
  Settle();
  EXPECT_FALSE(marker->RenderState());
}

}  // namespace
}  // namespace project
