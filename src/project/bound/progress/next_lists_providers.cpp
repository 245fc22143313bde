// What the management scale's next step brings and what it rests on: the current and next unlock task, a machine's
// formulas at the next step that gives it any, the ships the next step unlocks, and the counts of completed facility
// extensions and of usable ships.
#include "base/system/fresh_start.h"
#include "binding/base/data_provider_of.h"
#include "binding/provider/entity/entity_provider.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "orvanta/task/task_manager.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/buildings.schema.h"
#include "rules/table/capsule.schema.h"
#include "rules/table/entities.schema.h"
#include "rules/table/ships.schema.h"
#include "rules/table/tasks.schema.h"
#include "tarnwick/external_action/formula_catalogues.h"
#include "tarnwick/runtime/tarnwick_manager.h"
#include "tarnwick/table/logic_code.schema.h"

namespace project {
namespace {

bool StepTaskIsOver(Tid taskTid) {
  const Ptr<TaskManager> tasks = TaskManager::Instance();
  return tasks && tasks->IsOver(taskTid);
}

bool IsUnlockStep(Tid taskTid) { return static_cast<bool>(ManagementScaleUnlockTable::Get(taskTid)); }

/// The reference row's task; 0 without the row.
Tid ReferencedTask(int64_t referenceTid) {
  const RowPtr<TaskTidReferenceTable> row = TaskTidReferenceTable::Get(referenceTid);
  return row ? row->task_tid : 0;
}

/// The step level of an unlock row, for sorting: the first counter value of its task, 0 without one. A step whose task
/// has no task row is a content fault, and it is said so once the list is built.
int64_t SortLevel(Tid stepTid) {
  const RowPtr<TaskTable> task = TaskTable::Get(stepTid);
  return task && task->counter_value.Count() > 0 ? task->counter_value[0] : 0;
}

bool Holds(const std::vector<Tid>& tids, Tid tid) { return std::ranges::find(tids, tid) != tids.end(); }

/// The unlock rows by step level, stable, and each row's place among them. Built once for the rows that it names, and
/// again when the table is replaced or after a fresh start.
struct UnlockSteps {
  std::vector<Tid> list;
  OrderedMap<Tid, int> index;
  /// The rows it was built from: the first one's address and their count.
  const void* rows = nullptr;
  int count = -1;
};
UnlockSteps s_UnlockSteps;

ON_FRESH_START(ManagementScaleUnlockSteps) { s_UnlockSteps = {}; }

}  // namespace

/// How many facility steps are complete, the reference task counting as one. It counts up as they go over.
class DPManagementCounterForFacility : public DataProviderOf<Int64> {
  REFLECTED(DPManagementCounterForFacility);

  int64_t referenceTid = 0;

  Ref<Object> Initialize() override {
    m_Tasks.clear();
    int64_t count = 0;
    const Tid reference = ReferencedTask(referenceTid);
    if (reference == 0 || StepTaskIsOver(reference)) ++count;
    for (const FacilityTaskExtensionTable& row : FacilityTaskExtensionTable::Get()) {
      if (row.tid < 1 || StepTaskIsOver(row.tid)) {
        ++count;
      } else {
        m_Tasks.push_back(row.tid);
      }
    }
    Listen(TaskHandleAutoComplete::TaskStateChangeEvent, &Self::OnTaskStateChange);
    return Int64::New(count);
  }
  void Dispose() override { m_Tasks.clear(); }
  void OnTaskStateChange(Ptr<Task> task, TaskState, TaskState newState) {
    if (newState != TaskState::Over || !task || !Result()) return;
    const Tid tid = task->Tid();
    if (tid == ReferencedTask(referenceTid)) return Result()->SetValue(Result()->Value() + 1);
    const auto found = std::ranges::find(m_Tasks, tid);
    if (found == m_Tasks.end()) return;
    m_Tasks.erase(found);
    Result()->SetValue(Result()->Value() + 1);
  }

  /// The facility tasks still awaited.
  std::vector<Tid> m_Tasks;
};

DESCRIBE(DPManagementCounterForFacility, "Project.Tarnwick.DataProvider").Field(FIELD(referenceTid));

/// How many ships are usable: not main ships, and not damaged. 0 until the reference task is over. It counts up as
/// ships come and are mended; it never counts down.
class DPManagementCounterForShip : public DataProviderOf<Int64> {
  REFLECTED(DPManagementCounterForShip);

