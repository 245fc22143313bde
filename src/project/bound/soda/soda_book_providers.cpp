// The soda screens beyond the maker: the soda book's levels and formulas, a soda's effect lines, the research lines,
// the selling list, time and task line, the soda stock that grows with time, and whether formulas make a resource.
#include "binding/base/data_provider_of.h"
#include "orvanta/localization/localization_manager.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "orvanta/task/task_manager.h"
#include "orvanta/time/time.h"
#include "project/bound/general/auto_flush.h"
#include "rules/logic/soda_sell/sales.h"
#include "rules/table/buffs.schema.h"
#include "rules/table/crafting.schema.h"
#include "rules/table/resource.schema.h"
#include "rules/table/soda_making.schema.h"
#include "rules/table/soda_selling.schema.h"
#include "rules/table/tasks.schema.h"

namespace project {
namespace {

bool SodaTaskIsOver(Tid taskTid) {
  const Ptr<TaskManager> tasks = TaskManager::Instance();
  return tasks && tasks->IsOver(taskTid);
}

/// The soda-book rows by level, stable.
std::vector<const SodaBookLevelTable*> BookLevelsInOrder() {
  std::vector<const SodaBookLevelTable*> rows;
  for (const SodaBookLevelTable& row : SodaBookLevelTable::Get()) rows.push_back(&row);
  std::ranges::stable_sort(rows, {}, &SodaBookLevelTable::level);
  return rows;
}

std::optional<std::string> RawText(int64_t key) {
  const Ptr<LocalizationManager> texts = LocalizationManager::Instance();
  if (!texts || key == 0) return std::nullopt;
  return texts->GetRawString(key);
}

bool IsFirstLevel(const SodaTechnologyTable& row) { return row.front.Count() == 0; }

}  // namespace

/// The soda-book levels that give a bonus, by level.
class DPSodaBonusList : public ComputedProvider<List<Int64>> {
  REFLECTED(DPSodaBonusList);

  std::vector<int64_t> Compute() override {
    std::vector<int64_t> tids;
    for (const SodaBookLevelTable* row : BookLevelsInOrder()) {
      if (row->relate_task > 0) tids.push_back(row->tid);
    }
    return tids;
  }
  void Dispose() override { RecycleElements(Result()); }
};

DESCRIBE(DPSodaBonusList, "Project.Tarnwick.DataProvider");

/// The soda-book row of a level; 0 without one.
class DPSodaBookLevelTable : public ComputedProvider<Int64> {
  REFLECTED(DPSodaBookLevelTable);

  Input<Int64> dataProvider;

  int64_t Compute() override {
    for (const SodaBookLevelTable* row : BookLevelsInOrder()) {
      if (row->level == *dataProvider) return row->tid;
    }
    return 0;
  }
  /// Another level starts it afresh.
  bool RebuildsOnChange() const override { return true; }
};

DESCRIBE(DPSodaBookLevelTable, "Project.Tarnwick.DataProvider").Relied(FIELD(dataProvider));

/// The soda formulas that the book shows, in table order.
class DPSodaBookShowFormulaList : public ComputedProvider<List<Int64>> {
  REFLECTED(DPSodaBookShowFormulaList);

  std::vector<int64_t> Compute() override {
    std::vector<int64_t> tids;
    for (const SodaMakerProduceExtraInfoTable& row : SodaMakerProduceExtraInfoTable::Get()) {
      if (!row.hide_in_book) tids.push_back(row.tid);
    }
    return tids;
  }
  void Dispose() override { RecycleElements(Result()); }
};

DESCRIBE(DPSodaBookShowFormulaList, "Project.Tarnwick.DataProvider");

/// Whether one of the conversion formulas of a list puts the resource out. It follows the list's items, not changes
/// of its elements.
class DPResourceConversionFormulaContainsTargetResourceTid : public ComputedProvider<Boolean> {
  REFLECTED(DPResourceConversionFormulaContainsTargetResourceTid);

  Input<Int64> tidDataProvider;
  Input<List<Int64>> formulaListDataProvider;

