/*
 * Tracks the soda maker's studied formulas, the state of their product bonuses, and what each
 * formula consumes and makes. Derive takes over the studied list, or waits for it, and then sorts
 * the bonus rows by the state of their task. From there OnConversionFormulaAdd and
 * OnTaskStateChange keep the collections current and raise the events. Inputs and outputs are
 * looked up on first request and cached until Release.
 */
#include "project/singletons/crafting/soda_formula.h"

#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/task_manager.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/entities.schema.h"
#include "rules/table/soda_making.schema.h"
#include "tarnwick/external_action/formula_catalogues.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {

namespace {

using Prop = logic::DynamicPropertyCode;

// The studied list is shared by several machines, so each formula is checked against the machines
// that run it. Without a catalogue nothing counts as a soda formula.
bool RunsOnSodaMaker(Tid formula) {
  IResourceConversion* catalogue = GetExternalAction<IResourceConversion>();
  if (!catalogue) return false;
  const std::vector<Tid> entities = catalogue->GetEntities(formula);
  return std::ranges::find(entities, EntityCodeCode::SODA_MAKER) != entities.end();
}

}  // namespace

DESCRIBE(SodaFormula, "Project.Singletons");

bool SodaFormula::IsFormulaStudied(Tid tid) {
  // Searches the raw list rather than m_StudiedFormula, which is why it also answers for other
  // machines. Before the list exists, the answer is false.
  if (!m_ConversionFormulaList) return false;
  for (const Ref<Int64>& formula : m_ConversionFormulaList) {
    if (ValueOf(formula) == tid) return true;
  }
  return false;
}

void SodaFormula::Follow(Ptr<List<Int64>> list) {
  m_ConversionFormulaList = list;
  s_FormulaAdd = list->OnGenericItemAdd.Subscribe(
      [](Ptr<Object>, const int32_t&, const Ref<Int64>& formula) { OnConversionFormulaAdd(ValueOf(formula)); });
}

void SodaFormula::Derive() {
  const Ptr<PropertyMap> globals = TarnwickManager::Instance()->GetDynamicProperties();
  if (const auto list = PropertyOf<List<Int64>>(globals, Prop::G_STUDIED_CONVERSION_FORMULA)) {
    for (const Ref<Int64>& formula : list) {
      const Tid tid = ValueOf(formula);
      // Formulas present at the start are taken over without OnSodaFormulaStudied; listeners read
      // them from StudiedFormula. Duplicates in the list are dropped.
      if (RunsOnSodaMaker(tid) && std::ranges::find(m_StudiedFormula, tid) == m_StudiedFormula.end()) {
        m_StudiedFormula.push_back(tid);
      }
    }
    Follow(list);
  } else {
    s_StudiedListWait.Start(globals, Prop::G_STUDIED_CONVERSION_FORMULA, [](Ptr<List<Int64>> created) {
      // Taken first, so that whoever hears of a formula finds it studied.
      m_ConversionFormulaList = created;
      for (const Ref<Int64>& formula : created) OnConversionFormulaAdd(ValueOf(formula));
      Follow(created);
    });
  }
  const Ptr<TaskManager> tasks = TaskManager::Instance();
  for (const SodaMakerProduceExtraInfoTable& row : SodaMakerProduceExtraInfoTable::Get()) {
    // A row without a goal task has no bonus to follow.
    if (row.product_goal_task == 0) continue;
    // A task already Over has no further state to wait for, so its formula goes straight to the
    // claimed ones and stays out of m_ProductTaskMap.
    if (tasks->IsOver(row.product_goal_task)) {
      m_FormulaProductTaskOverList.push_back(row.tid);
      m_FormulaProductTaskOverSet.Add(row.tid);
      OnProductBonusClaimed(row.tid);
      continue;
    }
    // Registered even when the task is already Complete, because the change to Over is still to
    // come.
    m_ProductTaskMap.Add(row.product_goal_task, row.tid);
    if (tasks->IsComplete(row.product_goal_task) && m_FormulaProductTaskCompleteNoOverList.Add(row.tid)) {
      OnProductBonusAvailable(row.tid);
    }
  }
}

