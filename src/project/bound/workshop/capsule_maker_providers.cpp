// The capsule and decoration makers' screens: what a formula's next step needs, its level limit, the decoration
// formulas in display order, the comfort of placed decorations, and the decoration tags.
#include "binding/base/data_provider_of.h"
#include "forms/form/form_manager.h"
#include "orvanta/resource/resource_manager.h"
#include "project/bound/progress/management_scale.h"
#include "rules/table/capsule.schema.h"
#include "rules/table/decoration.schema.h"
#include "rules/table/entities.schema.h"
#include "tarnwick/external_action/formula_catalogues.h"

namespace project {

/// The capsule formulas in display order: those not waiting for a later management-scale step first, then those below
/// their maximum, those with a step left, those whose comfort is reached, the nearer level, the step's place, the tid.
/// It reads counts, the next list and comfort afresh whenever its own form opens.
class DPCapsuleFormulaList : public DataProviderOf<List<Int64>> {
  REFLECTED(DPCapsuleFormulaList);

  Input<List<Int64>> listDataProvider;
  Input<List<Int64>> nextListDataProvider;
  Input<Dictionary<int64_t, Int64>> countMapDataProvider;
  Input<Dictionary<int64_t, Int64>> maxCountAdditionMapDataProvider;
  Input<Int64> comfortDataProvider;

  Ref<Object> Initialize() override {
    Watch(listDataProvider);
    WatchItems(listDataProvider.Provider());
    std::vector<int64_t> formulas;
    for (const Ref<Int64>& each : *listDataProvider) {
      if (CapsuleFormulaInfoTable::Get(ValueOf(each))) formulas.push_back(ValueOf(each));
    }
    Sort(formulas);
    Listen(FormManager::FormOpen, &Self::OnFormOpen);
    return List<Int64>::New(formulas);
  }
  void Dispose() override { RecycleElements(Result()); }
  void OnValueChange() override { Resort(); }
  /// Appended, then the whole list sorted: each entry keeps its formula and only moves.
  void OnEachItemAdd(const ItemEvent& item) override {
    const Tid formula = ValueOf(item.Element<Int64>());
    if (!Result() || !CapsuleFormulaInfoTable::Get(formula)) return;
    Result()->AddItem(Int64::New(formula));
    Resort();
  }
  void OnEachItemDeleted(const ItemEvent& item) override {
    if (!Result()) return;
    const Tid formula = ValueOf(item.Element<Int64>());
    for (int i = 0; i < Result()->Count(); ++i) {
      if (ValueOf(Result()->GetItem(i)) != formula) continue;
      Result()->DelItem(i);
      return;
    }
  }
  void OnFormOpen(Ptr<Form> form) {
    const Ptr<Form> own = FindInParents<Form>();
    if (!own) return StopListening(FormManager::FormOpen);
    if (form && form->Name() == own->Name()) ReDoInitialize();
  }

  /// The list's own sort: its entries move, none is written to.
  void Resort() {
    const Ptr<List<Int64>> list = Result();
    if (!list) return;
    OrderedMap<Tid, Facts> facts;
    for (const Ref<Int64>& each : *list) facts.Set(ValueOf(each), FactsOf(ValueOf(each)));
    list->Sort([&](const Ref<Int64>& a, const Ref<Int64>& b) {
      const Facts& first = *facts.Find(ValueOf(a));
      const Facts& second = *facts.Find(ValueOf(b));
      return Before(first, second) ? -1 : (Before(second, first) ? 1 : 0);
    });
  }

