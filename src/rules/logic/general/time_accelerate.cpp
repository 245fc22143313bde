/*
 * Prices skipped time and moves waiting flows on by it. The base unit charges for a time that it
 * is given. The flow units first work out how much to skip, through the virtual TimeToSkip, then
 * charge for it and add it to the flow's SkipDuration. The conversion units extend that time over
 * the queue, and the last unit tests whether the running flow has had any time skipped.
 */
#include "rules/logic/general/time_accelerate.h"

#include "rules/logic/base/game_unit.h"
#include "rules/table/container.schema.h"
#include "rules/zendik_sdk/reporter/building_reporters.h"
#include "tarnwick/external_action/formula_catalogues.h"

namespace rules::logic {

// Takes milliseconds, while the table's times are in seconds. Finds the nearest rows on either
// side, draws a straight line between them and rounds the price up. With rows of 60 s for 10 and
// 120 s for 16, 90000 ms is halfway and costs 13.
int64_t CUTimeAccelerateCalculateTimeCurrency::CalcCurrency(int64_t time) {
  if (time < 1) return 0;
  std::optional<TimeAccelerateConsumeTable> below, above;
  for (const TimeAccelerateConsumeTable& row : TimeAccelerateConsumeTable::Get()) {
    // A row of exactly this time counts as the upper one, which makes the share 1 and the price
    // that row's own.
    if (SaturatingMultiply(row.time, 1000) < time) {
      if (!below || row.time > below->time) below = row;
    } else if (!above || row.time < above->time) {
      above = row;
    }
  }
  // A default row stands in for a missing neighbour. If its fields are zero, a time beyond the
  // table is priced at the longest row's rate: with 120 s for 16 as the last row, 240 s costs 32.
  const auto lower = below.value_or(TimeAccelerateConsumeTable()), upper = above.value_or(TimeAccelerateConsumeTable());
  // The division drops part of a second, so 90999 ms is priced as 90 s.
  const double share = static_cast<double>(time / 1000 - lower.time) / static_cast<double>(upper.time - lower.time);
  return CeilToInt64(share * static_cast<double>(upper.consume - lower.consume) + static_cast<double>(lower.consume));
}

ComputeUnit::Status CUTimeAccelerateCalculateTimeCurrency::Run(ComputeUnitParam& param) {
  Charge(param, Read<int64_t>(param, role::TIME));
  return Success;
}

void CUTimeAccelerateCalculateTimeCurrency::Charge(ComputeUnitParam& param, int64_t time) const {
  const int64_t price = CalcCurrency(time);
  // A free skip stages no currency and sends no report, but the caller still goes on to apply it.
  if (price < 1) return;
  StageCount(param, Read<Tid>(param, role::CURRENCY), price);
  ReportOnSuccess<TimeAccelerateEventReport>({.eventType = TimeAccelerateEventReport::EventType::Success,
                                              .entityTid = param.entity->Tid(),
                                              .time = time,
                                              .consume = price});
}
COMPUTE_UNIT(CUTimeAccelerateCalculateTimeCurrency, ComputeUnitCode::TIME_ACCELERATE_CALCULATE_TIME_CURRENCY);

namespace {

constexpr Tid kQueuedConversions = tarnwick::DynamicPropertyCode::QUEUE_ALL_TASK;
constexpr Tid kConversionBatchSizes = tarnwick::DynamicPropertyCode::INTEGER_INTEGER_MAP;

/// Also moves the wait of one of the entity's flows on, by default to its end.
class CUTimeAccelerateCalculateTimeCurrencyForFlow : public CUTimeAccelerateCalculateTimeCurrency {
 protected:
  // What is left of the wait: its duration after buffs, less the time since the start and the time
  // already skipped. With 60000 ms in all, 20000 gone and 10000 skipped, 30000 is left. Zero or
  // less means that it is over.
  virtual int64_t TimeToSkip(const ComputeUnitParam& param, const FlowRunning& wait) const {
    const int64_t start = wait.StartTime()->Value();
    const int64_t duration = TarnwickBuffSettlement::CalcBuffEffectTime(param, tarnwick::BuffTypeCode::TIME_PASS, start,
                                                                        wait.Duration()->Value());
    return SaturatingAdd(duration, SaturatingAdd(start - param.nowMillisecond, -wait.SkipDuration()->Value()));
  }