  void Subscribe() override { WatchItems(formulaListDataProvider.Provider()); }
  bool Compute() override {
    for (const Ref<Int64>& formula : *formulaListDataProvider.Value()) {
      const RowPtr<TwResourceConversionTable> row = TwResourceConversionTable::Get(ValueOf(formula));
      const RowPtr<ResourcePackageTable> package = ResourcePackageTable::Get(row ? row->output : 0);
      if (!package) continue;
      if (std::ranges::find(package->resource, *tidDataProvider) != package->resource.end()) return true;
    }
    return false;
  }
  /// Another resource, or a formula added or taken away, starts it afresh.
  bool RebuildsOnChange() const override { return true; }
};

DESCRIBE(DPResourceConversionFormulaContainsTargetResourceTid, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(tidDataProvider))
    .Relied(FIELD(formulaListDataProvider));

/// A soda's effect lines: one for each buff that has a text, then the extra line.
class DPSodaEffectDesc : public ComputedProvider<List<String>> {
  REFLECTED(DPSodaEffectDesc);

 public:
  Input<Int64> dataProvider;

  static std::vector<std::string> GetDesc(Tid resourceTid) {
    std::vector<std::string> lines;
    const RowPtr<SodaWikiTable> wiki = SodaWikiTable::Get(resourceTid);
    if (!wiki) return lines;
    for (const int64_t buff : wiki->buff) {
      const RowPtr<TwBuffTable> row = TwBuffTable::Get(buff);
      if (!row) continue;
      const std::optional<std::string> text = RawText(row->desc);
      if (!text || text->empty()) continue;
      double shown = row->value;
      if (row->style == BuffStyleCode::PER_MILLION) {
        shown = row->value / 10000;
      } else if (row->style == BuffStyleCode::PER_TEN_THOUSAND) {
        shown = row->value / 100;
      }
      lines.push_back(Format(*text, shown, row->life));
    }
    const std::optional<std::string> extra = RawText(wiki->ext_desc);
    if (!extra || extra->empty()) return lines;
    std::vector<FormatArg> args;
    for (const std::string_view each : wiki->ext) args.emplace_back(std::string(each));
    lines.push_back(FormatList(*extra, args));
    return lines;
  }

 private:
  std::vector<std::string> Compute() override { return GetDesc(*dataProvider); }
  void Dispose() override { RecycleElements(Result()); }
};

DESCRIBE(DPSodaEffectDesc, "Project.Tarnwick.DataProvider").Relied(FIELD(dataProvider));

/// The level at which a technology can be researched: the counter target of its line's condition task, 1 without a
/// condition, -1 without the rows.
class DPSodaResearchTechnologyUnlockLevel : public ComputedProvider<Int64> {
  REFLECTED(DPSodaResearchTechnologyUnlockLevel);

 public:
  Input<Int64> dataProvider;

  static int64_t CalcConditionLevel(Tid techTid) {
    const RowPtr<SodaTechnologyTable> tech = SodaTechnologyTable::Get(techTid);
    if (!tech) return -1;
    if (tech->condition == 0) return 1;
    const RowPtr<TaskTable> task = TaskTable::Get(tech->condition);
    if (!task) return -1;
    return task->counter_value.Count() > 0 ? task->counter_value[0] : 1;
  }

 private:
  int64_t Compute() override { return CalcConditionLevel(*dataProvider); }
  // Each change of the technology writes the level of the tid that it carried, also two in one frame.
  void OnValueChange() override {}
  void OnEachValueChange(const ValueChange& change) override { Publish(CalcConditionLevel(change.value.int64Value())); }
};

DESCRIBE(DPSodaResearchTechnologyUnlockLevel, "Project.Tarnwick.DataProvider").Relied(FIELD(dataProvider));

/// The research screen's technologies: those the player holds (their own objects), and for each open line of which
/// the player holds no level a placeholder of its first level. Placeholders first, then lines at their last level,
/// then by the unlock level of the next level, then by tid.
class DPSodaResearchTechnologyList : public DataProviderOf<List<Int64>> {
  REFLECTED(DPSodaResearchTechnologyList);

  Input<List<Int64>> dataProvider;

  Ref<Object> Initialize() override {
    m_AddItemList.clear();
    m_List.clear();
    Ref<List<Int64>> value = List<Int64>::New();
    for (const Ref<Int64>& held : *dataProvider.Value()) {
      value->AddItem(held);
      RegisterChangeEvent(held);
    }
    for (const SodaTechnologyTable& row : SodaTechnologyTable::Get()) {
      if (!IsFirstLevel(row)) continue;
      if (row.condition != 0 && !SodaTaskIsOver(row.condition)) {
        if (std::ranges::find(m_List, row.condition) == m_List.end()) m_List.push_back(row.condition);
        continue;
      }
      if (!Represented(*value, row.tid)) AddPlaceholder(*value, row.tid);
    }
    if (!m_List.empty()) {
      Listen(TaskHandleAutoComplete::TaskStateChangeEvent, &Self::OnTaskStateChange);
      Listen(TaskHandleAutoComplete::TaskCompleteEvent, &Self::OnTaskCompleteChange);
    }
    WatchItems(dataProvider.Provider());
    SortList(*value);
    return value;
  }
  /// The placeholders are its own; the held levels are the relied list's.
  void Dispose() override {
    for (const Ref<Int64>& placeholder : m_AddItemList) DataProvider::Recycle(placeholder);
    m_AddItemList.clear();
    m_List.clear();
  }

