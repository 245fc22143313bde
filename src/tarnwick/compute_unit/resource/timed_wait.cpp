/*
 * Makes a flow wait, and stages the time that it waits for. Staged time gathers in ResourceTime
 * until the wait moves it into Duration, fixes StartTime on its first run, and then returns
 * Running until the due time has come. Whatever the flow was late by is kept in
 * loopDurationOffset, and the next start is set back by it, so repeated waits do not drift.
 */
#include "tarnwick/compute_unit/resource/timed_wait.h"

#include "tarnwick/compute_unit/base/package_unit.h"

namespace tarnwick {

// The start and the duration outlast the wait: later steps judge buffs by them.
ComputeUnit::Status CUResourceHandleInputTime::Run(ComputeUnitParam& param) {
  const FlowRunning& record = *param.flowRunning;
  // The staged time moves into the duration and is then zeroed. The wait is run many times, and
  // without the reset each run would lengthen it again.
  const int64_t duration = SaturatingAdd(record.Duration()->Value(), record.ResourceTime()->Value());
  record.Duration()->SetValue(duration);
  record.ResourceTime()->SetValue(0);
  if (record.StartTime()->Value() < 1) {
    // A start below 1 means that the wait has not begun. The carried lateness is used up here, so
    // it sets back one start only.
    record.StartTime()->SetValue(param.nowMillisecond - std::exchange(param.loopDurationOffset, 0));
    if (duration < 1) return Success;
  }

  const int64_t start = record.StartTime()->Value();
  const int64_t wait = TarnwickBuffSettlement::CalcBuffEffectTime(param, BuffTypeCode::TIME_PASS, start, duration);
  // Skipped time moves the due time forward. With start 10000, skip 2000 and a corrected wait of
  // 5000, it is due at 13000; looked at first at 13400, it adds 400 to the offset, and a next wait
  // beginning then starts at 13000.
  const int64_t due = SaturatingAdd(start - record.SkipDuration()->Value(), wait);
  if (param.nowMillisecond < due) return Running;
  param.loopDurationOffset += param.nowMillisecond - due;
  record.SkipDuration()->SetValue(0);
  return Success;
}
COMPUTE_UNIT(CUResourceHandleInputTime, ComputeUnitCode::RESOURCE_HANDLE_INPUT_TIME);

namespace {

/// Stages time for the next wait.
class CUResourceHandleTimeInputForConfig : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto seconds = param.RequireStaticValue<int64_t>(role::TIME);
    // The static value is in seconds and the record keeps milliseconds: 3 becomes 3000 before the
    // buffs correct it. The saturating steps keep a huge value from wrapping round to a negative
    // time.
    const int64_t time =
        TarnwickBuffSettlement::CalcBuffEffectValue(param, BuffTypeCode::TIME_PASS, SaturatingMultiply(seconds, 1000));
    const Ref<Int64>& staged = param.flowRunning->ResourceTime();
    staged->SetValue(SaturatingAdd(staged->Value(), time));
    return Success;
  }
};
COMPUTE_UNIT(CUResourceHandleTimeInputForConfig, ComputeUnitCode::RESOURCE_HANDLE_TIME_INPUT_FOR_CONFIG);

}  // namespace
}  // namespace tarnwick