 private:
  // Final, so that subclasses change only how much is skipped, while the checks and the charge
  // stay the same for all of them.
  Status Run(ComputeUnitParam& param) final {
    const Tid flowTid = Read<Tid>(param, role::FLOW);
    // The flow that is running this unit comes from the parameter, and another one from the
    // entity's map.
    const Ref<FlowRunning> wait =
        flowTid == param.flowTid ? param.flowRunning : param.entity->FlowRunningMap()->GetItem(flowTid);
    if (!wait) return Fail();
    // A wait that has not started, or has no length, has nothing to skip: the unit succeeds
    // without a charge.
    if (wait->StartTime()->Value() <= 0 || wait->Duration()->Value() <= 0) return Success;
    const int64_t time = TimeToSkip(param, *wait);
    if (time <= 0) return Success;

    Charge(param, time);
    // Adds the same time that was charged. For a plain wait, a second run at the same moment then
    // finds 0 left and charges nothing.
    wait->SkipDuration()->SetValue(SaturatingAdd(wait->SkipDuration()->Value(), time));
    return Success;
  }
};
COMPUTE_UNIT(CUTimeAccelerateCalculateTimeCurrencyForFlow,
             ComputeUnitCode::TIME_ACCELERATE_CALCULATE_TIME_CURRENCY_FOR_FLOW);

// The flow's input sets the time, whatever the wait has left. Zero or less is still passed over
// without a charge.
class CUTimeAccelerateCalculateTimeCurrencyCustomTimeForFlow : public CUTimeAccelerateCalculateTimeCurrencyForFlow {
  int64_t TimeToSkip(const ComputeUnitParam& param, const FlowRunning&) const override {
    return Read<int64_t>(param, role::TIME);
  }
};
COMPUTE_UNIT(CUTimeAccelerateCalculateTimeCurrencyCustomTimeForFlow,
             ComputeUnitCode::TIME_ACCELERATE_CALCULATE_TIME_CURRENCY_CUSTOM_TIME_FOR_FLOW);

/// To the end of the conversions that wait in the queue.
class CUTimeAccelerateCalculateTimeCurrencyForFlowToConversion : public CUTimeAccelerateCalculateTimeCurrencyForFlow {
  // Gives the package that holds a formula's time. A subclass overrides this alone, and the sum
  // over the queue stays as it is.
  virtual Tid InputOf(const ComputeUnitParam& param, IResourceConversion& catalogue, Tid formulaTid) const {
    return catalogue.GetInputByEntity(param.entity, formulaTid);
  }

  int64_t TimeToSkip(const ComputeUnitParam& param, const FlowRunning& wait) const final {
    // Begins with the wait under way and then adds the queue: 30000 ms left, with 20000 and 15000
    // queued, makes 65000. Without a queue or a catalogue, this first part is the whole answer.
    int64_t total = CUTimeAccelerateCalculateTimeCurrencyForFlow::TimeToSkip(param, wait);
    const auto queue = param.GetDynamicProperty<ICollectionList>(kQueuedConversions);
    IResourceConversion* catalogue = GetExternalAction<IResourceConversion>();
    if (!queue || !catalogue) return total;
    for (const Ref<Object>& formula : queue) {
      int64_t time = 0;
      Inventory().ParsePackageResourceCount(InputOf(param, *catalogue, Cast<Int64>(formula)->Value()), time);
      total = SaturatingAdd(total, time);
    }
    return total;
  }
};
COMPUTE_UNIT(CUTimeAccelerateCalculateTimeCurrencyForFlowToConversion,
             ComputeUnitCode::TIME_ACCELERATE_CALCULATE_TIME_CURRENCY_FOR_FLOW_TO_CONVERSION)
    .Uses({kQueuedConversions});

/// Where a formula's time depends on how many are made at once.
class CUTimeAccelerateCalculateTimeCurrencyForFlowToConversionForAccount
    : public CUTimeAccelerateCalculateTimeCurrencyForFlowToConversion {
  Tid InputOf(const ComputeUnitParam& param, IResourceConversion& catalogue, Tid formulaTid) const override {
    const int64_t count = CountIn(param, kConversionBatchSizes, formulaTid);
    // A negative count is taken as 0.
    return catalogue.GetInputByCount(std::max(static_cast<int32_t>(count), 0), formulaTid);
  }
};
COMPUTE_UNIT(CUTimeAccelerateCalculateTimeCurrencyForFlowToConversionForAccount,
             ComputeUnitCode::TIME_ACCELERATE_CALCULATE_TIME_CURRENCY_FOR_FLOW_TO_CONVERSION_FOR_ACCOUNT)
    .Uses({kQueuedConversions, kConversionBatchSizes});

class CUTimeAccelerateTimeCheck : public ComputeUnit {
  // One skipped millisecond is enough to pass; whether the wait has ended is not looked at.
  Status Run(ComputeUnitParam& param) override { return SucceedIf(param.flowRunning->SkipDuration()->Value() >= 1); }
};
COMPUTE_UNIT(CUTimeAccelerateTimeCheck, ComputeUnitCode::TIME_ACCELERATE_TIME_CHECK);

}  // namespace
}  // namespace rules::logic
