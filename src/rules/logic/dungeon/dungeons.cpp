// A visit to a dungeon, with its tasks and its cooldown. The scene follows G_DUNGEON.
#include "rules/logic/base/common_steps.h"
#include "rules/table/counters.schema.h"
#include "rules/table/dungeons.schema.h"
#include "rules/table/tasks.schema.h"
#include "rules/zendik_sdk/reporter/progress_reporters.h"

namespace rules::logic {
namespace {

// Tid of the dungeon being visited. Quitting sets it to 0 and leaves the property in place.
constexpr Tid kDungeon = DynamicPropertyCode::G_DUNGEON;
// In milliseconds; 0 while no visit is running.
constexpr Tid kVisitStart = DynamicPropertyCode::G_DUNGEON_START_TIME;
/// When the last visit to each dungeon ended.
constexpr Tid kVisitEnds = DynamicPropertyCode::G_DUNGEON_CLEAR_TIME_MAP;
// The tasks that entering really started. Quitting settles exactly these and then clears the list.
constexpr Tid kVisitTasks = DynamicPropertyCode::F_DUNGEON_TASK_LIST;
/// Complete tasks that could not be paid out on leaving.
constexpr Tid kUnpaidTasks = DynamicPropertyCode::F_DUNGEON_OVER_FAIL_TASK_LIST;

/// 0 or less when it may be entered.
int64_t CooldownLeft(const ComputeUnitParam& param, const DungeonTable& dungeon, int64_t now) {
  // Times are in milliseconds and `cd` in seconds. With a visit that ended at 100000 and a `cd` of
  // 60, 30000 is left at 130000 and 0 at 160000, when the dungeon opens again.
  const auto ends = param.GetDynamicProperty<Counts>(kVisitEnds);
  return ends && ends->ContainsKey(dungeon.tid) ? EntryOf(ends, dungeon.tid) + dungeon.cd * 1000 - now : 0;
}

/// A task of every visit makes way for the next one; that of the first clear stays over.
bool PayOutDungeonTask(Tid task) {
  // The payout comes before the delete: if it fails, the task stays as it is and can be tried
  // again later.
  if (!Tasks().Over(task)) return false;
  if (RequireRow<TaskTable>(task).type == TaskTypeCode::DUNGEON) Tasks().Delete(task);
  return true;
}

/// Enters.
class CUFDungeonLimitCheck : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto dungeon = DungeonTable::Get(param.GetMemory<Tid>(role::DUNGEON_TID));
    if (!dungeon) return Refuse(role::PARAM_INVALID);
    if (!IsConditionOver(dungeon->condition)) return Refuse(role::NOT_SATISFIED);
    const auto now = param.GetMemory<int64_t>(role::TIME);
    // The checks all come before the first write, so a refusal leaves the properties of an earlier
    // visit untouched.
    if (CooldownLeft(param, *dungeon, now) > 0) return Refuse(role::COOLING);

    for (const Tid task : dungeon->tasks) {
      // A task that is not due or does not start stays off the list, so that quitting neither
      // deletes it nor pays it out.
      if (!IsDue(task) || !StartTaskAnew(task)) continue;
      param.GetOrCreateDynamicProperty<IdList>(kVisitTasks)->AddItem(Int64::New(task));
    }
    param.SetDynamicProperty(kVisitStart, now);
    param.SetDynamicProperty(kDungeon, dungeon->tid);
    Counters().Add(CounterTypeCode::ENTER_DUNGEON, 1, nullptr, {dungeon->tid});
    return Success;
  }

  // A task of type DUNGEON is due on each visit, one of type DUNGEON_FIRST only while the player
  // has no record of it. A first-clear task that was paid out keeps its record and is not given
  // again; one left incomplete is deleted on quitting and so comes due on the next visit.
  static bool IsDue(Tid task) {
    const auto row = TaskTable::Get(task);
    if (!row) return false;
    return row->type == TaskTypeCode::DUNGEON || (row->type == TaskTypeCode::DUNGEON_FIRST && !Tasks().GetTask(task));
  }
};
COMPUTE_UNIT(CUFDungeonLimitCheck, ComputeUnitCode::F_DUNGEON_LIMIT_CHECK)
    .Uses({kDungeon, kVisitStart, kVisitEnds, kVisitTasks});

