// The rules of the game's task types. TaskHandleCustom finds them and asks those of the task's type.
#include "orvanta/task/counter/task_counter_manager.h"
#include "orvanta/task/handle/task_handle.h"
#include "orvanta/task/task_manager.h"
#include "orvanta/time/time.h"
#include "rules/common.h"
#include "rules/table/cook_book.schema.h"
#include "rules/table/counters.schema.h"
#include "rules/table/fishing.schema.h"
#include "rules/table/planting.schema.h"
#include "rules/table/soda_making.schema.h"
#include "rules/table/tasks.schema.h"
#include "rules/table/text.schema.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace rules {

/// A main or branch mission: its limit tasks come first, it starts its sub tasks, and it completes once they are all
/// over or deemed done.
class TaskHandleMission : public TaskHandleByType {
  REFLECTED(TaskHandleMission);

 public:
  bool CanStart(Tid taskTid, Ptr<Task> task) const override {
    const auto catalogue = TaskManager::ExternalAction();
    if (!catalogue) return true;
    const TaskTids limits = catalogue->GetTaskLimits(taskTid);
    return limits.empty() || TaskManager::Instance()->IsOver(limits);
  }

 protected:
  bool OnStart(TaskChange& change) override {
    change.task->SetStartTime(Time::Now());
    const RowPtr<TaskInfoTable> info = TaskInfoTable::Get(change.taskTid);
    if (!info) return true;
    for (const Tid sub : info->sub_task) {
      if (TaskManager::Instance()->CanStart(sub)) change.newTaskList.push_back(sub);
    }
    return true;
  }
  /// A mission without an info row, or whose row has no sub-task list, is refused; an empty list passes.
  bool OnComplete(TaskChange& change) override {
    const RowPtr<TaskInfoTable> info = TaskInfoTable::Get(change.taskTid);
    if (!info || !info->sub_task) return false;
    return std::ranges::all_of(info->sub_task, [](Tid sub) {
      const RowPtr<TaskInfoTable> subInfo = TaskInfoTable::Get(sub);
      return (subInfo && subInfo->deemed_completed) || TaskManager::Instance()->IsOver(sub);
    });
  }
};

class TaskHandleMainMission final : public TaskHandleMission {
  REFLECTED(TaskHandleMainMission);

 public:
  int32_t TaskType() const override { return TaskTypeCode::MAIN; }
};

class TaskHandleBranchMission final : public TaskHandleMission {
  REFLECTED(TaskHandleBranchMission);

 public:
  int32_t TaskType() const override { return TaskTypeCode::BRANCH; }
};

/// Adds a book's points when one of its tasks is over.
template <class BonusTable, int32_t kType, Tid kPointCounter>
class TaskHandleBook : public TaskHandleByType {
 public:
  int32_t TaskType() const override { return kType; }

 protected:
  bool OnOver(TaskChange& change) override {
    if (const RowPtr<BonusTable> bonus = BonusTable::Get(change.taskTid)) {
      TaskCounterManager::Instance()->Add(kPointCounter, bonus->bonus_point);
    }
    return true;
  }
};

class TaskHandleFishBook final
    : public TaskHandleBook<FishQuestBonusTable, TaskTypeCode::FISH, CounterTypeCode::FISH_BOOK_POINT> {
  REFLECTED(TaskHandleFishBook);
};

class TaskHandleCookBook final
    : public TaskHandleBook<CookQuestBonusTable, TaskTypeCode::COOK_BOOK, CounterTypeCode::COOK_BOOK_POINT> {
  REFLECTED(TaskHandleCookBook);
};

class TaskHandleSodaBook final
    : public TaskHandleBook<SodaQuestBonusTable, TaskTypeCode::SODA, CounterTypeCode::SODA_BOOK_POINT> {
  REFLECTED(TaskHandleSodaBook);
};

/// A daily express task belongs to the day on which it started: it cannot end on a later one, and a login on a later
/// day deletes it.
class TaskHandleDailyTaskForExpress final : public TaskHandleByType {
  REFLECTED(TaskHandleDailyTaskForExpress);

 public:
  int32_t TaskType() const override { return TaskTypeCode::DAILY_TASK_FOR_EXPRESS; }
  void OnLogin(TaskChange& change) override {
    if (!StartedToday(change.task)) change.deleteTaskList.push_back({change.taskTid, 0});
  }

