/*
 * Sends a flow back to an earlier unit, or lets it go on, at the end of a loop's body.
 * CULoopBase::Run asks the subclass's Loop and sets the jump if the answer is yes; otherwise it
 * returns Success and sets none. The counters live in the flow's running record, not in the units,
 * so they outlast a pass: the counting loops and LoopLengthener share LoopTimes, and the timed
 * loop uses LoopDuration. The conditional loops keep no count and decide afresh after each pass.
 */
#include "tarnwick/compute_unit/base/package_unit.h"
#include "tarnwick/compute_unit/flow/loop_base.h"

namespace tarnwick {

ComputeUnit::Status CULoopBase::Run(ComputeUnitParam& param) {
  if (!Loop(param)) return Success;
  const NodePath start = TarnwickUtility::GetFrontComputeUnitIndex(*param.FlowConfig(), param.computeUnitIndex,
                                                                   ComputeUnitCode::LOOP_START);
  param.jumpToComputeUnitIndex = start.empty() ? NodePath{1} : start;
  return Success;
}

namespace {

class CULoopStart : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    // The loop's end jumps to this unit itself, so the map is emptied before each pass, not just
    // the first.
    param.flowRunning->BuffMap()->Clear();
    return Success;
  }
};
COMPUTE_UNIT(CULoopStart, ComputeUnitCode::LOOP_START);

/// Ends the whole flow, not only the loop.
class CULoopInterrupt : public ComputeUnit {
  Status Run(ComputeUnitParam&) override { return Break; }
};
COMPUTE_UNIT(CULoopInterrupt, ComputeUnitCode::LOOP_INTERRUPT);

// Counting. LoopTimes includes the present pass, and keeps its last value when the loop is over.

bool CountDown(FlowRunning& record) {
  // The pass just done is still in the count, so 1 means that none is left. With TIMES 3 the value
  // goes 3, 2, 1: two jumps back, three passes in all.
  if (record.LoopTimes()->Value() < 2) return false;
  record.ResetPass();
  record.LoopTimes()->SetValue(record.LoopTimes()->Value() - 1);
  return true;
}

class CULoopByTimes : public CULoopBase {
  bool Loop(ComputeUnitParam& param) override {
    const Ref<Int64>& times = param.flowRunning->LoopTimes();
    // Below 1 the count has not been loaded yet. Without a static TIMES it stays so, and CountDown
    // ends the loop after one pass.
    if (times->Value() < 1) {
      if (const auto count = param.GetStaticValue<int64_t>(role::TIMES)) times->SetValue(*count);
    }
    return CountDown(*param.flowRunning);
  }
};
COMPUTE_UNIT(CULoopByTimes, ComputeUnitCode::LOOP_BY_TIMES);

class CULoopByTimesForMemory : public CULoopBase {
  bool Loop(ComputeUnitParam& param) override {
    const Ref<Int64>& times = param.flowRunning->LoopTimes();
    if (times->Value() == 0) times->SetValue(param.GetMemory<int64_t>(role::TIMES));
    return CountDown(*param.flowRunning);
  }
};
COMPUTE_UNIT(CULoopByTimesForMemory, ComputeUnitCode::LOOP_BY_TIMES_FOR_MEMORY);

/// Adds TIMES passes, a static value or an input.
class LoopLengthener : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto passes = Read<int64_t>(param, role::TIMES);
    // A 0 from memory fails the unit, while a static 0 merely adds nothing.
    if (passes == 0 && Slot(role::TIMES).fromMemory) return Fail();
    const Ref<Int64>& times = param.flowRunning->LoopTimes();
    times->SetValue(SaturatingAdd(times->Value(), passes));
    return Success;
  }
};

ON_LOAD(LoopLengtheners) {
  DeclareNamedEach<LoopLengthener>(ComputeUnitCode::Numbers(), {"CULoopByTimesAdd", "CULoopByTimesAddForMemory"});
}

/// Each pass takes its Duration out of LoopDuration.
class CULoopByDuration : public CULoopBase {
  bool Loop(ComputeUnitParam& param) override {
    FlowRunning& record = *param.flowRunning;
    if (record.LoopDuration()->Value() < 1) return false;
    record.ResetPass();
    // With LoopDuration 250 and a Duration of 100 each time, it goes to 150, 50 and then -50, so
    // the body runs three times. Exactly 0 also ends the loop.
    record.LoopDuration()->SetValue(record.LoopDuration()->Value() - record.Duration()->Value());
    return record.LoopDuration()->Value() > 0;
  }
};
COMPUTE_UNIT(CULoopByDuration, ComputeUnitCode::LOOP_BY_DURATION);

/// Goes round, with a clean record, while something holds.
class ConditionalLoop : public CULoopBase {
 public:
  using Condition = bool (*)(ComputeUnitParam&);
  explicit ConditionalLoop(Condition condition) : m_Condition(condition) {}

 private:
  bool Loop(ComputeUnitParam& param) override {
    // Comes before the condition, so the record is reset after the last pass too.
    param.flowRunning->ResetFully();
    return m_Condition(param);
  }

  const Condition m_Condition;
};

ON_LOAD(ConditionalLoops) {
  // Does not end by itself: a unit in the body has to end the flow, as CULoopInterrupt does with
  // Break.
  DeclareUnit<ConditionalLoop>("CULoopByWhile", ComputeUnitCode::LOOP_BY_WHILE, [](ComputeUnitParam&) { return true; });
  DeclareUnit<ConditionalLoop>("CULoopByState", ComputeUnitCode::LOOP_BY_STATE,
                               [](ComputeUnitParam& param) { return param.GetMemory<bool>(role::VALUE); });

  const auto hasCurrentTask = [](ComputeUnitParam& param) {
    return static_cast<bool>(param.GetDynamicProperty(DynamicPropertyCode::QUEUE_CURRENT_TASK));
  };
  DeclareUnit<ConditionalLoop>("CULoopByCurrentTask", ComputeUnitCode::LOOP_BY_CURRENT_TASK, hasCurrentTask)
      .Uses({DynamicPropertyCode::QUEUE_CURRENT_TASK});

  const auto hasWaitingTask = [](ComputeUnitParam& param) {
    const auto waiting = param.GetDynamicProperty<ICollectionList>(DynamicPropertyCode::QUEUE_ALL_TASK);
    return waiting && waiting->Count() > 0;
  };
  DeclareUnit<ConditionalLoop>("CULoopByQueue", ComputeUnitCode::LOOP_BY_QUEUE, hasWaitingTask)
      .Uses({DynamicPropertyCode::QUEUE_ALL_TASK});
}

}  // namespace
}  // namespace tarnwick