  int64_t referenceTid = 0;

  Ref<Object> Initialize() override {
    m_RegisterObjects.clear();
    const Tid reference = ReferencedTask(referenceTid);
    if (reference != 0 && !StepTaskIsOver(reference)) {
      Listen(TaskHandleAutoComplete::TaskStateChangeEvent, &Self::OnTaskStateChange);
      return Int64::New(0);
    }
    int64_t count = 0;
    if (const Ptr<TarnwickManager> manager = TarnwickManager::Instance()) {
      for (const auto& [uid, entity] : *manager->GetEntities()) count += Counts(entity);
      RegisterCollectionEvent(manager->GetEntities());
    }
    return Int64::New(count);
  }
  void Dispose() override { m_RegisterObjects.clear(); }

  /// 1 for an undamaged ship that counts; a damaged one is watched until it is mended.
  int64_t Counts(Ptr<Entity> entity) {
    if (!entity || entity->Tid() != EntityCodeCode::SHIP) return 0;
    const Tid ship = ValueOf(As<Int64>(entity->DynamicPropertyMap()->GetItem(logic::DynamicPropertyCode::F_SHIP_TID)));
    const RowPtr<ShipInfoTable> row = ShipInfoTable::Get(ship);
    if (!row || std::ranges::find(row->type, ShipTypeCode::MAIN) != row->type.end()) return 0;
    const Ref<Boolean> damaged =
        As<Boolean>(entity->DynamicPropertyMap()->GetItem(logic::DynamicPropertyCode::SHIP_DAMAGE_STATE));
    if (!damaged || !damaged->Value()) return 1;
    m_RegisterObjects.push_back(damaged);
    RegisterChangeEvent(damaged);
    return 0;
  }
  void OnEachItemAdd(const ItemEvent& item) override {
    if (const int64_t added = Counts(item.Element<Entity>()); added > 0 && Result()) {
      Result()->SetValue(Result()->Value() + added);
    }
  }
  void OnEachValueChange(const ValueChange& change) override {
    const Ptr<Boolean> flag = As<Boolean>(change.obj);
    if (!flag || !change.value.Is<bool>() || change.value.boolValue() || !Result()) return;
    Result()->SetValue(Result()->Value() + 1);
    const auto found =
        std::ranges::find_if(m_RegisterObjects, [&](const Ref<Boolean>& each) { return Same(each, flag); });
    if (found == m_RegisterObjects.end()) return;
    m_RegisterObjects.erase(found);
    UnRegisterChangeEvent(flag);
  }
  void OnTaskStateChange(Ptr<Task> task, TaskState, TaskState newState) {
    if (newState == TaskState::Over && task && task->Tid() == ReferencedTask(referenceTid)) ReDoInitialize();
  }

  /// The damage flags watched.
  std::vector<Ref<Boolean>> m_RegisterObjects;
};

DESCRIBE(DPManagementCounterForShip, "Project.Tarnwick.DataProvider").Field(FIELD(referenceTid));

/// The last unlock step in table order whose task is complete or over; 0 when none is.
class DPManagementScaleCurrentUnlockTask : public DataProviderOf<Int64> {
  REFLECTED(DPManagementScaleCurrentUnlockTask);

  Ref<Object> Initialize() override {
    Listen(TaskHandleAutoComplete::TaskCompleteEvent, &Self::OnTaskComplete);
    const Ptr<TaskManager> tasks = TaskManager::Instance();
    Tid current = 0;
    for (const ManagementScaleUnlockTable& row : ManagementScaleUnlockTable::Get()) {
      if (tasks && tasks->IsCompleteOrOver(row.tid)) current = row.tid;
    }
    return Int64::New(current);
  }
  void OnTaskComplete(Ptr<Task> task) {
    if (task && IsUnlockStep(task->Tid())) Publish(task->Tid());
  }
};

DESCRIBE(DPManagementScaleCurrentUnlockTask, "Project.Tarnwick.DataProvider");

/// The first unlock step in table order whose task is not over; 0, and no more listening, once none is left.
class DPManagementScaleNextUnlockTask : public DataProviderOf<Int64> {
  REFLECTED(DPManagementScaleNextUnlockTask);

