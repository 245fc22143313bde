// The soda shop. Its production queue holds the sodas to be sold, and each of its children sells one at a time. A
// sale's reward is fixed when it is queued, and waits in a queue of its own.
#include "rules/logic/soda_sell/sales.h"

#include "rules/logic/soda_sell/hot_taste.h"
#include "rules/table/counters.schema.h"
#include "rules/table/resource.schema.h"
#include "rules/table/soda_making.schema.h"
#include "rules/table/soda_selling.schema.h"
#include "rules/zendik_sdk/reporter/soda_reporters.h"
#include "tarnwick/compute_unit/resource/resource_steps.h"

namespace rules::logic {
namespace {

constexpr Tid kQueuedSales = tarnwick::DynamicPropertyCode::QUEUE_ALL_TASK;
constexpr Tid kCurrentSale = tarnwick::DynamicPropertyCode::QUEUE_CURRENT_TASK;
// Two parallel lists.
constexpr Tid kSaleRewards = DynamicPropertyCode::F_SODA_SELL_TASK_REWARD_LIST;
constexpr Tid kSaleWasHot = DynamicPropertyCode::F_SODA_SELL_TASK_IS_HOT_TASTE_LIST;
constexpr Tid kTakings = DynamicPropertyCode::F_SODA_SELL_REWARD_TO_CLAIM;

int64_t BusySellingSlots(const Entity& shop) {
  return std::ranges::count_if(ToPlain(shop.Children()), [](Uid uid) {
    const Ref<Entity> slot = TarnwickManager::Instance()->GetEntity(uid);
    return slot && slot->GetDynamicProperty(kCurrentSale);
  });
}

/// Lists the sodas that the player hands in one by one, for a loop to queue. It must come before they are taken.
class CUFSodaSellCalTaskListByUidCountMap : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto offered = param.RequireMemory<CountMap>(role::RESOURCE_UID_COUNT_MAP);
    const auto container = param.GetMemory<Tid>(role::CONTAINER_TID);

    std::vector<Tid> sodas;
    for (const auto& [uid, count] : offered) {
      if (count < 1) continue;
      // The counts are the client's. No loop could queue more than this.
      if (count > TarnwickManager::Instance()->MaxLoopPasses() - std::ssize(sodas)) return Fail();
      const Ref<Resource> stack = Require(Inventory().GetResourceFromContainer(uid, container), "one of the sodas");
      sodas.insert(sodas.end(), count, stack->Tid());
    }
    param.SetMemory(role::TASK_COUNT, sodas.size());
    param.SetMemory(role::TASK_LIST, sodas);
    return Success;
  }
};
COMPUTE_UNIT(CUFSodaSellCalTaskListByUidCountMap, ComputeUnitCode::F_SODA_SELL_CAL_TASK_LIST_BY_UID_COUNT_MAP);

/// Queues the soda of the loop's present pass.
class CUFSodaSellTaskAddCheck : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto updateFlow = param.RequireStaticValue<Tid>(role::FLOW_TID);
    const int64_t capacity = param.RequireStaticValue<int64_t>(role::CAPACITY) +
                             ValueOf(param.GetDynamicProperty<Int64>(DynamicPropertyCode::EXTEND_QUEUE_COUNT));
    if (param.entity->FlowRunningMap()->ContainsKey(updateFlow)) {
      return Refuse(role::ENTITY_UPDATING);
    }
    // The queue is made only once there is room: a refusal on a condition fails no flow, and leaves the shop as it was.
    const auto held = param.GetDynamicProperty<ICollectionList>(kQueuedSales);
    if (BusySellingSlots(*param.entity) + (held ? held->Count() : 0) >= capacity) {
      return Refuse(role::NOT_ENOUGH_CAPACITY);
    }
    if (!held) param.SetDynamicProperty(kQueuedSales, List<Object>::New());
    const auto queue = param.GetDynamicProperty<ICollectionList>(kQueuedSales);

    const auto sodas = param.GetMemory<std::vector<Tid>>(role::TASK_LIST);
    // In the first pass the loop has not yet set its count.
    const int64_t passesLeft = param.flowRunning->LoopTimes()->Value();
    const int64_t index = passesLeft == 0 ? 0 : std::ssize(sodas) - passesLeft;
    if (index < 0 || index >= std::ssize(sodas)) return Fail();

    param.SetMemory(role::SODA_TID, sodas[index]);
    queue->AddItem(Int64::New(sodas[index]));
    Counters().Add(CounterTypeCode::SODA_SELL_COUNT, 1, nullptr, {sodas[index]});
    return Success;
  }
};
COMPUTE_UNIT(CUFSodaSellTaskAddCheck, ComputeUnitCode::F_SODA_SELL_TASK_ADD_CHECK)
    .Uses({kQueuedSales, DynamicPropertyCode::EXTEND_QUEUE_COUNT});

}  // namespace

int64_t SaleTime(const SodaWikiTable& soda) { return SaturatingMultiply<int64_t>(soda.sell_time, 1000); }