  /// Whether the value holds a level of the line that starts at the row. A line that runs in a circle is walked once.
  static bool Represented(const List<Int64>& value, Tid first) {
    std::vector<Tid> met;
    for (Tid at = first; at != 0 && std::ranges::find(met, at) == met.end();) {
      met.push_back(at);
      if (value.GetItemIndexWhere([&](const Ref<Int64>& each) { return ValueOf(each) == at; }) >= 0) return true;
      const RowPtr<SodaTechnologyTable> row = SodaTechnologyTable::Get(at);
      at = row ? row->next : 0;
    }
    return false;
  }
  void AddPlaceholder(List<Int64>& value, Tid tid) {
    Ref<Int64> placeholder = Int64::New(tid);
    m_AddItemList.push_back(placeholder);
    value.AddItem(placeholder);
  }
  bool IsPlaceholder(const Ref<Int64>& entry) const {
    return std::ranges::any_of(m_AddItemList, [&](const Ref<Int64>& each) { return Same(each, entry); });
  }
  int Compare(const Ref<Int64>& t1, const Ref<Int64>& t2) const {
    const bool placeholder1 = IsPlaceholder(t1), placeholder2 = IsPlaceholder(t2);
    if (placeholder1 != placeholder2) return placeholder1 ? -1 : 1;
    const RowPtr<SodaTechnologyTable> row1 = SodaTechnologyTable::Get(ValueOf(t1));
    const RowPtr<SodaTechnologyTable> row2 = SodaTechnologyTable::Get(ValueOf(t2));
    // A tid without its row sorts as a line at its last level.
    const Tid next1 = row1 ? row1->next : 0, next2 = row2 ? row2->next : 0;
    if ((next1 == 0) != (next2 == 0)) return next1 == 0 ? -1 : 1;
    if (next1 != 0) {
      const int64_t level1 = DPSodaResearchTechnologyUnlockLevel::CalcConditionLevel(next1);
      const int64_t level2 = DPSodaResearchTechnologyUnlockLevel::CalcConditionLevel(next2);
      if (level1 != level2) return level1 < level2 ? -1 : 1;
    }
    return ValueOf(t1) < ValueOf(t2) ? -1 : (ValueOf(t1) > ValueOf(t2) ? 1 : 0);
  }
  void SortList(List<Int64>& value) const {
    value.Sort([this](const Ref<Int64>& a, const Ref<Int64>& b) { return Compare(a, b); });
  }

  // A held level that arrives takes the place of its line's placeholder; one that leaves does not bring it back.
  void OnEachItemAdd(const ItemEvent& item) override {
    const Ptr<List<Int64>> value = Result();
    const Ref<Int64> held = item.Element<Int64>();
    if (!value || !held) return;
    RegisterChangeEvent(held);
    value->AddItem(held);
    for (auto placeholder = m_AddItemList.begin(); placeholder != m_AddItemList.end(); ++placeholder) {
      const Tid tid = (*placeholder)->Value();
      const bool replaced = std::ranges::any_of(
          *value, [&](const Ref<Int64>& each) { return ValueOf(each) == tid && !Same(each, *placeholder); });
      if (!replaced) continue;
      const int index = value->GetItemIndex(*placeholder);
      if (index >= 0) value->DelItem(index);
      DataProvider::Recycle(*placeholder);
      m_AddItemList.erase(placeholder);
      break;
    }
    SortList(*value);
  }
  void OnEachItemDeleted(const ItemEvent& item) override {
    const Ptr<List<Int64>> value = Result();
    const Ref<Int64> held = item.Element<Int64>();
    if (!value || !held) return;
    UnRegisterChangeEvent(held);
    const int index = value->GetItemIndexWhere([&](const Ref<Int64>& each) { return ValueOf(each) == held->Value(); });
    if (index >= 0) value->DelItem(index);
    SortList(*value);
  }
  void OnValueChange() override { ReDoInitialize(); }

