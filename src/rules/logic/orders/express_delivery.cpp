// Units that carry an express order from filled to claimed.
#include "base/system/random.h"
#include "rules/logic/orders/express_order_utility.h"
#include "rules/table/counters.schema.h"
#include "rules/table/soda_making.schema.h"
#include "rules/table/tasks.schema.h"
#include "tarnwick/compute_unit/resource/resource_steps.h"

namespace rules::logic {

// The departure time doubles as the flag: EmptyOrder sets it to 0, and shipping sets it to the
// current time.
bool IsShipped(const DSExpressOrderData& order) { return order.DeliveryTime->Value() > 0; }

// The departure is in milliseconds and the shipping time in seconds: 1,000,000 and 90 give
// 1,090,000. The result means something only for a shipped order, so callers test IsShipped as
// well.
int64_t ArrivalOf(const DSExpressOrderData& order) {
  return order.DeliveryTime->Value() + order.ShippingTime->Value() * 1000;
}

namespace {

constexpr Tid kExpressOrders = DynamicPropertyCode::F_EXPRESS_ORDER_MAP;

/// The order in the slot that an input names.
const DSExpressOrderData& RequireExpressOrder(const ComputeUnitParam& param) {
  const auto orders = param.RequireDynamicProperty<ExpressOrderMap>(kExpressOrders);
  return Require(orders->GetItem(param.GetMemory<int64_t>(role::ORDER_INDEX)), "an order in that slot")->Members();
}

/// With a server, the task that this very flow hands in does not show it yet.
bool IsAllHandedIn(const DSExpressOrderData& order, Tid justHandedIn) {
  // With tasks 7, 8 and 9, of which 7 and 8 show as handed in, passing 9 as the task just handed
  // in gives true.
  return std::ranges::all_of(ToPlain(order.Tasks),
                             [&](Tid task) { return task == justHandedIn || Tasks().IsCompleteInput(task); });
}

class CUFExpressOrderInput : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto& order = RequireExpressOrder(param);
    const Tid task = param.RequireRequestParam<Int64>()->Value();
    // Asking a task for the state that it has succeeds, and would earn the experience again for nothing.
    if (!Holds(order.Tasks, task) || Tasks().IsCompleteInputOrOver(task)) return Fail();
    Tasks().Complete(task);
    // Experience and the results for later steps are written only once this has succeeded.
    if (!Tasks().CompleteInput(task)) return Fail();

    AddToProperty(param, DynamicPropertyCode::F_EXPRESS_ORDER_SHIP_MAIN_EXP, ExperienceFor(task));
    param.SetMemory(role::IS_COMPLETE, IsAllHandedIn(order, task));
    param.SetMemory(role::TASK_TID, task);
    return Success;
  }

  // Only sodas earn anything; other inputs of the task are passed over. Three of a soda worth 20
  // and two of one worth 15 give 90. Sums and products stop at the limit instead of overflowing.
  static int64_t ExperienceFor(Tid task) {
    int64_t experience = 0;
    for (const auto& [tid, count] : Inventory().ParsePackageResourceCount(RequireRow<TaskTable>(task).input)) {
      if (const auto soda = SodaWikiTable::Get(tid))
        experience = SaturatingAdd(experience, SaturatingMultiply(count, soda->ship_main_exp));
    }
    return experience;
  }
};
COMPUTE_UNIT(CUFExpressOrderInput, ComputeUnitCode::F_EXPRESS_ORDER_INPUT)
    .Uses({kExpressOrders, DynamicPropertyCode::F_EXPRESS_ORDER_SHIP_MAIN_EXP})
    .TakesRequestParam();