void SodaFormula::OnConversionFormulaAdd(Tid formula) {
  if (!RunsOnSodaMaker(formula) || std::ranges::find(m_StudiedFormula, formula) != m_StudiedFormula.end()) return;
  m_StudiedFormula.push_back(formula);
  OnSodaFormulaStudied(formula);
}

void SodaFormula::OnTaskStateChange(Ptr<Task> task, TaskState, TaskState newState) {
  const Tid taskTid = task->Tid();
  if (!m_ProductTaskMap.Contains(taskTid)) return;
  if (newState == TaskState::Over) {
    // Over is the last step, so the entry is taken out of the map. The formula leaves the
    // available set before it is announced as claimed, and so is not reported as both.
    for (const Tid formula : m_ProductTaskMap.Take(taskTid)) {
      m_FormulaProductTaskCompleteNoOverList.Remove(formula);
      m_FormulaProductTaskOverList.push_back(formula);
      m_FormulaProductTaskOverSet.Add(formula);
      OnProductBonusClaimed(formula);
    }
  } else if (newState == TaskState::Complete) {
    // Only looked up, not taken: the entry is needed again at Over. The Contains check above makes
    // the dereference valid.
    for (const Tid formula : *m_ProductTaskMap.Find(taskTid)) {
      // Add refuses a formula that is already available, so a repeated Complete raises no second
      // event.
      if (m_FormulaProductTaskCompleteNoOverList.Add(formula)) OnProductBonusAvailable(formula);
    }
  }
}

const CountMap* SodaFormula::GetFormulaInput(Tid formula) {
  // The pointer leads into the cache and is good only until Release clears it.
  if (const CountMap* cached = m_FormulaInputResMap.Find(formula)) return cached;
  IResourceConversion* catalogue = GetExternalAction<IResourceConversion>();
  const Ptr<ResourceManager> resources = ResourceManager::Instance();
  const Tid package = catalogue ? catalogue->GetInput(formula) : 0;
  // A failed lookup is not cached, so a later call tries again.
  if (package < 1 || !resources) return nullptr;
  return &m_FormulaInputResMap.Set(formula, resources->ParsePackageResourceCount(package));
}

Tid SodaFormula::GetFormulaOutputSodaTid(Tid formula) {
  if (const Tid* cached = m_FormulaOutputSodaTidMap.Find(formula)) return *cached;
  IResourceConversion* catalogue = GetExternalAction<IResourceConversion>();
  const Ptr<ResourceManager> resources = ResourceManager::Instance();
  const Tid package = catalogue ? catalogue->GetOutput(formula) : 0;
  if (package < 1 || !resources) return 0;
  const CountMap output = resources->ParsePackageResourceCount(package);
  // The first resource of the output package stands for the product: a package of 2 pieces of
  // resource 501 gives 501. It counts only if SodaWikiTable has a row for it.
  const Tid soda = output.Empty() ? 0 : output.First().first;
  if (!SodaWikiTable::Get(soda)) return 0;
  // Only accepted sodas are stored, so FormulaOutputSodaTidMap holds just the formulas that were
  // asked for here and gave one.
  m_FormulaOutputSodaTidMap.Set(formula, soda);
  return soda;
}

void SodaFormula::Release() {
  // Everything goes, so that the next start derives from a clean slate.
  m_ProductTaskMap.Clear();
  m_StudiedFormula.clear();
  m_FormulaProductTaskOverList.clear();
  m_FormulaProductTaskOverSet.Clear();
  m_FormulaProductTaskCompleteNoOverList.Clear();
  // Otherwise a list created after the release would still call Follow and subscribe again.
  s_StudiedListWait.Stop();
  s_FormulaAdd = {};
  m_FormulaInputResMap.Clear();
  m_FormulaOutputSodaTidMap.Clear();
  m_ConversionFormulaList = nullptr;
}

}  // namespace project