  struct Facts {
    Tid tid = 0;
    bool next = false;
    int64_t count = 0, most = 0, steps = 0;
    RowPtr<CapsuleFormulaInfoTable> row;
  };
  Facts FactsOf(Tid formula) const {
    Facts facts{.tid = formula, .row = CapsuleFormulaInfoTable::Get(formula)};
    if (const Ptr<List<Int64>> next = nextListDataProvider.Value()) {
      facts.next = std::ranges::any_of(*next, [&](const Ref<Int64>& each) { return ValueOf(each) == formula; });
    }
    if (const Ptr<Dictionary<int64_t, Int64>> counts = countMapDataProvider.Value()) {
      facts.count = ValueOf(counts->GetItem(formula));
    }
    int64_t addition = 0;
    if (const Ptr<Dictionary<int64_t, Int64>> additions = maxCountAdditionMapDataProvider.Value()) {
      addition = ValueOf(additions->GetItem(formula));
    }
    if (facts.row) {
      facts.most = facts.row->max_count + addition;
      facts.steps = std::min(facts.row->sorting.Count(), facts.row->condition_comfort.Count());
    }
    return facts;
  }
  bool Before(const Facts& a, const Facts& b) const {
    if (a.next != b.next) return !a.next;
    const bool aBelow = a.count < a.most, bBelow = b.count < b.most;
    if (aBelow != bBelow) return aBelow;
    const bool aStep = a.count < a.steps, bStep = b.count < b.steps;
    if (aStep != bStep) return aStep;
    if (aStep && bStep) {
      const auto at = [](const TableArray<int64_t>& column, int64_t index) { return column[static_cast<int>(index)]; };
      if (!a.next && !b.next && aBelow && bBelow) {
        const int64_t comfort = ValueOf(comfortDataProvider.Value());
        const bool aReached = comfort >= at(a.row->condition_comfort, a.count);
        const bool bReached = comfort >= at(b.row->condition_comfort, b.count);
        if (aReached != bReached) return aReached;
      } else {
        const auto level = [](const Facts& facts) {
          return facts.next ? CalcStaticFormulaUnlockLevel(facts.tid) : CalcStaticFormulaCountAddLevel(facts.tid);
        };
        const int64_t aLevel = level(a), bLevel = level(b);
        if (aLevel != bLevel) return aLevel < bLevel;
      }
      const int64_t aPlace = at(a.row->sorting, a.count), bPlace = at(b.row->sorting, b.count);
      if (aPlace != bPlace) return aPlace < bPlace;
    }
    return a.tid < b.tid;
  }
  void Sort(std::vector<int64_t>& formulas) const {
    std::vector<Facts> facts;
    for (const int64_t formula : formulas) facts.push_back(FactsOf(formula));
    std::ranges::stable_sort(facts, [&](const Facts& a, const Facts& b) { return Before(a, b); });
    formulas.clear();
    for (const Facts& each : facts) formulas.push_back(each.tid);
  }
};

DESCRIBE(DPCapsuleFormulaList, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(listDataProvider))
    .Relied(FIELD(nextListDataProvider))
    .Relied(FIELD(countMapDataProvider))
    .Relied(FIELD(maxCountAdditionMapDataProvider))
    .Relied(FIELD(comfortDataProvider));

/// The comfort that the formula's production step at the count needs; 0 past its last step.
class DPCapsuleFormulaLimitComfort : public ComputedProvider<Int64> {
  REFLECTED(DPCapsuleFormulaLimitComfort);

  Input<Int64> formulaDataProvider;
  Input<Int64> countDataProvider;

  int64_t Compute() override {
    const RowPtr<CapsuleFormulaInfoTable> row = CapsuleFormulaInfoTable::Get(*formulaDataProvider);
    const int64_t count = *countDataProvider;
    if (!row || count < 0 || count >= row->condition_comfort.Count()) return 0;
    return row->condition_comfort[static_cast<int>(count)];
  }
};

DESCRIBE(DPCapsuleFormulaLimitComfort, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(formulaDataProvider))
    .Relied(FIELD(countDataProvider));

/// The formula's level limit, raised by the optional map's extra levels.
class DPCapsuleFormulaLimitLevel : public ComputedProvider<Int64> {
  REFLECTED(DPCapsuleFormulaLimitLevel);

  Input<Int64> formulaDataProvider;
  Input<Dictionary<int64_t, Int64>> limitLevelUpMapDataProvider;

  void Subscribe() override { Follow(limitLevelUpMapDataProvider.Provider()); }
  int64_t Compute() override {
    const RowPtr<CapsuleFormulaInfoTable> row = CapsuleFormulaInfoTable::Get(*formulaDataProvider);
    int64_t level = row ? row->max_level : 0;
    if (const Ptr<Dictionary<int64_t, Int64>> raised = limitLevelUpMapDataProvider.Value()) {
      level += ValueOf(Track(raised)->GetItem(*formulaDataProvider));
    }
    return level;
  }
};

DESCRIBE(DPCapsuleFormulaLimitLevel, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(formulaDataProvider))
    .Field(FIELD(limitLevelUpMapDataProvider));

/// The comfort of the decorations in a container, each entry once whatever its count. Summed at the start, then kept
/// up entry by entry: an entry that is no decoration leaves it as it is.
class DPDecorationComfortValue : public DataProviderOf<Int64> {
  REFLECTED(DPDecorationComfortValue);

  int64_t resourceContainer = 0;

  Ref<Object> Initialize() override {
    m_Counted.Clear();
    const Ref<ResourceContainer> container = FindResourceContainer(resourceContainer);
    if (!container) return nullptr;
    RegisterCollectionEvent(container->Resources());
    int64_t comfort = 0;
    for (const Ref<Resource>& entry : *container->Resources()) comfort += Count(entry).value_or(0);
    return Int64::New(comfort);
  }
  void Dispose() override { m_Counted.Clear(); }

