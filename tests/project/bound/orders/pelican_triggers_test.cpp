/*
 * Runs the pelican's talk bubble trigger through its cycle of 3 s shown and 5 s hidden. A stored
 * flag switches the cycle on and off, and a second storage receives whether the order's needs are
 * met. The test steps a little past each turn of the cycle, then changes the orders and lastly the
 * flag to see which of them disturbs it.
 */
#include "binding/base/data_consumer.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/bound/orders/pelican_index.h"
#include "project/common.h"
#include "rules/structure/records/orders.h"
#include "support/binding/binding_test.h"

namespace project {
namespace {

using binding::AddBound;
using binding::Given;

class PelicanBubbles : public binding::BindingTest {};

TEST_F(PelicanBubbles, TheBubbleComesAndGoesWhileTheStateHoldsAndSaysWhetherTheOrderCanGo) {
  const Ref<Dictionary<int64_t, DSExpressOrder>> orders = Dictionary<int64_t, DSExpressOrder>::New();
  const Ref<DSExpressOrder> order = DSExpressOrder::New();  // no task asks for anything
  orders->SetItem(int64_t{2}, order);

  // The trigger is handed no index: it sits under this pelican, whose index 2 is the key of the
  // order above.
  const Ptr<SceneObject> pelican = SceneObject::Create("Pelican");
  pelican->AddComponent<PelicanIndex>([](PelicanIndex& made) { made.value = 2; });
  const Ptr<SceneObject> bubble = SceneObject::Create("Bubble", pelican);
  const auto state = AddBound<DPStorage>("DPStorageForBool", {}, SceneObject::Create("State"));
  const auto enough = AddBound<DPStorage>("DPStorageForBool", {}, SceneObject::Create("Enough"));
  const auto cycle = AddBound<binding::DataConsumer>("Project.RendererTrigger.RTTalkCycleForPelican",
                                                     {{"stateDataProvider", state},
                                                      {"orderMapDataProvider", Given(orders)},
                                                      {"talkObj", bubble},
                                                      {"playTime", 3000.f},
                                                      {"intervalTime", 5000.f},
                                                      {"resEnoughStorage", enough}},
                                                     SceneObject::Create("Cycle", pelican));
  // The check after this means something only once the trigger is initialized, as it is the
  // trigger that hides the bubble.
  ASSERT_TRUE(StepUntil([&] { return cycle->Initialized(); }));
  EXPECT_FALSE(bubble->ActiveSelf()) << "hidden while the state is false";

  state->SetValue(true);
  Step();
  EXPECT_TRUE(bubble->ActiveSelf());
  EXPECT_TRUE(Cast<Boolean>(enough->Value())->Value());
  // The 0.2 s over each span keep the checks off the turning points: shown at 0, hidden from 3 s,
  // shown again from 8 s and hidden from 11 s.
  StepSeconds(3.2);
  EXPECT_FALSE(bubble->ActiveSelf());
  StepSeconds(5.2);
  EXPECT_TRUE(bubble->ActiveSelf());
  StepSeconds(3.2);
  // Falls in a hidden span, at about 11.6 s, with the next showing due at 16 s. A cycle restarted
  // by the change would show the bubble at once.
  orders->SetItem(int64_t{3}, DSExpressOrder::New());
  Step();
  EXPECT_FALSE(bubble->ActiveSelf()) << "a change of the orders keeps the rhythm";

  state->SetValue(false);
  Step();
  EXPECT_FALSE(bubble->ActiveSelf());
  StepSeconds(10);
  EXPECT_FALSE(bubble->ActiveSelf()) << "no timer is left";
}

}  // namespace
}  // namespace project