  Ref<Object> Initialize() override {
    Listen(TaskHandleAutoComplete::TaskStateChangeEvent, &Self::OnTaskStateChange);
    return Int64::New(Next());
  }
  Tid Next() {
    for (const ManagementScaleUnlockTable& row : ManagementScaleUnlockTable::Get()) {
      if (!StepTaskIsOver(row.tid)) return row.tid;
    }
    StopListening(TaskHandleAutoComplete::TaskStateChangeEvent);
    return 0;
  }
  void OnTaskStateChange(Ptr<Task> task, TaskState, TaskState newState) {
    if (newState == TaskState::Over && task && IsUnlockStep(task->Tid())) Publish(Next());
  }
};

DESCRIBE(DPManagementScaleNextUnlockTask, "Project.Tarnwick.DataProvider");

/// The static formulas that a machine gains at the next step that gives it any.
class DPManagementScaleNextFormulaList : public DataProviderOf<List<Int64>> {
  REFLECTED(DPManagementScaleNextFormulaList);

 public:
  EntityInput dpEntity;

  /// Appends the row's formulas that belong to the machine.
  virtual void Calc(List<Int64>& list, const ManagementScaleUnlockTable& unlockTable) {
    IResourceComposeStatic* catalogue = GetExternalAction<IResourceComposeStatic>();
    if (unlockTable.static_formula.Count() == 0 || !catalogue) return;
    const Tid machine = MachineTid();
    for (const int64_t formula : unlockTable.static_formula) {
      if (CapsuleStaticFormulaInfoTable::Get(formula) && catalogue->GetEntity(formula) == machine) {
        list.AddItem(Int64::New(formula));
      }
    }
  }

 protected:
  Ptr<Entity> Machine() const { return dpEntity.Value(); }
  Tid MachineTid() const {
    const Ptr<Entity> machine = Machine();
    return machine ? machine->Tid() : 0;
  }

 private:
  static void BuildSteps() {
    const RowList<ManagementScaleUnlockTable> table = ManagementScaleUnlockTable::Get();
    const void* first = table.empty() ? nullptr : &table.front();
    if (first == s_UnlockSteps.rows && table.Count() == s_UnlockSteps.count) return;
    s_UnlockSteps = {};
    std::vector<Tid> rows;
    for (const ManagementScaleUnlockTable& row : table) {
      if (!TaskTable::Get(row.tid))
        Log::Error("The unlock {0} of the business's scale names no task, so it is sorted as level 0", row.tid);
      rows.push_back(row.tid);
    }
    std::ranges::stable_sort(rows, {}, &SortLevel);
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) s_UnlockSteps.index.Set(rows[i], i);
    s_UnlockSteps.list = std::move(rows);
    s_UnlockSteps.rows = first;
    s_UnlockSteps.count = table.Count();
  }

  Ref<Object> Initialize() override {
    Listen(TaskHandleAutoComplete::TaskStateChangeEvent, &Self::OnTaskStateChange);
    Ref<List<Int64>> value = List<Int64>::New();
    BuildSteps();
    m_Index = -1;
    for (const Tid step : s_UnlockSteps.list) {
      ++m_Index;
      const RowPtr<ManagementScaleUnlockTable> row = ManagementScaleUnlockTable::Get(step);
      if (!row || StepTaskIsOver(step)) continue;
      Calc(*value, *row);
      if (value->Count() > 0) break;
    }
    return value;
  }
  // A step reached out of order moves the list on from the row after it, whatever the later rows' states.
  void OnTaskStateChange(Ptr<Task> task, TaskState, TaskState newState) {
    if (newState != TaskState::Over || !task || !Result()) return;
    const int* position = s_UnlockSteps.index.Find(task->Tid());
    if (!position) return;
    Ptr<List<Int64>> value = Result();
    DataProvider::RecycleElements(value);
    value->Clear();
    for (int i = *position + 1; i < static_cast<int>(s_UnlockSteps.list.size()) && value->Count() == 0; ++i) {
      m_Index = i;
      if (const RowPtr<ManagementScaleUnlockTable> row = ManagementScaleUnlockTable::Get(s_UnlockSteps.list[i])) {
        Calc(*value, *row);
      }
    }
  }