 protected:
  bool OnStart(TaskChange& change) override {
    change.task->SetStartTime(Time::NowMillisecond());  // milliseconds, unlike the missions
    const auto counters = TaskCounterManager::ExternalAction();
    if (counters) {
      const std::vector<Tid> stamina = counters->GetCountersByType(CounterTypeCode::EXPRESS_COST_STAMINA, {});
      if (!stamina.empty()) {
        const Ref<Int64> value = TaskCounterManager::Instance()->GetCounter(stamina.front());
        change.task->SetExtra(TaskPropertyCode::EXPRESS_DAILY_START_COST_STAMINA, value ? value->Value() : 0);
      }
    }
    return true;
  }
  bool OnOver(TaskChange& change) override { return StartedToday(change.task); }

 private:
  static bool StartedToday(Ptr<const Task> task) {
    const Ref<Int64> start = task->GetStartTime();
    const int64_t started = start ? start->Value() / 1000 : 0;
    return Time::GetZeroTime(started) == Time::GetZeroTime(Time::Now());
  }
};

/// A planting event puts its running buffs on the field it is bound to (by the counter dynamic id) when it starts, and
/// its completion buffs when it ends.
class TaskHandlePlanting final : public TaskHandleByType {
  REFLECTED(TaskHandlePlanting);

 public:
  int32_t TaskType() const override { return TaskTypeCode::PLANTING; }

 protected:
  bool OnStart(TaskChange& change) override {
    const Ptr<Entity> entity = BoundEntity(change.task);
    const RowPtr<PlantingEventTable> row = PlantingEventTable::Get(change.taskTid);
    if (!entity || !row) return false;
    // Every running buff starts at the same moment, so that they all end together.
    const int64_t start = Time::NowMillisecond();
    const int64_t life = row->death > 0 ? row->death * 1000 : kPermanent;
    for (const Tid buff : row->running_buff) PlaceBuff(*entity, buff, start, life);
    return true;
  }
  bool OnOver(TaskChange& change) override {
    const Ptr<Entity> entity = BoundEntity(change.task);
    const RowPtr<PlantingEventTable> row = PlantingEventTable::Get(change.taskTid);
    if (!entity || !row) return false;
    for (const Tid buff : row->complete_buff) PlaceBuff(*entity, buff, Time::NowMillisecond(), kPermanent);
    if (!row->clear_buff_in_complete) return true;
    const Ref<List<Buff>>& buffs = entity->BuffList();
    for (const Tid running : row->running_buff) {
      for (int i = buffs->Count() - 1; i >= 0; --i) {
        if (buffs->GetItem(i)->Tid()->Value() == running) buffs->DelItem(i);
      }
    }
    return true;
  }

 private:
  static constexpr int64_t kPermanent = std::numeric_limits<int32_t>::max();
  /// A buff of at least this life is never replaced.
  static constexpr int64_t kNeverReplaced = 2'147'483'646;

  static Ptr<Entity> BoundEntity(Ptr<const Task> task) {
    const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
    return task && logic ? logic->GetEntity(task->DynamicId()) : nullptr;
  }
  /// Only the last buff of the tid counts: it stays when it already covers the new span, or never ends.
  static void PlaceBuff(Entity& entity, Tid buffTid, int64_t start, int64_t life) {
    const Ref<List<Buff>>& buffs = entity.BuffList();
    for (int i = buffs->Count() - 1; i >= 0; --i) {
      const Ref<Buff> buff = buffs->GetItem(i);
      if (buff->Tid()->Value() != buffTid) continue;
      const int64_t oldStart = buff->StartTime()->Value(), oldLife = buff->Life()->Value();
      if (oldLife >= kNeverReplaced || (oldStart <= start && oldStart + oldLife >= start + life)) return;
      buffs->DelItem(i);
      break;
    }
    buffs->AddItem(Buff::New(buffTid, start, life));
  }
};

DESCRIBE(TaskHandleMission, "Project.Task");
DESCRIBE(TaskHandleMainMission, "Project.Task");
DESCRIBE(TaskHandleBranchMission, "Project.Task");
DESCRIBE(TaskHandleFishBook, "Project.Task");
DESCRIBE(TaskHandleCookBook, "Project.Task");
DESCRIBE(TaskHandleSodaBook, "Project.Task");
DESCRIBE(TaskHandleDailyTaskForExpress, "Project.Task");
DESCRIBE(TaskHandlePlanting, "Project.Task");

}  // namespace rules
