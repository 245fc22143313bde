/*
 * Builds the tids of the soda maker's formula list and keeps them current. Filter rebuilds the
 * list from the studied formulas, Sort orders it in place, and UpdateList runs the two silently so
 * that listeners get one announcement. A changed sort setting only sorts again, and a changed
 * filter or a newly studied formula rebuilds the list. Resource counts and order or main-task
 * demand patch the existing entries instead. The view at the end passes this source and its own
 * controller to the list base.
 */
#include "project/bound/soda/soda_maker_formula_list.h"
#include "project/singletons/crafting/soda_formula.h"
#include "project/singletons/crafting/soda_input.h"
#include "project/singletons/player_resource.h"
#include "project/ui/list/item_list.h"
#include "project/ui/list/resource_list_source.h"
#include "rules/table/resource.schema.h"
#include "rules/table/soda_making.schema.h"

namespace project {

/// The studied soda formulas, narrowed by taste, by whether their inputs are at hand and by the demand of orders or
/// main tasks, and ordered by tid, soda level or soda price.
class SodaMakerFormulaListDataSource : public KeyListDataSource {
  REFLECTED(SodaMakerFormulaListDataSource);

 public:
  using SortType = SodaMakerFormulaSortType;
  // The number comes from dpWorkableFilter, so these values must stay in step with whatever feeds
  // that provider.
  enum class WorkableFilter : int32_t { None = 0, Workable = 1, NoWorkable = 2 };
  enum class TaskFilter : int32_t { None = 0, Order = 1, Task = 2 };

  Weak<DPStorageForInt64> dpsFormulaCount;
  /// An Int64: a SortType.
  Weak<DataProvider> dpSortType;
  Weak<DataProvider> dpSortDescending;
  /// An Int64: a WorkableFilter.
  Weak<DataProvider> dpWorkableFilter;
  /// An Int64: a TaskFilter.
  Weak<DataProvider> dpTaskFilter;
  /// An Int64: a taste tag, 0 for all.
  Weak<DataProvider> dpTasteFilter;

  void Initialize() override {
    // When Begin refuses, nothing is followed or subscribed and the list is not built.
    if (!Begin({&dpSortType, &dpSortDescending, &dpWorkableFilter, &dpTaskFilter, &dpTasteFilter}, dpsFormulaCount)) {
      return;
    }
    Follow<Int64>(dpSortType, m_SortType, [this] { OnSortTypeChanged(); });
    Follow<Boolean>(dpSortDescending, m_SortDescending, [this] { OnSortDescendingChanged(); });
    Follow<Int64>(dpWorkableFilter, m_WorkableFilter, [this] { OnWorkableFilterChanged(); });
    Follow<Int64>(dpTaskFilter, m_TaskFilter, [this] { OnTaskFilterChanged(); });
    Follow<Int64>(dpTasteFilter, m_TasteFilter, [this] { OnTasteFilterChanged(); });
    // The resource map has to be filled before count changes arrive, because their handler finds
    // the affected formulas only through it.
    for (const Tid formula : SodaFormula::StudiedFormula()) CreateFormulaInputMap(formula);
    UpdateList(true, false);
    // Dropping the old subscriptions first keeps a second Initialize from handling each event
    // twice.
    m_GameEvents.clear();
    m_GameEvents.push_back(
        PlayerResource::OnResourceCountChangedForTid.Subscribe(this, &Self::OnPlayerResCountChangedForTid));
    m_GameEvents.push_back(SodaFormula::OnSodaFormulaStudied.Subscribe(this, &Self::OnSodaFormulaStudied));
  }

 private:
  /// Which studied formulas consume a resource. Each source keeps its own, so that one that closes leaves the others
  /// following the counts.
  OrderedMap<Tid, std::vector<Tid>> m_InputResTidFormulaListMap;
  // These fields hold the settings that Filter and Sort work from; the starting values mean
  // ascending tid order with nothing filtered out.
  SortType m_SortType = SortType::Tid;
  bool m_SortDescending = false;
  WorkableFilter m_WorkableFilter = WorkableFilter::None;
  TaskFilter m_TaskFilter = TaskFilter::None;
  int64_t m_TasteFilter = 0;
  std::vector<Subscription> m_GameEvents;
  // Held only while the task filter is Task; Filter renews or drops it, and m_OrderEvent works the
  // same way for Order.
  Subscription m_MainTaskEvent;
  Subscription m_OrderEvent;