/// Ships the order, and settles what it will pay.
class CUFExpressOrderComplete : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto& order = RequireExpressOrder(param);
    const auto lastTask = param.GetMemory<Tid>(role::LAST_INPUT_TASK);
    // An order already on its way is refused, as shipping it again would add to its output a
    // second time and restart its journey.
    if (IsShipped(order) || !IsAllHandedIn(order, lastTask)) return Fail();
    const auto& level = ExpressOrderUtility::Level([](Tid task) { return Tasks().IsCompleteOrOver(task); });

    for (const Tid task : ToPlain(order.Tasks)) {
      const int64_t boxes = RequireRow<ExpressOrderTaskInfoTable>(task).output_box_count;
      // Parsed anew for each task, and then multiplied by that task's boxes: 2 boxes with 3 of a
      // resource add 6. What several tasks yield of the same resource adds up in one entry.
      const CountMap drawn = Inventory().ParsePackageResourceCount(level.output, nullptr, /*unpackBox=*/true);
      for (const auto& [tid, count] : drawn)
        AddToEntry(*order.OutputTidCountMap, tid, SaturatingMultiply(boxes, count));
    }
    // Like an order's look, drawn by a generator of its own seeded by the clock; the table holds 32-bit seconds.
    Random random = Random::SeededByLocalTicks();
    order.ShippingTime->SetValue(
        random.Int32(static_cast<int32_t>(level.shipping_time_min), static_cast<int32_t>(level.shipping_time_max)));
    // From here on IsShipped holds, and the order arrives after the seconds drawn above.
    order.DeliveryTime->SetValue(param.GetMemory<int64_t>(role::NOW_TIME));
    ExpressOrderUtility::Report(order, ExpressOrderEventReporter::EventType::Complete);
    return Success;
  }
};
COMPUTE_UNIT(CUFExpressOrderComplete, ComputeUnitCode::F_EXPRESS_ORDER_COMPLETE).Uses({kExpressOrders});

class CUFExpressOrderAccelerate : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto& order = RequireExpressOrder(param);
    const auto now = param.GetMemory<int64_t>(role::FLOW_EXECUTE_TIME);
    const int64_t timeLeft = ArrivalOf(order) - now;
    if (!IsShipped(order) || !ClientAgreesOnTimeLeft(param, timeLeft)) return Fail();

    // Moves the departure back so that the arrival falls on now, and leaves the shipping time
    // alone. Departure 100,000 with 60 seconds arrives at 160,000; at 130,000 there are 30,000
    // left, so the departure becomes 70,000 and the arrival 130,000.
    order.DeliveryTime->SetValue(order.DeliveryTime->Value() - timeLeft);
    param.SetMemory(role::ACCELERATE_TIME, timeLeft);
    return Success;
  }
};
COMPUTE_UNIT(CUFExpressOrderAccelerate, ComputeUnitCode::F_EXPRESS_ORDER_ACCELERATE)
    .Uses({kExpressOrders})
    .TakesRequestParam();

class CUFExpressOrderClaimReward : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto& order = RequireExpressOrder(param);
    const auto now = param.GetMemory<int64_t>(role::NOW_TIME);
    // The exact moment of arrival is enough, so an accelerated order can be claimed at the very
    // time it was accelerated.
    if (!IsShipped(order) || now < ArrivalOf(order)) return Fail();

    for (const Tid task : ToPlain(order.Tasks)) {
      if (!Tasks().Over(task)) return Fail();
      Tasks().Delete(task);
    }
    // The unit does not add the resources to the inventory itself, but enters them in the running
    // flow's map.
    for (const auto& [tid, count] : ToPlain(order.OutputTidCountMap)) {
      param.flowRunning->ResourceTidCountMap()->SetItem(tid, count);
    }
    // The report names the order by its tasks, so it has to be made before EmptyOrder clears them.
    // Emptying also resets the departure, so a second claim fails at the check above.
    ExpressOrderUtility::Report(order, ExpressOrderEventReporter::EventType::Over);
    Counters().Add(CounterTypeCode::EXPRESS_COMPLETE_COUNT, 1);
    ExpressOrderUtility::EmptyOrder(order);
    return Success;
  }
};
COMPUTE_UNIT(CUFExpressOrderClaimReward, ComputeUnitCode::F_EXPRESS_ORDER_CLAIM_REWARD).Uses({kExpressOrders});

}  // namespace
}  // namespace rules::logic
