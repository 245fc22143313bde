// The times of the wait at which a flow is suspended, in milliseconds: 0 while there is no such wait.
#include "binding/provider/entity/entity_provider.h"
#include "binding/provider/time/now_time.h"
#include "tarnwick/runtime/tarnwick_buff_settlement.h"
#include "tarnwick/table/logic_code.schema.h"

namespace binding {

/// A wait that has begun.
struct TimedWait {
  // Worked out anew on each call from the flow's present time buffs, so the length can change
  // while the wait is still going on. The skipped time is not taken off here; Remaining does that.
  int64_t Total() const { return TarnwickBuffSettlement::CalcRealDuration(entity, TimeBuffs(), start, duration); }

  // With start 1000, a total of 5000, a skip of 500 and now at 3000, a passed time of 2000 leaves
  // 5000 - 2000 - 500 = 2500.
  int64_t Remaining(int64_t now) const {
    const Buffs buffs = TimeBuffs();
    const int64_t total = TarnwickBuffSettlement::CalcRealDuration(entity, buffs, start, duration);
    // The wait is over once the clock time left is no more than the skip: start 1000, total 5000
    // and skip 500 give 0 from 5500 on. A negative skip counts as 0 here; without this test it
    // would be added below and keep a finished wait above 0.
    if (start + total - now <= std::max<int64_t>(skip, 0)) return 0;
    const int64_t passed = TarnwickBuffSettlement::CalcRealPassTime(entity, buffs, start, now - start);
    return std::max<int64_t>(total - passed - skip, 0);
  }

  // Counts up where Remaining counts down, with the skipped time included as if it had been
  // waited.
  int64_t Running(int64_t now) const {
    // A clock that reads earlier than the start counts as no time elapsed.
    const int64_t elapsed = std::max<int64_t>(now - start, 0);
    // From the unadjusted duration on, the buffs are no longer asked and the result keeps growing:
    // 5800 elapsed with a skip of 500 against a duration of 6000 gives 6300. Callers must not take
    // the duration as an upper bound.
    if (elapsed + skip >= duration) return elapsed + skip;
    return TarnwickBuffSettlement::CalcRealPassTime(entity, TimeBuffs(), start, elapsed) + skip;
  }

  Buffs TimeBuffs() const { return flow->GetBuffList(BuffTypeCode::TIME_PASS); }

  Ref<Entity> entity;
  Ref<FlowRunning> flow;
  // The start is a point on the clock, the other two are lengths. The duration is the one before
  // the buffs have acted on it.
  int64_t start, duration, skip;
};

// Base supplies tracking and the result type, a subclass's Compute picks the entities and calls
// MeasureOn, and the final class turns a wait into a number through Measure.
template <class Base>
class WaitMeasurer : public Base {
  REFLECTED(WaitMeasurer);
  static void Describe(DescriptionOf<Self> type) {
    type.Field(FIELD(flowTid), "功能流程", EntityFlowTidAttribute{"entity", "entityLevel"});
  }

  int64_t flowTid = 0;

 protected:
  virtual int64_t Measure(const TimedWait& wait) const = 0;

  // Yields 0 for a missing entity, a flow that is not running or a start that is not above 0, so
  // Measure can rely on a wait that has begun. The flow map and the three times are read through
  // Track.
  int64_t MeasureOn(const Ref<Entity>& target) {
    const Ref<FlowRunning> flow = target ? this->Track(target->FlowRunningMap())->GetItem(flowTid) : nullptr;
    if (!flow) return 0;
    auto read = [this](const Ref<Int64>& time) { return this->Track(time)->Value(); };
    const TimedWait wait{target, flow, read(flow->StartTime()), read(flow->Duration()), read(flow->SkipDuration())};
    return wait.start > 0 ? Measure(wait) : 0;
  }
};

/// Kind is ComputedProvider or ClockedProvider.
template <template <class, class> class Kind>
class OwnFlowTime : public WaitMeasurer<Kind<Int64, EntityReader>> {
  REFLECTED(OwnFlowTime);

  int64_t Compute() override { return this->MeasureOn(this->TargetEntity()); }
};

// Gives one entry for each child in the order of ChildrenOfKind. A child without the flow
// contributes 0 instead of being left out, so positions still match the children.
template <template <class, class> class Kind>
class ChildFlowTimes : public WaitMeasurer<Kind<List<Int64>, ChildrenReader>> {
  REFLECTED(ChildFlowTimes);

  std::vector<int64_t> Compute() override {
    // MeasureOn tracks what hangs from the child it is given, so the collection itself is tracked
    // here.
    this->Track(this->entity->Children());
    std::vector<int64_t> times;
    for (const Ref<Entity>& child : this->ChildrenOfKind()) times.push_back(this->MeasureOn(child));
    return times;
  }
};

// The start does not move with the clock, so a ComputedProvider is enough and no timer is needed.
class DPStartTime : public OwnFlowTime<ComputedProvider> {
  REFLECTED(DPStartTime);

  int64_t Measure(const TimedWait& wait) const override { return wait.start; }
};
DESCRIBE(DPStartTime, "Tarnwick.DataProvider");

class DPTotalTime : public OwnFlowTime<ComputedProvider> {
  REFLECTED(DPTotalTime);

  int64_t Measure(const TimedWait& wait) const override { return wait.Total(); }
};
DESCRIBE(DPTotalTime, "Tarnwick.DataProvider");

// Which clock Now reads follows timeType, which is the server's unless set otherwise.
class DPRemainTime : public OwnFlowTime<ClockedProvider> {
  REFLECTED(DPRemainTime);

  // With the default flushType of None this starts no timer; with Second the value is refreshed
  // every 500 ms.
  void Subscribe() override { StartClock("DPRemainTime.OnTimer"); }
  int64_t Measure(const TimedWait& wait) const override { return wait.Remaining(Now()); }
};
DESCRIBE(DPRemainTime, "Tarnwick.DataProvider");

class DPRunningTime : public OwnFlowTime<ClockedProvider> {
  REFLECTED(DPRunningTime);

  void Subscribe() override { StartClock("DPRunningTime.OnTimer"); }
  int64_t Measure(const TimedWait& wait) const override { return wait.Running(Now()); }
};
DESCRIBE(DPRunningTime, "Tarnwick.DataProvider");

class DPChildFlowTotalTime : public ChildFlowTimes<ComputedProvider> {
  REFLECTED(DPChildFlowTotalTime);

  int64_t Measure(const TimedWait& wait) const override { return wait.Total(); }
};
DESCRIBE(DPChildFlowTotalTime, "Tarnwick.DataProvider");

class DPChildFlowRemainTime : public ChildFlowTimes<ClockedProvider> {
  REFLECTED(DPChildFlowRemainTime);

  void Subscribe() override { StartClock("DPChildFlowRemainTime.OnTimer"); }
  // Runs once per child, so the clock is read afresh for each entry of the list.
  int64_t Measure(const TimedWait& wait) const override { return wait.Remaining(Now()); }
};
DESCRIBE(DPChildFlowRemainTime, "Tarnwick.DataProvider");

class DPChildFlowRunningTime : public ChildFlowTimes<ClockedProvider> {
  REFLECTED(DPChildFlowRunningTime);

  void Subscribe() override { StartClock("DPChildFlowRunningTime.OnTimer"); }
  int64_t Measure(const TimedWait& wait) const override { return wait.Running(Now()); }
};
DESCRIBE(DPChildFlowRunningTime, "Tarnwick.DataProvider");

}  // namespace binding