  // Enters the formula under each resource it consumes: formula 7 with inputs 101 and 102 is found
  // under both. A formula without inputs gets no entry, so count changes never touch it.
  void CreateFormulaInputMap(Tid formula) {
    const CountMap* inputs = SodaFormula::GetFormulaInput(formula);
    if (!inputs) return;
    for (const auto& [tid, count] : *inputs) {
      if (!m_InputResTidFormulaListMap.Contains(tid)) m_InputResTidFormulaListMap.Add(tid, {});
      auto& formulas = m_InputResTidFormulaListMap.At(tid);
      // The same formula can come through here again, from Initialize or a study event, and must
      // not be listed twice.
      if (std::ranges::find(formulas, formula) == formulas.end()) formulas.push_back(formula);
    }
  }

  // True when the player owns at least the needed count of every input. With 3 needed, owning 3
  // passes and owning 2 fails; a resource absent from the owned map fails too, and a formula
  // without inputs always passes.
  static bool IsWorkable(Tid formula) {
    const CountMap* inputs = SodaFormula::GetFormulaInput(formula);
    if (!inputs) return true;
    const auto& owned = PlayerResource::ResourceTidCountMap();
    for (const auto& [tid, count] : *inputs) {
      const int64_t* have = owned.Find(tid);
      if (!have || *have < count) return false;
    }
    return true;
  }
  bool Listed(Tid formula) const { return std::ranges::find(List(), formula) != List().end(); }
  std::vector<int64_t>& List() { return KeyListDataSource::List(); }
  const std::vector<int64_t>& List() const { return DataList(); }

  // Rebuilds the list in the order of the studied formulas; a formula has to pass every active
  // filter. It also matches the demand subscriptions to the task filter, so a change of that
  // filter must come through here.
  void Filter(bool invokeEvent) {
    List().clear();
    for (const Tid formula : SodaFormula::StudiedFormula()) {
      const Tid soda = SodaFormula::GetFormulaOutputSodaTid(formula);
      // Once a taste is chosen, a soda without a wiki row is dropped; with taste 0 the row is not
      // looked up at all.
      if (m_TasteFilter != 0) {
        const auto wiki = SodaWikiTable::Get(soda);
        if (!wiki || wiki->taste_tag != m_TasteFilter) continue;
      }
      if (m_WorkableFilter == WorkableFilter::Workable && !IsWorkable(formula)) continue;
      if (m_WorkableFilter == WorkableFilter::NoWorkable && IsWorkable(formula)) continue;
      if (m_TaskFilter == TaskFilter::Order && !SodaInput::SodaInputCountMapForOrder().Contains(soda)) continue;
      if (m_TaskFilter == TaskFilter::Task && !SodaInput::SodaInputCountMapForMainTask().Contains(soda)) continue;
      List().push_back(formula);
    }
    m_MainTaskEvent = {};
    if (m_TaskFilter == TaskFilter::Task) {
      m_MainTaskEvent =
          SodaInput::OnInputCountChangedForMainTask.Subscribe(this, &Self::OnMainTaskSodaInputCountChanged);
    }
    m_OrderEvent = {};
    if (m_TaskFilter == TaskFilter::Order) {
      m_OrderEvent = SodaInput::OnInputCountChangedForOrder.Subscribe(this, &Self::OnOrderSodaInputCountChanged);
    }
    if (invokeEvent) Announce();
  }