  /// Its comfort, noted for when it goes; none for an entry that is no decoration.
  std::optional<int64_t> Count(const Ref<Resource>& entry) {
    const RowPtr<DecorationInfoTable> row = entry ? DecorationInfoTable::Get(entry->Tid()) : nullptr;
    if (!row) return std::nullopt;
    m_Counted.Set(entry, row->comfort_value);
    return row->comfort_value;
  }
  void OnEachItemAdd(const ItemEvent& item) override {
    if (!Result()) return;
    if (const std::optional<int64_t> comfort = Count(item.Element<Resource>())) Publish(Result()->Value() + *comfort);
  }
  // The entry may be blank by now: it is known by identity, with the comfort it was counted with.
  void OnEachItemDeleted(const ItemEvent& item) override {
    const Ref<Resource> entry = item.Element<Resource>();
    const int64_t* counted = entry ? m_Counted.Find(entry) : nullptr;
    if (!Result() || !counted) return;
    const int64_t comfort = *counted;
    m_Counted.Remove(entry);
    Publish(Result()->Value() - comfort);
  }

  /// The decorations counted in, each with its comfort.
  OrderedMap<Ref<Resource>, int64_t> m_Counted;
};

DESCRIBE(DPDecorationComfortValue, "Project.Tarnwick.DataProvider").Field(FIELD(resourceContainer));

/// The decoration maker's formulas: studied ones first, then those below their most, then by tid. It follows the
/// studied list's items, sorting its own entries again; a count or a map alone sorts nothing.
class DPDecorationFormulaList : public DataProviderOf<List<Int64>> {
  REFLECTED(DPDecorationFormulaList);

  Input<List<Int64>> studiedListDataProvider;
  Input<Dictionary<int64_t, Int64>> producedCountMapDataProvider;
  Input<Dictionary<int64_t, Int64>> extraCountMaxDataProvider;

  /// The sort key: studied first, then below its most, then by tid.
  std::tuple<bool, bool, int64_t> KeyOf(int64_t formula) const {
    const Ptr<List<Int64>> studied = studiedListDataProvider.Value();
    const Ptr<Dictionary<int64_t, Int64>> produced = producedCountMapDataProvider.Value();
    const Ptr<Dictionary<int64_t, Int64>> extra = extraCountMaxDataProvider.Value();
    const bool known = std::ranges::any_of(*studied, [&](const Ref<Int64>& each) { return each->Value() == formula; });
    const RowPtr<CapsuleFormulaInfoTable> row = CapsuleFormulaInfoTable::Get(formula);
    const int64_t most = (row ? row->max_count : 0) + ValueOf(extra->GetItem(formula));
    return std::tuple(!known, !(ValueOf(produced->GetItem(formula)) < most), formula);
  }
  Ref<Object> Initialize() override {
    WatchItems(studiedListDataProvider.Provider());
    std::vector<int64_t> formulas;
    if (IResourceComposeStatic* catalogue = GetExternalAction<IResourceComposeStatic>()) {
      for (const Tid formula : catalogue->GetFormulaTidesByEntity(EntityCodeCode::DECORATION_MAKER)) {
        if (std::ranges::find(formulas, formula) == formulas.end()) formulas.push_back(formula);
      }
    }
    std::ranges::stable_sort(formulas, std::less(), [this](int64_t formula) { return KeyOf(formula); });
    return List<Int64>::New(formulas);
  }
  /// The list's own sort: its entries move, none is written to.
  void SortAgain() {
    if (const Ptr<List<Int64>> formulas = Result()) {
      formulas->Sort(
          [this](const Ref<Int64>& a, const Ref<Int64>& b) { return KeyOf(ValueOf(a)) <=> KeyOf(ValueOf(b)); });
    }
  }
  void OnItemAdd() override { SortAgain(); }
  void OnItemDeleted() override { SortAgain(); }
};

DESCRIBE(DPDecorationFormulaList, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(studiedListDataProvider))
    .Relied(FIELD(producedCountMapDataProvider))
    .Relied(FIELD(extraCountMaxDataProvider));

/// The top-level decoration tags, in table order.
class DPDecorationTagList : public ComputedProvider<List<Int64>> {
  REFLECTED(DPDecorationTagList);

  std::vector<int64_t> Compute() override {
    std::vector<int64_t> tags;
    for (const DecorationTagTable& tag : DecorationTagTable::Get()) {
      if (tag.parent < 1) tags.push_back(tag.tid);
    }
    return tags;
  }
};

DESCRIBE(DPDecorationTagList, "Project.Tarnwick.DataProvider");

}  // namespace project
