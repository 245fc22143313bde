// What befalls a plant besides its growth: the planting event that runs on it, and the chance of a giant crop.
#include "binding/base/data_provider_of.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "orvanta/task/task_manager.h"
#include "orvanta/time/time.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/planting.schema.h"
#include "rules/table/tasks.schema.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {
namespace {

using Code = logic::DynamicPropertyCode;

bool IsPlantingEvent(const Task& task) {
  const RowPtr<TaskTable> row = TaskTable::Get(task.Tid());
  return row && row->type == TaskTypeCode::PLANTING;
}

}  // namespace

/// The planting-event task of a plant while the event lasts; none otherwise.
class DPPlantingEvent : public RebuiltProvider<Task> {
  REFLECTED(DPPlantingEvent);

 public:
  /// The plant entity's uid.
  Input<Int64> dataProvider;

  /// The live planting-event task of the plant; none. The scan runs no handler.
  static Ref<Task> GetEventTaskByEntityUid(Uid entityUid) {
    const Ptr<TaskManager> tasks = TaskManager::Instance();
    if (!tasks) return nullptr;
    for (const auto& [tid, list] : *tasks->GetTaskMap()) {
      for (const Ref<Task>& task : *list) {
        const TaskState state = task->GetState();
        if (state == TaskState::Over || state == TaskState::Failure) continue;
        if (!task->GetDynamicId() || task->DynamicId() != entityUid) continue;
        if (IsPlantingEvent(*task)) return task;
      }
    }
    return nullptr;
  }

 private:
  Ref<Object> Initialize() override {
    Watch(dataProvider);
    const Ref<Task> task = GetEventTaskByEntityUid(*dataProvider);
    if (!task) {
      Listen(TaskHandleAutoComplete::TaskStateChangeEvent, &Self::OnTaskStateChange);
      return nullptr;
    }
    const Ref<Int64> life = task->GetLife(), start = task->GetStartTime();
    if (life && start) {
      const int64_t now = Time::Now(), end = start->Value() + life->Value();
      if (now >= end) return nullptr;
      const int64_t wait = (now < start->Value() ? start->Value() - now : end - now) * 1000;
      // The wheel reckons in signed 32-bit spans: a longer wait wakes early, only to look again.
      StartTimer(static_cast<uint32_t>(std::min<int64_t>(wait, std::numeric_limits<int32_t>::max())), 0, 1,
                 &Self::ReDoInitialize, "DPPlantingEvent.Initialize");
      RegisterChangeEvent(life, Reference::New(Any(task)));
    }
    RegisterChangeEvent(task->Members().State);
    return task;
  }

  void OnTaskStateChange(Ptr<Task> task, TaskState, TaskState newState) {
    if (newState == TaskState::Over || newState == TaskState::Failure || Same(task, CurrentValue())) return;
    if (task->GetDynamicId() && task->DynamicId() == *dataProvider && IsPlantingEvent(*task)) ReDoInitialize();
  }
};

DESCRIBE(DPPlantingEvent, "Project.Tarnwick.DataProvider").Relied(FIELD(dataProvider));

/// Pulses (false, then true) when the seed or fertilizer of a watched plant is set and its fertility then reaches what
/// its seed consumes to grow giant.
class DPPlantingGigantismState : public DataProviderOf<Boolean> {
  REFLECTED(DPPlantingGigantismState);

 public:
  /// Only the plants of these kinds; every entity when empty.
  std::vector<int64_t> entityTides;

 private:
  static constexpr std::initializer_list<int64_t> kWatched = {Code::PLANTING_SEED_TID, Code::PLANTING_FERTILITY_TID};

  Ref<Object> Initialize() override {
    if (const Ptr<TarnwickManager> manager = TarnwickManager::Instance()) {
      RegisterCollectionEvent(manager->GetEntities());
      for (const auto& [uid, entity] : *manager->GetEntities()) WatchPlant(entity);
    }
    return Boolean::New(false);
  }

  bool Passes(const Entity& entity) const {
    return entityTides.empty() || std::ranges::find(entityTides, entity.Tid()) != entityTides.end();
  }
  void WatchPlant(Ptr<Entity> entity) {
    if (!entity || !Passes(*entity)) return;
    const Reference uid = Reference::New(entity->Uid());
    RegisterCollectionEvent(entity->DynamicPropertyMap(), uid);
    for (const int64_t code : kWatched) RegisterChangeEvent(entity->DynamicPropertyMap()->GetItem(code), uid);
  }

  void OnEachValueChange(const ValueChange& change) override { Check(change.param.int64Value()); }
  void OnEachItemAdd(const ItemEvent& item) override {
    if (IsEntityMap(item.obj)) return WatchPlant(item.Element<Entity>());
    if (!item.key.Is<int64_t>() || std::ranges::find(kWatched, item.key.int64Value()) == kWatched.end()) return;
    // A seed or fertilizer that comes later is watched from then on.
    RegisterChangeEvent(item.Element(), item.param);
    Check(item.param.int64Value());
  }
  void OnEachItemDeleted(const ItemEvent& item) override {
    if (!IsEntityMap(item.obj)) return;
    const Ref<Entity> entity = item.Element<Entity>();
    if (!entity || !Passes(*entity)) return;
    UnRegisterCollectionEvent(entity->DynamicPropertyMap());
    for (const int64_t code : kWatched) UnRegisterChangeEvent(entity->DynamicPropertyMap()->GetItem(code));
  }
  static bool IsEntityMap(Ptr<const Object> obj) {
    const Ptr<TarnwickManager> manager = TarnwickManager::Instance();
    return manager && Same(obj, manager->GetEntities());
  }

  void Check(Uid uid) {
    const Ptr<TarnwickManager> manager = TarnwickManager::Instance();
    const Ref<Entity> plant = manager ? manager->GetEntity(uid) : nullptr;
    if (!plant || !Result()) return;
    const int64_t seed = ValueOf(Cast<Int64>(plant->DynamicPropertyMap()->GetItem(Code::PLANTING_SEED_TID)));
    if (seed == 0) return;
    const Tid manure = ValueOf(Cast<Int64>(plant->DynamicPropertyMap()->GetItem(Code::PLANTING_FERTILITY_TID)));
    const RowPtr<ManureInfoTable> fertilizer = ManureInfoTable::Get(manure);
    const RowPtr<SeedFertilityInfoTable> need = SeedFertilityInfoTable::Get(seed);
    if ((fertilizer ? fertilizer->fertility : 0) < (need ? need->fertility_consume : 0)) return;
    Result()->SetValue(false);
    Result()->SetValue(true);
  }
};

DESCRIBE(DPPlantingGigantismState, "Project.Tarnwick.DataProvider").Field(FIELD(entityTides));

}  // namespace project