  /// False, with the list as it was, for a sort type that does not exist.
  bool Sort(bool invokeEvent) {
    // Descending order negates the keys instead of reversing the list: prices 5 and 8 become -5
    // and -8, so 8 comes first. Equal keys keep their earlier order in both directions.
    const double sign = m_SortDescending ? -1 : 1;
    std::function<double(Tid)> key;
    switch (m_SortType) {
      case SortType::Tid:
        key = [](Tid formula) { return static_cast<double>(formula); };
        break;
      case SortType::Level:
        // A soda without a resource row gets -1, which puts it before any level of 0 or more when
        // ascending and after it when descending. Price does the same.
        key = [](Tid formula) {
          const auto row = ResourceTable::Get(SodaFormula::GetFormulaOutputSodaTid(formula));
          return row ? static_cast<double>(row->level) : -1.0;
        };
        break;
      case SortType::Price:
        key = [](Tid formula) {
          const auto row = ResourceTable::Get(SodaFormula::GetFormulaOutputSodaTid(formula));
          return row ? row->price : -1.0;
        };
        break;
      default:
        Log::Error("soda formula list: there is no sort type {0}", static_cast<int32_t>(m_SortType));
        return false;
    }
    // Equal keys may come in any order; a stable sort is one such order.
    std::ranges::stable_sort(List(), [&](Tid a, Tid b) { return sign * key(a) < sign * key(b); });
    if (invokeEvent) Announce();
    return true;
  }

  /// False, with nothing announced, when the sort fails: the list stays as filtered.
  bool UpdateList(bool invokeEvent, bool noFilter) {
    // With noFilter the entries stay as the caller left them and are only sorted, which is what
    // the handlers that patch the list rely on.
    if (!noFilter) Filter(false);
    if (!Sort(false)) return false;
    if (invokeEvent) Announce();
    return true;
  }

  // Adds one formula and raises an item event in place of a full announcement. With noFilter false
  // the list is rebuilt, so the entry pushed here is discarded and the formula appears only if it
  // passes the filters.
  void AddFormula(Tid formula, bool noFilter) {
    List().push_back(formula);
    if (!UpdateList(false, noFilter)) return;
    // The position is looked up after sorting, since the event must carry the final index; a
    // formula that was filtered out raises no event.
    const auto at = std::ranges::find(List(), formula);
    if (at != List().end()) OnItemAdd.Raise({formula, static_cast<int32_t>(at - List().begin())});
    WriteCount();
  }

  // Erasing leaves the rest in order, so no sort is needed. A formula that is not listed is
  // ignored.
  void RemoveFormula(Tid formula) {
    const auto at = std::ranges::find(List(), formula);
    if (at == List().end()) return;
    // The index has to be taken before the erase, which invalidates the iterator.
    const auto index = static_cast<int32_t>(at - List().begin());
    List().erase(at);
    OnItemDel.Raise({formula, index, false});
    WriteCount();
  }

  /// The first formula of the cache that makes the soda, or 0.
  static Tid FormulaOf(Tid soda) {
    for (const auto& [formula, output] : SodaFormula::FormulaOutputSodaTidMap()) {
      if (output == soda) return formula;
    }
    return 0;
  }