  void OnTaskStateChange(Ptr<Task> task, TaskState, TaskState newState) {
    if (newState == TaskState::Over && task) Unlock(task->Tid());
  }
  void OnTaskCompleteChange(Ptr<Task> task) {
    if (task && TaskManager::Catalogue()->IsConditionTask(task->Tid())) Unlock(task->Tid());
  }
  /// The lines behind the condition become open: each gets a placeholder of its first level.
  void Unlock(Tid condition) {
    const Ptr<List<Int64>> value = Result();
    const auto found = std::ranges::find(m_List, condition);
    if (!value || found == m_List.end()) return;
    m_List.erase(found);
    for (const SodaTechnologyTable& row : SodaTechnologyTable::Get()) {
      if (IsFirstLevel(row) && row.condition == condition) AddPlaceholder(*value, row.tid);
    }
    SortList(*value);
  }

  /// The placeholders, which are also in the value.
  std::vector<Ref<Int64>> m_AddItemList;
  /// The conditions of lines still locked.
  std::vector<Tid> m_List;
};

DESCRIBE(DPSodaResearchTechnologyList, "Project.Tarnwick.DataProvider").Relied(FIELD(dataProvider));

/// The technology of a line type at a level; 0 without one.
class DPSodaResearchTechTidByTypeAndLevel : public ComputedProvider<Int64> {
  REFLECTED(DPSodaResearchTechTidByTypeAndLevel);

  Input<Int64> dpTechType;
  Input<Int64> dpTechTypeLevel;

  int64_t Compute() override {
    for (const SodaTechnologyTable& row : SodaTechnologyTable::Get()) {
      if (row.tech_type == *dpTechType && row.level == *dpTechTypeLevel) return row.tid;
    }
    return 0;
  }
};

DESCRIBE(DPSodaResearchTechTidByTypeAndLevel, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(dpTechType))
    .Relied(FIELD(dpTechTypeLevel));

/// The sodas held in a container, one entry for each tid, as stacks come and go.
class DPSodaSellSodaList : public DataProviderOf<List<Int64>> {
  REFLECTED(DPSodaSellSodaList);

  int64_t containerTid = 0;

  Ref<Object> Initialize() override {
    Ref<List<Int64>> value = List<Int64>::New();
    if (const Ref<ResourceContainer> container = FindResourceContainer(containerTid)) {
      for (const Ref<Resource>& resource : *container->Resources()) Add(*value, resource);
    }
    Listen(TaskHandleAutoComplete::ResourceAddEvent, &Self::OnResourceAdd);
    Listen(TaskHandleAutoComplete::ResourceDeleteEvent, &Self::OnResourceDelete);
    return value;
  }
  void Dispose() override { RecycleElements(Result()); }
  static int IndexOf(const List<Int64>& value, Tid tid) {
    return value.GetItemIndexWhere([&](const Ref<Int64>& each) { return ValueOf(each) == tid; });
  }
  static void Add(List<Int64>& value, Ptr<Resource> resource) {
    const std::shared_ptr<IResourceExternalAction> action = ResourceManager::ExternalAction();
    if (!resource || !action || IndexOf(value, resource->Tid()) >= 0) return;
    if (action->IsResourceType(resource->Tid(), ResourceTypeCode::SODA)) value.AddItem(Int64::New(resource->Tid()));
  }
  void OnResourceAdd(Tid container, Ptr<Resource> resource) {
    if (container == containerTid && Result()) Add(*Result(), resource);
  }
  void OnResourceDelete(Tid container, Ptr<Resource> resource) {
    const Ptr<List<Int64>> value = Result();
    if (container != containerTid || !resource || !value) return;
    const int index = IndexOf(*value, resource->Tid());
    if (index < 0) return;
    const Ref<ResourceContainer> held = FindResourceContainer(containerTid);
    if (held && std::ranges::any_of(*held->Resources(), [&](const Ref<Resource>& each) {
          return each->Tid() == resource->Tid() && !Same(each, resource);
        })) {
      return;
    }
    value->DelItem(index);
  }
};

DESCRIBE(DPSodaSellSodaList, "Project.Tarnwick.DataProvider").Field(FIELD(containerTid));

/// How long selling the waiting sodas takes, in ms: each soda's time less the reduction, never below 0. It follows the
/// list's items, not the reduction.
class DPSodaSellEstimatedTime : public DataProviderOf<Int64> {
  REFLECTED(DPSodaSellEstimatedTime);

  Input<List<Int64>> waitingTaskListProvider;
  /// ms off each soda.
  Input<Double> buffAdditionDataProvider;