namespace {

/// Stages the time that the current sale takes.
class CUFSodaSellCalculateInputTime : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto& soda = RequireRow<SodaWikiTable>(ValueOf(param.GetDynamicProperty<Int64>(kCurrentSale)));
    const int64_t time =
        TarnwickBuffSettlement::CalcBuffEffectValue(param, tarnwick::BuffTypeCode::STATIC_PROPERTY, SaleTime(soda));
    const Ref<Int64>& staged = param.flowRunning->ResourceTime();
    staged->SetValue(SaturatingAdd(staged->Value(), time));
    return Success;
  }
};
COMPUTE_UNIT(CUFSodaSellCalculateInputTime, ComputeUnitCode::F_SODA_SELL_CALCULATE_INPUT_TIME).Uses({kCurrentSale});

class CUFSodaSellUpdateCheck : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto condition = param.RequireStaticValue<Tid>(role::CONDITIONAL_TASK);
    if (condition != 0 && !Tasks().IsComplete(condition)) return Refuse(role::CONDITION_NOT_MATCH);
    return BusySellingSlots(*param.entity) == 0 ? Success : Refuse(role::HAVE_RUNNING_TASK);
  }
};
COMPUTE_UNIT(CUFSodaSellUpdateCheck, ComputeUnitCode::F_SODA_SELL_UPDATE_CHECK);

class CUFSodaSellCalculateRewardByHotTaste : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto soda = param.GetMemory<Tid>(role::SODA_TID);
    const HotTaste manual = kManualHotTaste.Read(param);
    const HotTaste inForce = manual.taste >= 1 ? manual : kAutomaticHotTaste.Read(param);
    const bool hot = RequireRow<SodaWikiTable>(soda).taste_tag == inForce.taste;
    const auto bonus = hot ? HotSellBonusTable::Get(inForce.bonus) : nullptr;
    const int64_t percent = 100 + (bonus ? bonus->factor : 0);
    const int64_t reward = CeilToInt64(RequireRow<ResourceTable>(soda).price * percent / 100);

    param.GetOrCreateDynamicProperty<List<Int64>>(kSaleRewards)->AddItem(Int64::New(reward));
    param.GetOrCreateDynamicProperty<List<Boolean>>(kSaleWasHot)->AddItem(Boolean::New(hot));
    ReportOnSuccess<SodaEventReporter>({.eventType = SodaEventReporter::EventType::Sell, .resourceTid = soda});
    return Success;
  }
};
COMPUTE_UNIT(CUFSodaSellCalculateRewardByHotTaste, ComputeUnitCode::F_SODA_SELL_CALCULATE_REWARD_BY_HOT_TASTE)
    .Uses({kSaleRewards, kSaleWasHot, kAutomaticHotTaste.taste, kAutomaticHotTaste.bonus, kManualHotTaste.taste,
           kManualHotTaste.bonus});

/// Moves the reward of the sale that has just left the queue to the takings.
class CUFSodaSellGetSpecificReward : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto queue = param.GetDynamicProperty<ICollectionList>(kQueuedSales);
    const auto rewards = param.GetDynamicProperty<List<Int64>>(kSaleRewards);
    const auto wasHot = param.GetDynamicProperty<List<Boolean>>(kSaleWasHot);
    const auto soda = param.GetDynamicProperty<Int64>(kCurrentSale);
    const bool inStep = queue && rewards && wasHot && wasHot->Count() > 0 && rewards->Count() == queue->Count() + 1;
    if (!inStep) return Refuse(role::QUEUE_DATA_INVALID);
    // Made before the sale is looked for, so that a shop whose lists are in step has takings, if only 0.
    const auto takings = param.GetOrCreateDynamicProperty<Int64>(kTakings);
    if (!soda) return Refuse(role::QUEUE_DATA_INVALID);

    Counters().Add(CounterTypeCode::SELL_TARGET_TID, 1, nullptr, {soda->Value()});
    const int64_t reward = ValueOf(rewards->DelItem(0));
    takings->SetValue(SaturatingAdd(takings->Value(), reward));
    param.SetMemory(role::REWARD_VALUE, reward);
    param.SetMemory(role::IS_HOT_TASTE, ValueOf(wasHot->DelItem(0)));
    return Success;
  }
};
COMPUTE_UNIT(CUFSodaSellGetSpecificReward, ComputeUnitCode::F_SODA_SELL_GET_SPECIFIC_REWARD)
    .Uses({kQueuedSales, kCurrentSale, kSaleRewards, kSaleWasHot, kTakings});

/// Stages the takings.
class CUFSodaSellClaimReward : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto currency = param.RequireStaticValue<Tid>(role::CURRENCY);
    const auto takings = param.GetOrCreateDynamicProperty<Int64>(kTakings);
    if (takings->Value() <= 0) return Refuse(role::NO_REWARD_TO_CLAIM);

    Counters().Add(CounterTypeCode::GOLD_BY_SODA_SELL, takings->Value());
    Counters().Add(CounterTypeCode::SELL_SODA_TIMES, 1);
    StageCount(param, currency, takings->Value());
    takings->SetValue(0);
    return Success;
  }
};
COMPUTE_UNIT(CUFSodaSellClaimReward, ComputeUnitCode::F_SODA_SELL_CLAIM_REWARD).Uses({kTakings});

}  // namespace
}  // namespace rules::logic
