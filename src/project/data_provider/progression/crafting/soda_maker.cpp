// The soda maker's screens: the formulas it offers, what a list of formulas takes in all, how many of a soda orders
// and main tasks still need, and the taste proficiency.
#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/task_manager.h"
#include "project/data_provider/progression/task_waiter.h"
#include "project/singletons/soda_input.h"
#include "project/table/soda_making.schema.h"
#include "project/ui/scroll/soda_maker_formula_list.h"
#include "tarnwick/data_rendering/base/data_provider_of.h"
#include "tarnwick/data_rendering/provider/storage/storage.h"
#include "tarnwick/external_action/formula_catalogues.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {

/// What the formulas of a list take in all, by resource tid.
class DPInputResMapForConversionFormulaByFormulaList : public ComputedProvider<Dictionary<int64_t, Int64>> {
  REFLECTED(DPInputResMapForConversionFormulaByFormulaList);

  Input<List<Int64>> dpFormulaList;

  OrderedMap<int64_t, int64_t> Compute() override {
    OrderedMap<int64_t, int64_t> inputs;
    IResourceConversion* catalogue = GetExternalAction<IResourceConversion>();
    const Ptr<ResourceManager> resources = ResourceManager::Instance();
    for (const Ref<Int64>& formula : *dpFormulaList.Value()) {
      Track(formula);
      const Tid package = catalogue ? catalogue->GetInput(formula->Value()) : 0;
      if (package < 1 || !resources) continue;
      for (const auto& [tid, count] : resources->ParsePackageResourceCount(package)) inputs[tid] += count;
    }
    // What a formula's removal takes down to nothing goes.
    OrderedMap<int64_t, int64_t> kept;
    for (const auto& [tid, count] : inputs) {
      if (count >= 1) kept.Set(tid, count);
    }
    return kept;
  }
};

DESCRIBE(DPInputResMapForConversionFormulaByFormulaList, "Project.Tarnwick.DataProvider").Relied(FIELD(dpFormulaList));

/// How many of the soda the current express orders still need.
class DPSodaInputCountForOrder : public ComputedProvider<Int64> {
  REFLECTED(DPSodaInputCountForOrder);

  Input<Int64> dpSodaTid;

  void Subscribe() override { Listen(SodaInput::OnInputCountChangedForOrder, &Self::OnInputCountChanged); }
  void OnInputCountChanged() { Refresh(); }
  int64_t Compute() override { return SodaInput::SodaInputCountMapForOrder().GetOr(*dpSodaTid, 0); }
};

DESCRIBE(DPSodaInputCountForOrder, "Project.Tarnwick.DataProvider").Relied(FIELD(dpSodaTid));

/// How many of the soda the running main tasks still need.
class DPSodaInputCountForTask : public ComputedProvider<Int64> {
  REFLECTED(DPSodaInputCountForTask);

  Input<Int64> dpSodaTid;

  void Subscribe() override { Listen(SodaInput::OnInputCountChangedForMainTask, &Self::OnCountChanged); }
  int64_t Compute() override { return SodaInput::SodaInputCountMapForMainTask().GetOr(*dpSodaTid, 0); }
  void OnCountChanged(Tid soda, int64_t count) {
    if (soda == *dpSodaTid) Publish(count);
  }
};

DESCRIBE(DPSodaInputCountForTask, "Project.Tarnwick.DataProvider").Relied(FIELD(dpSodaTid));

/// The soda maker's formulas that are known (or need no study) and whose tasks are done, in catalogue order.
class DPSodaMakerAllFormulas : public ComputedProvider<List<Int64>> {
  REFLECTED(DPSodaMakerAllFormulas);

  int64_t entityTid = 0;
  int64_t propertyTid = 0;
  // Not read: the studied list is always the global one.
  bool isGlobal = true;
  Weak<DPEntityBase> entity;
  int64_t entityLevel = 1;

  Ref<Object> Initialize() override { return TarnwickManager::Instance() ? ComputedProvider::Initialize() : nullptr; }
  // A formula once listed stays until it is no longer studied; conditions met later wait for the next start.
  std::vector<int64_t> Compute() override {
    const Ptr<TarnwickManager> manager = TarnwickManager::Instance();
    std::vector<int64_t> formulas;
    if (!manager) return formulas;
    // The studied list may come later.
    Track(manager->GetDynamicProperties());
    const Ref<List<Int64>> studied = As<List<Int64>>(manager->GetDynamicProperties()->GetItem(propertyTid));
    if (studied) Track(studied);
    IResourceConversion* catalogue = GetExternalAction<IResourceConversion>();
    if (!catalogue) return formulas;
    const Ptr<TaskManager> tasks = TaskManager::Instance();
    for (const Tid formula : catalogue->GetFormulaTidesByEntity(entityTid)) {
      const bool known =
          catalogue->GetStudy(formula) < 1 ||
          (studied && std::ranges::any_of(*studied, [&](const Ref<Int64>& each) { return each->Value() == formula; }));
      const bool open = std::ranges::all_of(catalogue->GetConditions(formula),
                                            [&](Tid task) { return tasks && tasks->IsCompleteOrOver(task); });
      if (known && open) formulas.push_back(formula);
    }
    return formulas;
  }
};

DESCRIBE(DPSodaMakerAllFormulas, "Project.Tarnwick.DataProvider")
    .Field(FIELD(entityTid))
    .Field(FIELD(propertyTid))
    .Field(FIELD(isGlobal))
    .Field(FIELD(entity))
    .Field(FIELD(entityLevel));

/// The taste-proficiency level of the points; the storages receive the points inside the level and those it takes.
class DPSodaMakerTasteProficiency : public ComputedProvider<Int64> {
  REFLECTED(DPSodaMakerTasteProficiency);

 public:
  Input<Int64> dataProvider;
  Weak<DPStorageForInt64> levelExpStorage;
  Weak<DPStorageForInt64> levelTotalExpStorage;

  /// The rows' points add up to each level's threshold: the level is the one being filled.
  int64_t CalculateProficiencyLevel(int64_t proficiency) {
    std::vector<int64_t> thresholds;
    int64_t sum = 0, last = 0;
    for (const SodaTasteProficiencyLevelTable& row : SodaTasteProficiencyLevelTable::Get()) {
      thresholds.push_back(sum += row.level_exp);
      last = row.level_exp;
    }
    const LevelReached reached = WalkLevels(thresholds, proficiency);
    if (reached.top) {
      Write(last, last);  // at the top the bar is full
      return reached.level;
    }
    Write(reached.inLevel, reached.span);
    return reached.level + 1;
  }

 private:
  int64_t Compute() override { return CalculateProficiencyLevel(*dataProvider); }
  void Write(int64_t inLevel, int64_t span) {
    if (levelExpStorage) levelExpStorage->SetValue(inLevel);
    if (levelTotalExpStorage) levelTotalExpStorage->SetValue(span);
  }
};

DESCRIBE(DPSodaMakerTasteProficiency, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(dataProvider))
    .Field(FIELD(levelExpStorage))
    .Field(FIELD(levelTotalExpStorage));

/// The order chosen for the soda maker's formula list, as a number.
class DPSodaSortType : public ComputedProvider<Int64> {
  REFLECTED(DPSodaSortType);

  SodaMakerFormulaSortType sortType = SodaMakerFormulaSortType::Tid;

  int64_t Compute() override { return static_cast<int64_t>(sortType); }
};

DESCRIBE(DPSodaSortType, "Project.Tarnwick.DataProvider").Field(FIELD(sortType));

}  // namespace project
