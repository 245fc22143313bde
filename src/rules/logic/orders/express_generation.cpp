// Units that fill the express slots, and renew the daily express tasks.
#include "rules/logic/orders/express_order_utility.h"
#include "rules/table/tasks.schema.h"

namespace rules::logic {
namespace {

/// Deals the available tasks out to orders, each at most once.
class ExpressDealer {
 public:
  static std::vector<Tid> Properties() {
    return {DynamicPropertyCode::F_EXPRESS_ORDER_MAP, DynamicPropertyCode::F_EXPRESS_ORDER_COUNT,
            DynamicPropertyCode::F_EXPRESS_ORDER_CONFIG_FLUSH_TIMES_MAP,
            DynamicPropertyCode::G_STUDIED_CONVERSION_FORMULA, DynamicPropertyCode::G_UNLOCKED_RESOURCES};
  }

  ExpressDealer(ComputeUnitParam& param, const ExpressOrderUpgradeTable& level)
      : m_Level(level),
        m_Orders(param.GetOrCreateDynamicProperty<ExpressOrderMap>(DynamicPropertyCode::F_EXPRESS_ORDER_MAP)),
        m_FlushTimes(
            param.GetOrCreateDynamicProperty<Counts>(DynamicPropertyCode::F_EXPRESS_ORDER_CONFIG_FLUSH_TIMES_MAP)) {
    GatherCandidates(param);
  }

  /// The slot's order. None when too few tasks are left, or one will not start.
  Ref<DSExpressOrder> Fill(int64_t slot) {
    const auto& config = RequireRow<ExpressOrderArrayConfigTable>(ExpressOrderUtility::GetOrderArrayConfig(m_Level));
    const auto [taskCount, firstRange] = ExpressOrderUtility::GetOrderArrayConfigByTimes(*m_FlushTimes, config);
    if (taskCount > std::ssize(m_Candidates)) return nullptr;

    const Ref<DSExpressOrder> order = ExpressOrderUtility::InitOrder(*m_Orders, slot);
    for (int64_t i = 0; i < taskCount; ++i) {
      const Tid task = Deal(config.order_difficulty_range[firstRange + i]);
      if (!StartTaskAnew(task)) return nullptr;
      order->Members().Tasks->AddItem(Int64::New(task));
    }
    AddToEntry(*m_FlushTimes, config.tid, 1);
    return order;
  }

 private:
  struct Candidate {
    Tid task;
    int64_t difficulty;
  };

  /// The tasks of the orders that are about to be replaced are left out too, so that a refill changes something.
  void GatherCandidates(const ComputeUnitParam& param) {
    OrderedSet<Tid> inUse;
    for (const auto& [slot, order] : m_Orders) {
      for (const Tid task : ToPlain(order->Members().Tasks)) inUse.Add(task);
    }
    ExpressOrderUtility rules;
    for (const ExpressOrderTaskInfoTable& info : ExpressOrderTaskInfoTable::Get()) {
      if (inUse.Contains(info.tid) || !ExpressOrderUtility::CheckOrderAvailable(param, info.tid)) continue;
      m_Candidates.push_back({info.tid, rules.CalcOrderDifficult(info.tid)});
    }
    std::ranges::stable_sort(m_Candidates, {}, &Candidate::difficulty);
  }

  /// Takes a task from between two fractions of the way from the easiest to the hardest. The draw is a generator's
  /// own, seeded by the clock: draws within one tick fall at the same place in lists of one length.
  Tid Deal(Vec2 range) {
    const auto left = static_cast<float>(m_Candidates.size());
    const int32_t index =
        Random::SeededByLocalTicks().Int32(FloorToInt32(range.x * left), FloorToInt32(range.y * left));
    const Tid task = At(m_Candidates, index).task;
    m_Candidates.erase(m_Candidates.begin() + index);
    return task;
  }

  const ExpressOrderUpgradeTable& m_Level;
  const Ref<ExpressOrderMap> m_Orders;
  const Ref<Counts> m_FlushTimes;
  /// The easiest first.
  std::vector<Candidate> m_Candidates;
};

class CUFExpressOrderInit : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    auto slots = param.RequireStaticValue<int64_t>(role::DEFAULT_ORDER_COUNT);
    const auto reached = [](Tid task) { return Tasks().IsCompleteOrOver(task); };
    for (const ExpressOrderUpgradeTable& level : ExpressOrderUpgradeTable::Get()) {
      if (reached(level.tid)) slots += level.order_count_add;
    }
    param.SetDynamicProperty(DynamicPropertyCode::F_EXPRESS_ORDER_COUNT, slots);

    ExpressDealer dealer(param, ExpressOrderUtility::Level(reached));
    // The orders of one run are reported in slot order, as one of the unit's reports.
    std::vector<ExpressOrderEventReporter::EventInfo> unlocked;
    for (int64_t slot = 0; slot < slots; ++slot) {
      const Ref<DSExpressOrder> order = dealer.Fill(slot);
      if (!order) return Fail();
      if (order->Members().Tasks->Count() == 0) continue;
      unlocked.push_back(ExpressOrderUtility::ReportOf(order->Members(), ExpressOrderEventReporter::EventType::Unlock));
    }
    ReportAllOnSuccess<ExpressOrderEventReporter>(std::move(unlocked));
    return Success;
  }
};
COMPUTE_UNIT(CUFExpressOrderInit, ComputeUnitCode::F_EXPRESS_ORDER_INIT).Uses(ExpressDealer::Properties());

class CUFExpressOrderFlush : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto slot = param.GetMemory<int64_t>(role::ORDER_INDEX);
    const int64_t slots = ValueOf(param.GetDynamicProperty<Int64>(DynamicPropertyCode::F_EXPRESS_ORDER_COUNT));
    if (slot < 0 || slot >= slots || !param.GetDynamicProperty(DynamicPropertyCode::F_EXPRESS_ORDER_MAP)) return Fail();

    ExpressDealer dealer(param, ExpressOrderUtility::Level([](Tid task) { return Tasks().IsOver(task); }));
    const Ref<DSExpressOrder> order = dealer.Fill(slot);
    if (!order) return Fail();
    ExpressOrderUtility::Report(order->Members(), ExpressOrderEventReporter::EventType::Unlock);
    return Success;
  }
};
COMPUTE_UNIT(CUFExpressOrderFlush, ComputeUnitCode::F_EXPRESS_ORDER_FLUSH).Uses(ExpressDealer::Properties());

class CUFExpressOrderDailyTaskFlush : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    constexpr Tid kDaily = TaskTypeCode::DAILY_TASK_FOR_EXPRESS;
    const auto tasks = param.RequireStaticValue<std::vector<Tid>>(role::TASK_LIST);
    for (const TaskTable& row : TaskTable::Get()) {
      if (row.type == kDaily) Tasks().Delete(row.tid);
    }
    for (const Tid task : tasks) {
      if (TaskManager::Catalogue()->GetTaskType(task) != kDaily) continue;
      if (!Tasks().Start(task)) return Refuse(role::START_TASK_FAIL);
    }
    return Success;
  }
};
COMPUTE_UNIT(CUFExpressOrderDailyTaskFlush, ComputeUnitCode::F_EXPRESS_ORDER_DAILY_TASK_FLUSH);

}  // namespace
}  // namespace rules::logic
