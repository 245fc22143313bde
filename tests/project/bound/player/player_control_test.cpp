/*
 * Drives PlayerControlManager with direction codes and checks two renderers tied to it: one turns
 * an arrow the last way moved, the other passes a boolean on as the permission to operate.
 */
#include "base/system/clock.h"
#include "engine/scene/transform.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/common.h"
#include "project/player_control/player_control_manager.h"
#include "support/binding/binding_test.h"

namespace project {
namespace {

using binding::AddBound;
using binding::Given;

class PlayerControls : public binding::BindingTest {
 protected:
  void SetUp() override { Start<TransactionManager, binding::BindingDriver, PlayerControlManager>(); }
};

TEST_F(PlayerControls, TheArrowPointsTheLastWayMovedAndTheFlagForbidsOperation) {
  const Ptr<SceneObject> arrow = SceneObject::Create("Arrow");
  AddListening("DRPlayerControlJoystick", {{"m_Arrow", arrow->GetTransform()}});
  Settle();
  PlayerControlManager& control = *PlayerControlManager::Instance();
  const auto angle = [&] { return arrow->GetTransform()->LocalAngles().z; };
  struct Case {
    uint32_t code;
    float degrees;
  };
  // The codes combine as bits: 1 is 0 degrees, 2 is 180, 4 is 90 and 8 is -90, and 5, being 1 and
  // 4, points between them at 45. Code 1 comes last so that the arrow has to turn back to 0 from
  // -135 rather than merely rest there.
  for (const Case& each :
       {Case{2, 180}, Case{4, 90}, Case{5, 45}, Case{6, 135}, Case{8, -90}, Case{9, -45}, Case{10, -135}, Case{1, 0}}) {
    control.PlayerControl(each.code, 1);
    Clock::AdvanceMilliseconds(500);
    control.PlayerControl(0, 1);  // released: the history ends in (code, 0)
    Settle();
    EXPECT_FLOAT_EQ(angle(), each.degrees) << each.code;
  }

  const Ref<Boolean> allowed = Boolean::New(false);
  AddListening("DRPlayerControl", {{"dataProvider", Given(allowed)}});
  Settle();
  EXPECT_FALSE(control.IsAllowOperation());
  OnWorker([&] { allowed->SetValue(true); });
  Settle();
  EXPECT_TRUE(control.IsAllowOperation());
}

}  // namespace
}  // namespace project
