// The soda maker's screens: the formulas it offers, what a list of formulas takes in all, how many of a soda orders
// and main tasks still need, and the taste proficiency.
#include "binding/base/data_provider_of.h"
#include "binding/provider/entity/entity_provider.h"
#include "binding/provider/storage/storage.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/task_manager.h"
#include "project/bound/soda/soda_maker_formula_list.h"
#include "project/bound/tasks/task_waiter.h"
#include "project/singletons/crafting/soda_input.h"
#include "rules/logic/soda/maker.h"
#include "rules/table/soda_making.schema.h"
#include "tarnwick/external_action/formula_catalogues.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {

/// What the formulas of a list take in all, by resource tid. It follows the list entry by entry: a formula that comes
/// adds its inputs, one that goes takes them out, and a resource that nothing needs any more leaves the map.
class DPInputResMapForConversionFormulaByFormulaList : public DataProviderOf<Dictionary<int64_t, Int64>> {
  REFLECTED(DPInputResMapForConversionFormulaByFormulaList);

 public:
  using InputMap = Dictionary<int64_t, Int64>;

  Input<List<Int64>> dpFormulaList;

  static void OnFormulaAdd(InputMap& map, Tid formulaTid) {
    for (const auto& [tid, count] : InputsOf(formulaTid)) {
      if (const Ref<Int64> held = map.GetItem(tid)) {
        held->SetValue(held->Value() + count);
      } else {
        map.SetItem(tid, Int64::New(count));
      }
    }
  }
  static void OnFormulaDel(InputMap& map, Tid formulaTid) {
    for (const auto& [tid, count] : InputsOf(formulaTid)) {
      const Ref<Int64> held = map.GetItem(tid);
      if (!held) continue;
      held->SetValue(held->Value() - count);
      if (held->Value() < 1) map.DelItem(tid);
    }
  }

 private:
  /// The formula's input package, boxes left closed; nothing without one.
  static CountMap InputsOf(Tid formulaTid) {
    IResourceConversion* catalogue = GetExternalAction<IResourceConversion>();
    const Ptr<ResourceManager> resources = ResourceManager::Instance();
    const Tid package = catalogue ? catalogue->GetInput(formulaTid) : 0;
    return package >= 1 && resources ? resources->ParsePackageResourceCount(package) : CountMap();
  }

  Ref<Object> Initialize() override {
    m_Formulas.Clear();
    WatchItems(dpFormulaList.Provider());
    Ref<InputMap> map = InputMap::New();
    for (const Ref<Int64>& formula : *dpFormulaList.Value()) FollowFormula(*map, formula);
    return map;
  }
  void Dispose() override { m_Formulas.Clear(); }

  void FollowFormula(InputMap& map, const Ref<Int64>& formula) {
    if (!formula) return;
    RegisterChangeEvent(formula);
    m_Formulas.Set(formula, formula->Value());
    OnFormulaAdd(map, formula->Value());
  }
  void OnEachItemAdd(const ItemEvent& item) override {
    if (const Ptr<InputMap> map = Result()) FollowFormula(*map, item.Element<Int64>());
  }
  // The element may be recycled by now: its formula is the one it was last seen with.
  void OnEachItemDeleted(const ItemEvent& item) override {
    const Ptr<InputMap> map = Result();
    const Ref<Int64> formula = item.Element<Int64>();
    const int64_t* seen = formula ? m_Formulas.Find(formula) : nullptr;
    if (!map || !seen) return;
    const Tid formulaTid = *seen;
    m_Formulas.Remove(formula);
    UnRegisterChangeEvent(formula);
    OnFormulaDel(*map, formulaTid);
  }
  void OnEachValueChange(const ValueChange& change) override {
    const Ptr<InputMap> map = Result();
    const Ref<Int64> formula = As<Int64>(change.obj);
    int64_t* seen = formula ? m_Formulas.Find(formula) : nullptr;
    if (!map || !seen || *seen == formula->Value()) return;
    const Tid old = std::exchange(*seen, formula->Value());
    OnFormulaAdd(*map, formula->Value());
    OnFormulaDel(*map, old);
  }

  /// Each followed element, with the formula it was last seen with.
  OrderedMap<Ref<Int64>, int64_t> m_Formulas;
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

/// The soda maker's formulas that are known (or need no study) and whose tasks are done. The list starts in catalogue
/// order and then follows the studied list entry by entry: a formula studied since comes at the end, and one that
/// leaves the studied list goes. Tasks done since are seen only when the provider starts again.
class DPSodaMakerAllFormulas : public DataProviderOf<List<Int64>> {
  REFLECTED(DPSodaMakerAllFormulas);

