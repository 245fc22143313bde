// Units that move tasks through an entity's production queue: waiting, current, completed. What a task is, only the
// units that fill and empty the queue know.
#include "tarnwick/compute_unit/base/package_unit.h"

namespace tarnwick {
namespace {

constexpr Tid kWaitingTasks = DynamicPropertyCode::QUEUE_ALL_TASK;
constexpr Tid kCurrentTask = DynamicPropertyCode::QUEUE_CURRENT_TASK;
// Three parallel lists.
constexpr Tid kCompletedTasks = DynamicPropertyCode::QUEUE_COMPLETED_TASK;
constexpr Tid kCompletionTimes = DynamicPropertyCode::QUEUE_COMPLETED_TASK_TIME;
constexpr Tid kCompletionBuffs = DynamicPropertyCode::QUEUE_COMPLETED_TASK_BUFF;

/// Ends the flow when nothing waits.
class CULoopByQueueExtractToCurrentTask : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    if (param.GetDynamicProperty(kCurrentTask)) return Fail();
    const auto waiting = param.GetDynamicProperty<ICollectionList>(kWaitingTasks);
    if (!waiting || waiting->Count() == 0) return Break;
    param.SetDynamicProperty(kCurrentTask, waiting->DelItem(0));
    return Success;
  }
};
COMPUTE_UNIT(CULoopByQueueExtractToCurrentTask, ComputeUnitCode::LOOP_BY_QUEUE_EXTRACT_TO_CURRENT_TASK)
    .Uses({kWaitingTasks, kCurrentTask});

class CULoopByQueueRemoveCurrentTask : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    if (!param.GetDynamicProperty(kCurrentTask)) {
      return Refuse(role::CURRENT_TASK_NOT_EXIST);
    }
    param.DeleteDynamicProperty(kCurrentTask);
    return Success;
  }
};
COMPUTE_UNIT(CULoopByQueueRemoveCurrentTask, ComputeUnitCode::LOOP_BY_QUEUE_REMOVE_CURRENT_TASK).Uses({kCurrentTask});

/// Files the current task with the time of its completion, and the buffs then in force.
class CULoopByQueueExtractToCompletedTask : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const Ref<Object> task = param.GetDynamicProperty(kCurrentTask);
    if (!task) return Refuse(role::CURRENT_TASK_NOT_EXIST);
    if (!param.GetDynamicProperty(kCompletedTasks)) {
      param.SetDynamicProperty(kCompletedTasks, List<Object>::New());
      param.SetDynamicProperty(kCompletionTimes, List<Int64>::New());
      param.SetDynamicProperty(kCompletionBuffs, List<List<Buff>>::New());
    }

    const int64_t time = CompletionTime(param);
    param.DeleteDynamicProperty(kCurrentTask);
    param.GetDynamicProperty<ICollectionList>(kCompletedTasks)->AddItem(task);
    param.GetDynamicProperty<ICollectionList>(kCompletionTimes)->AddItem(Int64::New(time));
    param.GetDynamicProperty<ICollectionList>(kCompletionBuffs)->AddItem(BuffsInForce(param, time));
    return Success;
  }

  static int64_t CompletionTime(const ComputeUnitParam& param) {
    const int64_t start = param.flowRunning->StartTime()->Value();
    const int64_t duration = param.flowRunning->Duration()->Value();
    if (start <= 0 || duration <= 0) return param.nowMillisecond;
    return SaturatingAdd(start,
                         TarnwickBuffSettlement::CalcBuffEffectTime(param, BuffTypeCode::TIME_PASS, start, duration));
  }

  /// Copies of the entity's own, which may yet change; but for those on time, which have done their work.
  static Ref<List<Buff>> BuffsInForce(const ComputeUnitParam& param, int64_t time) {
    IBuff* catalogue = GetExternalAction<IBuff>();
    const Ref<List<Buff>> buffs = List<Buff>::New();
    for (const Ref<Buff>& buff : param.buffMap.GetOr(param.entity->Uid())) {
      if (!buff->CheckLife(time, true)) continue;
      if (catalogue && catalogue->GetBuffType(buff->Tid()->Value()) == BuffTypeCode::TIME_PASS) continue;
      buffs->AddItem(Buff::New()->CopyForm(buff));
    }
    return buffs;
  }
};
COMPUTE_UNIT(CULoopByQueueExtractToCompletedTask, ComputeUnitCode::LOOP_BY_QUEUE_EXTRACT_TO_COMPLETED_TASK)
    .Uses({kCurrentTask, kCompletedTasks, kCompletionTimes, kCompletionBuffs});

}  // namespace
}  // namespace tarnwick
