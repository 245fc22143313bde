/*
 * Keeps track of which formulas each crafting machine offers and of how many products were made.
 * Each singleton's Derive reads what the global properties, tables and tasks already hold, then
 * subscribes to or waits for what comes later, and Release undoes this. What was there at the
 * start is mostly taken over silently, while later arrivals raise events. ProducedCounts is the
 * shared helper that follows the counts of one machine.
 */
#include "project/singletons/crafting/formulas.h"

#include "binding/decorator/assert_task_state.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "orvanta/task/task_manager.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/capsule.schema.h"
#include "rules/table/entities.schema.h"
#include "rules/table/food.schema.h"
#include "tarnwick/external_action/formula_catalogues.h"
#include "tarnwick/runtime/tarnwick_manager.h"
#include "tarnwick/table/logic_code.schema.h"

namespace project {

namespace {

using Prop = logic::DynamicPropertyCode;

bool IsCompleteOrOver(Tid taskTid) { return TaskManager::Instance()->IsCompleteOrOver(taskTid); }

Ptr<PropertyMap> GlobalProperties() { return TarnwickManager::Instance()->GetDynamicProperties(); }

}  // namespace

DESCRIBE(CapsuleFormula, "Project.Singletons");
DESCRIBE(DecorationFormula, "Project.Singletons");
DESCRIBE(WeaponFormula, "Project.Singletons");
DESCRIBE(MaterialsProcessing, "Project.Singletons");
DESCRIBE(Cook, "Project.Singletons");

void ProducedCounts::Start(Tid entityTid) {
  // Starting again drops the earlier waits and handlers first, so one object follows one machine
  // at a time.
  Stop();
  // Two waits in a row: first for the entity, then for the count map among its properties. Both
  // callbacks hold this, so the object must outlive them or be stopped.
  m_EntityWait.Start(entityTid, [this](Ptr<Entity> entity) {
    m_PropertyWait.Start(entity->DynamicPropertyMap(), Prop::F_CAPSULE_COUNT_MAP,
                         [this](Ptr<CountMap> counts) { Follow(counts); });
  });
}

void ProducedCounts::Follow(Ptr<CountMap> counts) {
  m_FormulaCountMap = counts;
  // Formulas made for the first time arrive as new items, while further pieces change the value of
  // an existing count. Hence one subscription on the map and one on each count.
  m_ItemAdd = counts->OnGenericItemAdd.Subscribe(
      [this](Ptr<Object>, const int64_t& formula, const Ref<Int64>& count) { FollowCount(formula, count); });
  for (const auto& [formula, count] : counts) FollowCount(formula, count);
}

void ProducedCounts::FollowCount(Tid formula, const Ref<Int64>& count) {
  if (!count) return;
  m_CallBackMap.Set(count.Get(),
                    count->OnValueChanged.Subscribe([this, formula](Ptr<Object>, const int64_t&, const int64_t& value) {
                      m_Changed(formula, value);
                    }));
  // The current value is announced at once, so a listener gets its starting number from the same
  // event as the later changes.
  m_Changed(formula, count->Value());
}

void ProducedCounts::Stop() {
  m_EntityWait.Stop();
  m_PropertyWait.Stop();
  m_ItemAdd = {};
  m_CallBackMap.Clear();
  m_FormulaCountMap = nullptr;
}

// A formula is listed under each of its open tasks, so it waits as long as one list still names
// it.
bool CapsuleFormula::WaitsForATask(Tid formula) {
  for (const auto& [task, formulas] : m_UnCompleteTaskFormulaMap) {
    if (std::ranges::find(formulas, formula) != formulas.end()) return true;
  }
  return false;
}

void CapsuleFormula::Unlock(Tid formula, bool announce) {
  // The set turns away a formula that is already unlocked, so it is neither listed nor announced
  // twice.
  if (!s_Unlocked.Add(formula)) return;
  m_UnLockedFormulaList.push_back(formula);
  if (announce) OnFormulaUnlocked(formula);
}

void CapsuleFormula::Derive() {
  IResourceComposeStatic* catalogue = GetExternalAction<IResourceComposeStatic>();
  if (!catalogue) return;
  m_StaticFormulaList = PropertyOf<List<Int64>>(GlobalProperties(), Prop::G_STUDIED_STATIC_FORMULA);
  const auto studied = [](Tid formula) {
    if (!m_StaticFormulaList) return false;
    for (const Ref<Int64>& tid : m_StaticFormulaList) {
      if (ValueOf(tid) == formula) return true;
    }
    return false;
  };
  for (const Tid formula : catalogue->GetFormulaTidesByEntity(EntityCodeCode::CAPSULE_MAKER)) {
    // A formula with a study value below 1 needs no studying and counts as learned from the start.
    const bool learned = catalogue->GetStudy(formula) < 1 || studied(formula);
    if (!learned) m_UnlearnedFormulaTidList.Add(formula);
    const std::vector<Tid> conditions = catalogue->GetConditions(formula);
    if (!conditions.empty() && !std::ranges::all_of(conditions, &IsCompleteOrOver)) {
      for (const Tid task : conditions) {
        // Only the open tasks are recorded. A formula with tasks 1 and 2, of which 1 is done, is
        // listed under 2 alone. If it is also unlearned, it sits in both collections and unlocks
        // when it has left both.
        if (!IsCompleteOrOver(task)) m_UnCompleteTaskFormulaMap[task].push_back(formula);
      }
    } else if (learned) {
      Unlock(formula, false);
    }
  }
  if (!m_UnlearnedFormulaTidList.Empty()) {
    if (m_StaticFormulaList) {
      s_StaticFormulaAdd = m_StaticFormulaList->OnGenericItemAdd.Subscribe(
          [](Ptr<Object>, const int32_t&, const Ref<Int64>& formula) { OnStaticFormulaAdd(ValueOf(formula)); });
    } else {
      s_StudiedListWait.Start(GlobalProperties(), Prop::G_STUDIED_STATIC_FORMULA, [](Ptr<List<Int64>> list) {
        m_StaticFormulaList = list;
        // Subscribed before the walk below, because OnStaticFormulaAdd drops this subscription
        // when the last unlearned formula goes. The other way round, a subscription with nothing
        // left to wait for would stay until Release.
        s_StaticFormulaAdd = list->OnGenericItemAdd.Subscribe(
            [](Ptr<Object>, const int32_t&, const Ref<Int64>& formula) { OnStaticFormulaAdd(ValueOf(formula)); });
        for (const Ref<Int64>& formula : list) OnStaticFormulaAdd(ValueOf(formula));
      });
    }
  }
  if (!m_UnCompleteTaskFormulaMap.Empty()) {
    // A condition can be met through either signal, automatic completion or the change to Over.
    // Whichever comes first takes the task's entry.
    TaskHandleAutoComplete::TaskCompleteEvent.AddUnique(&OnTaskComplete);
    AttachToTaskStateChange(&OnTaskStateChange);
  }
  // The counts are followed also when the machine comes later, as the decoration machine's are: a machine placed
  // after the login would otherwise never show what it has made.
  s_Counts.Start(EntityCodeCode::CAPSULE_MAKER);
}

void CapsuleFormula::OnStaticFormulaAdd(Tid formula) {
  // The studied list also brings formulas that are not waited for here; they end at this line.
  if (!m_UnlearnedFormulaTidList.Remove(formula)) return;
  // Learned but still with an open task: nothing is lost, since OnConditionComplete unlocks it
  // when the last task is done.
  if (!WaitsForATask(formula)) Unlock(formula, true);
  if (m_UnlearnedFormulaTidList.Empty()) s_StaticFormulaAdd = {};
}

void CapsuleFormula::OnConditionComplete(Tid taskTid) {
  // The task's entry is taken out before the check, so WaitsForATask sees just the remaining
  // tasks. With tasks 1 and 2 open, finishing 1 still finds the formula under 2, and finishing 2
  // unlocks it.
  for (const Tid formula : TakeFrom(m_UnCompleteTaskFormulaMap, taskTid)) {
    if (m_UnlearnedFormulaTidList.Contains(formula) || WaitsForATask(formula)) continue;
    Unlock(formula, true);
  }
}

void CapsuleFormula::OnTaskComplete(Ptr<Task> task) {
  OnConditionComplete(task->Tid());
  // Each of the two handlers takes off only itself. The other one follows at its own next call
  // that finds the map empty, or at Release.
  if (m_UnCompleteTaskFormulaMap.Empty()) TaskHandleAutoComplete::TaskCompleteEvent.Remove(&OnTaskComplete);
}

void CapsuleFormula::OnTaskStateChange(Ptr<Task> task, TaskState, TaskState newState) {
  if (newState != TaskState::Over) return;
  OnConditionComplete(task->Tid());
  if (m_UnCompleteTaskFormulaMap.Empty()) DetachFromTaskStateChange(&OnTaskStateChange);
}

void CapsuleFormula::Release() {
  m_UnLockedFormulaList.clear();
  s_Unlocked.Clear();
  m_UnlearnedFormulaTidList.Clear();
  m_UnCompleteTaskFormulaMap.Clear();
  TaskHandleAutoComplete::TaskCompleteEvent.Remove(&OnTaskComplete);
  DetachFromTaskStateChange(&OnTaskStateChange);
  s_StaticFormulaAdd = {};
  s_StudiedListWait.Stop();
  m_StaticFormulaList = nullptr;
  s_Counts.Stop();
}

void DecorationFormula::Derive() { s_Counts.Start(EntityCodeCode::DECORATION_MAKER); }

bool WeaponFormula::FormulaIsNew(Tid formula) {
  return std::ranges::find(m_NewStudiedFormula, formula) != m_NewStudiedFormula.end();
}

void WeaponFormula::EraseRedDot(Tid formula) {
  // Without a mark there is nothing to erase, and listeners are not bothered.
  if (std::erase(m_NewStudiedFormula, formula) == 0) return;
  OnNewFormulaListChange(formula);
}

void WeaponFormula::OnFormulaStudied(Tid formula) {
  IResourceComposeStatic* catalogue = GetExternalAction<IResourceComposeStatic>();
  if (!catalogue || catalogue->GetEntity(formula) != EntityCodeCode::WEAPON_MAKER || FormulaIsNew(formula)) return;
  m_NewStudiedFormula.push_back(formula);
  // The same event reports a mark set and a mark erased; FormulaIsNew tells which.
  OnNewFormulaListChange(formula);
}

void WeaponFormula::Derive() {
  const auto follow = [](Ptr<List<Int64>> list) {
    m_StudiedFormulaDynamicList = list;
    s_FormulaStudied = list->OnGenericItemAdd.Subscribe(
        [](Ptr<Object>, const int32_t&, const Ref<Int64>& formula) { OnFormulaStudied(ValueOf(formula)); });
  };
  // Formulas already in the list at the start get no mark, only those added afterwards.
  if (const auto list = PropertyOf<List<Int64>>(GlobalProperties(), Prop::G_STUDIED_STATIC_FORMULA)) {
    return follow(list);
  }
  s_StudiedListWait.Start(GlobalProperties(), Prop::G_STUDIED_STATIC_FORMULA, [follow](Ptr<List<Int64>> list) {
    // The list did not exist at the start, so everything in it was studied since and is marked as
    // new.
    for (const Ref<Int64>& formula : list) OnFormulaStudied(ValueOf(formula));
    follow(list);
  });
}

// The marks are left in place on purpose of the next Derive: it does not mark formulas already in
// the list, so clearing them here would lose them for good.
void WeaponFormula::Release() {
  s_StudiedListWait.Stop();
  s_FormulaStudied = {};
  m_StudiedFormulaDynamicList = nullptr;
}

const std::vector<Tid>& MaterialsProcessing::GetStudiedFormulasByEntityLevel(int64_t entityLevel) {
  static const std::vector<Tid> kNone;
  // The returned reference points into the map, which Release clears, so callers should not keep
  // it beyond that.
  const std::vector<Tid>* found = m_EntityLevelFormulasMap.Find(entityLevel);
  return found ? *found : kNone;
}

const std::vector<Tid>& MaterialsProcessing::GetStudiedFormulasByEntityLevel(Ptr<Entity> entity) {
  static const std::vector<Tid> kNone;
  if (!entity || entity->Tid() != EntityCodeCode::MATERIALS_PROCESSING) return kNone;
  const Ref<Int64> level =
      As<Int64>(entity->DynamicPropertyMap()->GetItem(tarnwick::table::DynamicPropertyCode::LEVEL));
  return level ? GetStudiedFormulasByEntityLevel(level->Value()) : kNone;
}

void MaterialsProcessing::CheckStudiedFormulaList(bool invokeEvent) {
  IResourceConversion* catalogue = GetExternalAction<IResourceConversion>();
  const int32_t count = m_StudiedConversionFormulaList->Count();
  // Only the tail is examined: after 3 entries a count of 5 looks at indexes 3 and 4. If the list
  // shrinks to 4, the loop does not run and the mark drops to 4, so a new entry at index 4 is
  // still seen.
  for (int32_t index = m_PropListLastCount; index < count; ++index) {
    const Tid formula = ValueOf(m_StudiedConversionFormulaList->GetItem(index));
    const auto row = CapsuleConversionFormulaInfoTable::Get(formula);
    if (!row || !catalogue) continue;
    const std::vector<Tid> entities = catalogue->GetEntities(formula);
    if (std::ranges::find(entities, EntityCodeCode::MATERIALS_PROCESSING) == entities.end()) continue;
    std::vector<Tid>& level = m_EntityLevelFormulasMap[row->level];
    // An entry can be examined again after the list has shrunk and grown; this keeps it from being
    // listed and announced twice.
    if (std::ranges::find(level, formula) != level.end()) continue;
    level.push_back(formula);
    if (invokeEvent) OnFormulaAdd({formula, row->level});
  }
  m_PropListLastCount = count;
}

void MaterialsProcessing::Follow(Ptr<List<Int64>> studied, bool invokeEvent) {
  // Must be set before the check, which reads the list through this member.
  m_StudiedConversionFormulaList = studied;
  CheckStudiedFormulaList(invokeEvent);
  s_ListChanged = studied->OnValueChanged.Subscribe(
      [](Ptr<Object>, const Reference&, const Reference&) { CheckStudiedFormulaList(true); });
}

void MaterialsProcessing::Derive() {
  if (const auto list = PropertyOf<List<Int64>>(GlobalProperties(), Prop::G_STUDIED_CONVERSION_FORMULA)) {
    return Follow(list, false);
  }
  s_StudiedListWait.Start(GlobalProperties(), Prop::G_STUDIED_CONVERSION_FORMULA,
                          [](Ptr<List<Int64>> list) { Follow(list, true); });
}

void MaterialsProcessing::Release() {
  s_StudiedListWait.Stop();
  s_ListChanged = {};
  m_StudiedConversionFormulaList = nullptr;
  // Goes together with clearing the map. With the old count kept, the next Derive would pass over
  // the beginning of the list and leave those formulas out.
  m_PropListLastCount = 0;
  m_EntityLevelFormulasMap.Clear();
}

void Cook::Derive() {
  for (const FoodMajorIngredientTypeTable& type : FoodMajorIngredientTypeTable::Get()) {
    const Ref<Task> task = type.unlock_task ? TaskManager::Instance()->GetTask(type.unlock_task) : nullptr;
    // Type with task 0 is free from the start. One whose task is not found, or is not yet far
    // enough, waits in s_Locking under the task's tid.
    if (type.unlock_task == 0 || (task && DDAssertTaskState::CalcTaskState(DDAssertTaskState::TaskState::CompleteOrOver,
                                                                           type.unlock_task, task->Uid()))) {
      m_UnlockedMajorIngredientTypeList.push_back(type.tid);
    } else {
      s_Locking.Add(type.unlock_task, type.tid);
    }
  }
}

void Cook::OnTaskStateChanged(Ptr<Task> task, TaskState, TaskState newState) {
  if (newState != TaskState::Over || !s_Locking.Contains(task->Tid())) return;
  const std::vector<Tid> types = s_Locking.Take(task->Tid());
  // All types of the task are added before the first event, so a listener that reads the list
  // finds the whole group.
  m_UnlockedMajorIngredientTypeList.insert(m_UnlockedMajorIngredientTypeList.end(), types.begin(), types.end());
  for (const Tid type : types) OnMajorIngredientTypeUnlocked(type);
}

void Cook::Release() {
  s_Locking.Clear();
  m_UnlockedMajorIngredientTypeList.clear();
}

}  // namespace project