  Ref<Object> Initialize() override {
    WatchItems(waitingTaskListProvider.Provider());
    return Int64::New(Sum());
  }
  int64_t Sum() const {
    const Ptr<List<Int64>> waiting = waitingTaskListProvider.Value();
    if (!waiting) return 0;
    const int64_t reduction = ToInt64(buffAdditionDataProvider.Or(0.0));
    int64_t total = 0;
    for (const Ref<Int64>& soda : *waiting) {
      // A soda without its row takes no time.
      const RowPtr<SodaWikiTable> row = SodaWikiTable::Get(ValueOf(soda));
      if (row) total = SaturatingAdd(total, std::max<int64_t>(SaturatingSubtract(logic::SaleTime(*row), reduction), 0));
    }
    return total;
  }
  void OnItemAdd() override { Publish(Sum()); }
  void OnItemDeleted() override { Publish(Sum()); }
};

DESCRIBE(DPSodaSellEstimatedTime, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(waitingTaskListProvider))
    .Relied(FIELD(buffAdditionDataProvider));

/// How many tasks of a selling task line are over; none without the line's row.
class DPSodaSellTaskLineOverCount : public RebuiltProvider<Int64> {
  REFLECTED(DPSodaSellTaskLineOverCount);

  Input<Int64> taskLineTidProvider;

  Ref<Object> Initialize() override {
    Listen(TaskHandleAutoComplete::TaskStateChangeEvent, &Self::OnTaskStateChange);
    Watch(taskLineTidProvider);
    m_TaskList.clear();
    const RowPtr<SellTasklineTable> row = SellTasklineTable::Get(*taskLineTidProvider);
    if (!row) return nullptr;
    int64_t count = 0;
    for (const int64_t task : row->tasks) {
      if (SodaTaskIsOver(task)) {
        ++count;
      } else {
        m_TaskList.push_back(task);
      }
    }
    return Int64::New(count);
  }
  void Dispose() override { m_TaskList.clear(); }
  void OnTaskStateChange(Ptr<Task> task, TaskState, TaskState newState) {
    if (newState != TaskState::Over || !task || !Result()) return;
    const auto found = std::ranges::find(m_TaskList, task->Tid());
    if (found == m_TaskList.end()) return;
    m_TaskList.erase(found);
    Result()->SetValue(Result()->Value() + 1);
  }

  /// The line's tasks not over yet.
  std::vector<Tid> m_TaskList;
};

DESCRIBE(DPSodaSellTaskLineOverCount, "Project.Tarnwick.DataProvider").Relied(FIELD(taskLineTidProvider));

/// The soda stock as it grows from a start time at a rate an hour, up to its maximum; polled while it grows.
class DPSodaCalculateOriginSodaAmount : public ComputedProvider<Double, DPAutoFlushBase> {
  REFLECTED(DPSodaCalculateOriginSodaAmount);

  Input<Int64> dataProvider;
  Input<Int64> maxValueDataProvider;
  /// ms.
  Input<Int64> startTimeDataProvider;
  /// Units an hour.
  Input<Int64> velocityDataProvider;
  /// Optional: an amount added on top.
  Input<Double> tempValueDataProvider;

  void Subscribe() override {
    if (tempValueDataProvider) {
      Follow(tempValueDataProvider.Provider());
      Watch(tempValueDataProvider);
    }
  }
  double Compute() override {
    const int64_t start = *startTimeDataProvider, velocity = *velocityDataProvider;
    const int64_t base = *dataProvider, max = *maxValueDataProvider;
    if (start == 0) {
      StopTimer();
      return static_cast<double>(base);
    }
    const double extra = tempValueDataProvider.Or(0.0);
    const int64_t elapsed = Time::NowMillisecond() - start;
    const double amount =
        (extra + static_cast<double>(velocity) / 3600000.0 * static_cast<double>(elapsed)) + static_cast<double>(base);
    if (amount >= static_cast<double>(max)) {
      StopTimer();
      return static_cast<double>(max);
    }
    StartTimer();
    return amount;
  }
  void OnTimer(uint32_t) override {
    if (Result()) Refresh();
  }
};

DESCRIBE(DPSodaCalculateOriginSodaAmount, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(dataProvider))
    .Relied(FIELD(maxValueDataProvider))
    .Relied(FIELD(startTimeDataProvider))
    .Relied(FIELD(velocityDataProvider))
    .Field(FIELD(tempValueDataProvider));

}  // namespace project