  int64_t entityTid = 0;
  int64_t propertyTid = 0;
  // Not read: the studied list is always the global one.
  bool isGlobal = true;
  Weak<DPEntityBase> entity;
  int64_t entityLevel = 1;

  Ref<Object> Initialize() override {
    const Ptr<TarnwickManager> manager = TarnwickManager::Instance();
    if (!manager) return nullptr;
    const Ref<List<Int64>> studied = Studied();
    // The studied list may come later.
    if (!studied) RegisterCollectionEvent(manager->GetDynamicProperties());
    Ref<List<Int64>> formulas = List<Int64>::New();
    AppendQualifying(*formulas, studied);
    if (studied) RegisterCollectionEvent(studied);
    return formulas;
  }
  void Dispose() override { RecycleElements(Result()); }

  // Item events come from the global property map, while it is watched, or from the studied list.
  void OnEachItemAdd(const ItemEvent& item) override {
    const Ptr<List<Int64>> formulas = Result();
    if (!formulas) return;
    if (IsPropertyMap(item.obj)) {
      if (!IsStudiedKey(item.key)) return;
      const Ref<List<Int64>> studied = Studied();
      AppendQualifying(*formulas, studied);
      if (studied) RegisterCollectionEvent(studied);
      return;
    }
    const Ref<Int64> added = item.Element<Int64>();
    IResourceConversion* catalogue = GetExternalAction<IResourceConversion>();
    if (!added || !catalogue || Holds(*formulas, added->Value())) return;
    const Tid formula = added->Value();
    const std::vector<Tid> offered = catalogue->GetFormulaTidesByEntity(entityTid);
    if (std::ranges::find(offered, formula) == offered.end()) return;
    if (Qualifies(*catalogue, formula, Studied())) formulas->AddItem(Int64::New(formula));
  }
  void OnEachItemDeleted(const ItemEvent& item) override {
    const Ptr<List<Int64>> formulas = Result();
    if (!formulas) return;
    if (IsPropertyMap(item.obj)) {
      if (IsStudiedKey(item.key)) ReDoInitialize();
      return;
    }
    const Ref<Int64> removed = item.Element<Int64>();
    if (!removed) return;
    const int index = formulas->IndexOfValue(removed->Value());
    if (index >= 0) Recycle(formulas->DelItem(index));
  }

  Ref<List<Int64>> Studied() const {
    const Ptr<TarnwickManager> manager = TarnwickManager::Instance();
    return manager ? As<List<Int64>>(manager->GetDynamicProperties()->GetItem(propertyTid)) : nullptr;
  }
  static bool IsPropertyMap(Ptr<Object> obj) {
    const Ptr<TarnwickManager> manager = TarnwickManager::Instance();
    return manager && Same(obj, manager->GetDynamicProperties());
  }
  bool IsStudiedKey(const Reference& key) const { return key.Is<int64_t>() && key.int64Value() == propertyTid; }
  static bool Holds(const List<Int64>& list, Tid formula) { return list.IndexOfValue(formula) >= 0; }

  /// Appends, in catalogue order, each of the machine's qualifying formulas that the list does not hold yet.
  void AppendQualifying(List<Int64>& formulas, Ptr<const List<Int64>> studied) {
    IResourceConversion* catalogue = GetExternalAction<IResourceConversion>();
    if (!catalogue) return;
    for (const Tid formula : catalogue->GetFormulaTidesByEntity(entityTid)) {
      if (!Holds(formulas, formula) && Qualifies(*catalogue, formula, studied)) formulas.AddItem(Int64::New(formula));
    }
  }
  /// Known, because it needs no study or has been studied; and open, because each of its tasks is done.
  static bool Qualifies(IResourceConversion& catalogue, Tid formula, Ptr<const List<Int64>> studied) {
    const bool known = catalogue.GetStudy(formula) < 1 || (studied && Holds(*studied, formula));
    const Ptr<TaskManager> tasks = TaskManager::Instance();
    return known && std::ranges::all_of(catalogue.GetConditions(formula),
                                        [&](Tid task) { return tasks && tasks->IsCompleteOrOver(task); });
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

  /// The soda maker's thresholds: the level is the one being filled, and at the top the last.
  int64_t CalculateProficiencyLevel(int64_t proficiency) {
    const auto rows = SodaTasteProficiencyLevelTable::Get();
    const int64_t last = rows.empty() ? 0 : rows[rows.Count() - 1].level_exp;
    const LevelReached reached = WalkLevels(logic::TasteProficiencyThresholds(), proficiency);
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