  // The inputs are mapped first, so that later count changes can reach the new formula.
  void OnSodaFormulaStudied(Tid formula) {
    CreateFormulaInputMap(formula);
    AddFormula(formula, false);
  }
  // Handles one soda at a time: a count below 1 takes its formula out, and a positive count adds
  // it unless it is already listed.
  void OnMainTaskSodaInputCountChanged(Tid soda, int64_t count) {
    if (m_TaskFilter != TaskFilter::Task) {
      m_MainTaskEvent = {};
      return;
    }
    const Tid formula = FormulaOf(soda);
    if (formula == 0) return;
    if (count < 1) {
      RemoveFormula(formula);
    } else if (!Listed(formula)) {
      AddFormula(formula, true);
    }
  }
  // The event names no soda, so the whole demand map is compared with the list. With A and B
  // listed and orders wanting B and C, B is struck from the copy, C is appended, and A, left over
  // in the copy, is removed.
  void OnOrderSodaInputCountChanged() {
    if (m_TaskFilter != TaskFilter::Order) {
      m_OrderEvent = {};
      return;
    }
    std::vector<Tid> old = List();
    bool changed = false;
    for (const auto& [soda, count] : SodaInput::SodaInputCountMapForOrder()) {
      const Tid formula = FormulaOf(soda);
      if (formula == 0) continue;
      if (const auto at = std::ranges::find(old, formula); at != old.end()) {
        old.erase(at);
      } else {
        List().push_back(formula);
        changed = true;
      }
    }
    for (const Tid gone : old) {
      if (const auto at = std::ranges::find(List(), gone); at != List().end()) {
        List().erase(at);
        changed = true;
      }
    }
    // The appended formulas are still at the end, so the list is sorted before its one
    // announcement; without a change nothing is announced.
    if (changed) UpdateList(true, true);
  }
  // Rechecks just the formulas that consume the changed resource. If a count falls from 3 to 2
  // where 3 are needed, the formula leaves a Workable list and joins a NoWorkable one.
  void OnPlayerResCountChangedForTid(PlayerResource::ResourceChangeInfoForTid changeInfo) {
    const auto* formulas = m_InputResTidFormulaListMap.Find(changeInfo.Tid);
    if (!formulas || m_WorkableFilter == WorkableFilter::None) return;
    bool changed = false;
    for (const Tid formula : *formulas) {
      const bool workable = IsWorkable(formula);
      const bool belongs = (m_WorkableFilter == WorkableFilter::Workable && workable) ||
                           (m_WorkableFilter == WorkableFilter::NoWorkable && !workable);
      const auto at = std::ranges::find(List(), formula);
      if (belongs && at == List().end()) {
        List().push_back(formula);
        changed = true;
      } else if (!belongs && at != List().end()) {
        List().erase(at);
        changed = true;
      }
    }
    if (changed) UpdateList(true, true);
  }
  // Order does not affect which formulas belong, so the two sort settings skip the filter.
  void OnSortTypeChanged() { Sort(true); }
  void OnSortDescendingChanged() { Sort(true); }
  void OnWorkableFilterChanged() { UpdateList(true, false); }
  void OnTaskFilterChanged() { UpdateList(true, false); }
  void OnTasteFilterChanged() { UpdateList(true, false); }

  // Ends the subscriptions before emptying the map that the count handler reads.
  void Release() override {
    m_GameEvents.clear();
    m_MainTaskEvent = {};
    m_OrderEvent = {};
    m_InputResTidFormulaListMap.Clear();
  }
};

DESCRIBE_ENUM(SodaMakerFormulaListDataSource::WorkableFilter,
              "Project.Runtime.SodaMakerFormulaListDataSource.WorkableFilter", None, Workable, NoWorkable);
DESCRIBE_ENUM(SodaMakerFormulaListDataSource::TaskFilter, "Project.Runtime.SodaMakerFormulaListDataSource.TaskFilter",
              None, Order, Task);
DESCRIBE(SodaMakerFormulaListDataSource, "Project.Runtime")
    .Field(FIELD(dpsFormulaCount))
    .Relied(FIELD(dpSortType))
    .Relied(FIELD(dpSortDescending))
    .Relied(FIELD(dpWorkableFilter))
    .Relied(FIELD(dpTaskFilter))
    .Relied(FIELD(dpTasteFilter));

/// The soda maker's formula list. It keeps its items while disabled.
class SodaMakerFormulaList : public ItemListViewBase {
  REFLECTED(SodaMakerFormulaList);

 public:
  Weak<SodaMakerFormulaListDataSource> dataSource;
  ItemListController<int64_t> controller;

  // Null while no source is set or the source is gone.
  Ptr<IItemListDataSource> DataSource() const override {
    return dataSource ? Cast<IItemListDataSource>(Ptr<Component>(dataSource)) : nullptr;
  }
  IItemListController* Controller() override { return &controller; }
};

DESCRIBE(SodaMakerFormulaList, "Project.Runtime").Field(FIELD(dataSource)).Field(FIELD(controller));

}  // namespace project