  /// The place in the sorted steps of the step last computed.
  int m_Index = -1;
};

DESCRIBE(DPManagementScaleNextFormulaList, "Project.Tarnwick.DataProvider").Relied(FIELD(dpEntity));

/// The same for conversion formulas of the machine's current level.
class DPManagementScaleNextConversionFormulaList : public DPManagementScaleNextFormulaList {
  REFLECTED(DPManagementScaleNextConversionFormulaList);

  void Calc(List<Int64>& list, const ManagementScaleUnlockTable& unlockTable) override {
    IResourceConversion* catalogue = GetExternalAction<IResourceConversion>();
    if (unlockTable.conversion_formula.Count() == 0 || !catalogue) return;
    const Ptr<Entity> machine = Machine();
    const Tid machineTid = machine ? machine->Tid() : 0;
    const int64_t level =
        machine
            ? ValueOf(As<Int64>(machine->DynamicPropertyMap()->GetItem(tarnwick::table::DynamicPropertyCode::LEVEL)))
            : 0;
    for (const int64_t formula : unlockTable.conversion_formula) {
      const RowPtr<CapsuleConversionFormulaInfoTable> row = CapsuleConversionFormulaInfoTable::Get(formula);
      if (row && Holds(catalogue->GetEntities(formula), machineTid) && row->level == level) {
        list.AddItem(Int64::New(formula));
      }
    }
  }
};

DESCRIBE(DPManagementScaleNextConversionFormulaList, "Project.Tarnwick.DataProvider");

/// The ships of the first open step that are not unlocked yet; it stops following tasks once no step is left.
class DPManagementScaleNextUnlockShipList : public DataProviderOf<List<Int64>> {
  REFLECTED(DPManagementScaleNextUnlockShipList);

 public:
  Input<ICollectionList> unlockedShipListDataProvider;

  /// The ships listed before are cleared out whole: whoever showed one may still hold it.
  void Calc(List<Int64>& list) {
    list.Clear();
    for (const ManagementScaleUnlockTable& row : ManagementScaleUnlockTable::Get()) {
      if (StepTaskIsOver(row.tid) || row.ship.Count() == 0) continue;
      if (std::ranges::all_of(row.ship, [&](int64_t ship) { return IsUnlocked(ship); })) continue;
      for (const int64_t ship : row.ship) {
        if (!IsUnlocked(ship)) list.AddItem(Int64::New(ship));
      }
      return;
    }
    StopListening(TaskHandleAutoComplete::TaskStateChangeEvent);
  }

 private:
  bool IsUnlocked(int64_t ship) const {
    const Ptr<ICollectionList> unlocked = unlockedShipListDataProvider.Value();
    return unlocked && unlocked->GetItemIndexByValue(Any(ship)) >= 0;
  }
  Ref<Object> Initialize() override {
    Listen(TaskHandleAutoComplete::TaskStateChangeEvent, &Self::OnTaskStateChange);
    Watch(unlockedShipListDataProvider);
    WatchItems(unlockedShipListDataProvider.Provider());
    Ref<List<Int64>> value = List<Int64>::New();
    Calc(*value);
    return value;
  }
  void OnValueChange() override { Recalc(); }
  void OnItemAdd() override { Recalc(); }
  void OnItemDeleted() override { Recalc(); }
  void Recalc() {
    if (Ptr<List<Int64>> value = Result()) Calc(*value);
  }
  void OnTaskStateChange(Ptr<Task> task, TaskState, TaskState newState) {
    if (newState != TaskState::Over || !task) return;
    const RowPtr<ManagementScaleUnlockTable> row = ManagementScaleUnlockTable::Get(task->Tid());
    if (row && std::ranges::any_of(row->ship, [&](int64_t ship) { return !IsUnlocked(ship); })) Recalc();
  }
};

DESCRIBE(DPManagementScaleNextUnlockShipList, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(unlockedShipListDataProvider));

}  // namespace project