/// Leaves. A visit that overran its limit counts as having ended there.
class CUFDungeonQuit : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const Ref<Int64> current = param.GetDynamicProperty<Int64>(kDungeon);
    // Without the property no dungeon was ever entered, and quitting has nothing to do.
    if (!current) return Success;
    const auto dungeon = DungeonTable::Get(current->Value());
    const int64_t start = ValueOf(param.GetDynamicProperty<Int64>(kVisitStart));
    // After a finished quit the start is 0, so a second quit ends here and cannot move the
    // recorded end of the visit.
    if (!dungeon || start <= 0) return Fail();

    auto end = param.GetMemory<int64_t>(role::TIME);
    // With a start of 1000000 and a limit of 600 seconds, the end is at most 1600000: leaving at
    // 2000000 records 1600000, and the cooldown has already run for 400 seconds. A limit of 0 or
    // less means no cap.
    if (dungeon->limit_time > 0) end = std::min(end, start + dungeon->limit_time * 1000);
    param.GetOrCreateDynamicProperty<Counts>(kVisitEnds)->SetItem(dungeon->tid, end);
    param.SetDynamicProperty(kVisitStart, 0);
    SettleTasks(param);
    current->SetValue(0);
    return Success;
  }

  // Drops the incomplete tasks and pays out the complete ones. What cannot be paid moves to the
  // unpaid list, where CUFDungeonHandleTasks tries it again.
  static void SettleTasks(ComputeUnitParam& param) {
    for (const Tid task : ToPlain(param.GetDynamicProperty<IdList>(kVisitTasks))) {
      if (!Tasks().IsComplete(task)) {
        Tasks().Delete(task);
      } else if (!PayOutDungeonTask(task)) {
        param.GetOrCreateDynamicProperty<IdList>(kUnpaidTasks)->AddItem(Int64::New(task));
      }
    }
    // Entering only appends to this list, so it has to be empty before the next visit.
    ClearProperty(param, kVisitTasks);
  }
};
COMPUTE_UNIT(CUFDungeonQuit, ComputeUnitCode::F_DUNGEON_QUIT)
    .Uses({kDungeon, kVisitStart, kVisitEnds, kVisitTasks, kUnpaidTasks});

// Retries the payouts that failed on quitting. The list is cleared only after each of them went
// through; the first failure refuses the step. An empty list succeeds.
class CUFDungeonHandleTasks : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    for (const Tid task : ToPlain(param.GetDynamicProperty<IdList>(kUnpaidTasks))) {
      if (!PayOutDungeonTask(task)) return Refuse(role::TASK_OVER_FAIL);
    }
    ClearProperty(param, kUnpaidTasks);
    return Success;
  }
};
COMPUTE_UNIT(CUFDungeonHandleTasks, ComputeUnitCode::F_DUNGEON_HANDLE_TASKS).Uses({kUnpaidTasks});

/// Skips the cooldown.
class CUFDungeonAccelerate : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    // The key here is DUNGEON_ID, while entering reads DUNGEON_TID.
    const auto& dungeon = RequireRow<DungeonTable>(param.GetMemory<Tid>(role::DUNGEON_ID));
    const auto now = param.GetMemory<int64_t>(role::TIME);
    // A dungeon without a stored visit counts from time 0 here, unlike on entering.
    const auto ends = param.GetDynamicProperty<Counts>(kVisitEnds);
    const int64_t timeLeft = EntryOf(ends, dungeon.tid) + dungeon.cd * 1000 - now;
    // Less than 1 means that there is no cooldown left to skip.
    if (timeLeft < 1 || !ClientAgreesOnTimeLeft(param, timeLeft)) return Fail();

    // Without an entry CooldownLeft gives 0, which opens the dungeon at once.
    if (ends && ends->ContainsKey(dungeon.tid)) ends->DelItem(dungeon.tid);
    param.SetMemory(role::ACCELERATE_TIME, timeLeft);
    return Success;
  }
};
COMPUTE_UNIT(CUFDungeonAccelerate, ComputeUnitCode::F_DUNGEON_ACCELERATE).Uses({kVisitEnds}).TakesRequestParam();

// Counts a clear of the dungeon being visited. It has to run before CUFDungeonQuit, which sets the
// current dungeon to 0 and so leaves no row to find.
class CUFDungeonClear : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto& dungeon = RequireRow<DungeonTable>(ValueOf(param.GetDynamicProperty<Int64>(kDungeon)));
    Counters().Add(CounterTypeCode::CLEAR_DUNGEON, 1, nullptr, {dungeon.tid});
    return Success;
  }
};
COMPUTE_UNIT(CUFDungeonClear, ComputeUnitCode::F_DUNGEON_CLEAR).Uses({kDungeon});

/// The server resets the scene; here the entry is only reported.
class CUFDungeonSceneReset : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    ReportOnSuccess<DungeonEnterEventReport>(
        {.dungeonId = param.GetMemory<Tid>(role::DUNGEON_TID),
         .inShipScene = ValueOf(param.GetDynamicProperty<Boolean>(DynamicPropertyCode::DUNGEON_PLAYER_IN_BOARD))});
    return Success;
  }
};
COMPUTE_UNIT(CUFDungeonSceneReset, ComputeUnitCode::F_DUNGEON_SCENE_RESET)
    .Uses({DynamicPropertyCode::DUNGEON_PLAYER_IN_BOARD});

// Binds both codes to EmptyStep, so that a flow which names them still finds a unit.
ON_LOAD(DungeonServerSteps) {
  DeclareUnit<EmptyStep>("CUFDungeonPlayerReset", ComputeUnitCode::F_DUNGEON_PLAYER_RESET);
  DeclareUnit<EmptyStep>("CUFDungeonPlayerRevert", ComputeUnitCode::F_DUNGEON_PLAYER_REVERT);
}

}  // namespace
}  // namespace rules::logic
