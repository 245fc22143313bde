// The soda book's level, the selling area's picks and totals, and the notice of an unlocked formula.
#include "base/system/fresh_start.h"
#include "binding/base/data_consumer.h"
#include "binding/control/store.h"
#include "binding/provider/storage/storage.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/counter/task_counter_external_action.h"
#include "orvanta/task/counter/task_counter_manager.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "orvanta/task/task_manager.h"
#include "project/common.h"
#include "rules/table/container.schema.h"
#include "rules/table/counters.schema.h"
#include "rules/table/soda_making.schema.h"
#include "rules/table/tasks.schema.h"

namespace project {

using SodaCounts = orvanta::Dictionary<int64_t, Int64>;

/// The soda book's level from its point counter: the level reached, the level to reach next, the points within the
/// step and the task that rewards the next level.
class DCSodaBookLevel : public DataControl {
  REFLECTED(DCSodaBookLevel);

 public:
  /// The points that a level row's task asks of the soda-book counter. A level without them is no level; the answer
  /// is kept until a fresh start.
  static bool GetPointByTableTid(int64_t tableTid, int64_t& point) {
    // The cache also holds 0 for rows whose task asks no soda-book points, so a known non-level
    // returns false here without another table lookup.
    if (const int64_t* known = s_LevelPointMap.Find(tableTid)) return (point = *known) > 0;
    const RowPtr<SodaBookLevelTable> level = SodaBookLevelTable::Get(tableTid);
    // A missing row is not cached, and point keeps whatever the caller passed in.
    if (!level) return false;
    point = 0;
    if (const RowPtr<TaskTable> task = TaskTable::Get(level->relate_task)) {
      // counter and counter_value are read as parallel lists, so the shorter one bounds the loop.
      // The first counter of the soda-book type decides.
      for (size_t i = 0; i < task->counter.size() && i < task->counter_value.size(); ++i) {
        const RowPtr<CounterTable> counter = CounterTable::Get(task->counter[i]);
        if (counter && counter->type == CounterTypeCode::SODA_BOOK_POINT) {
          point = task->counter_value[i];
          break;
        }
      }
    }
    s_LevelPointMap[tableTid] = point;
    return point > 0;
  }
  // Keyed by the level row's tid and shared by all instances, so it outlives each of them.
  static inline OrderedMap<int64_t, int64_t> s_LevelPointMap;

 private:
  Weak<DPStorageForInt64> currentLevelStorage;
  // Receives the level being worked toward, or the last level once every threshold is met.
  Weak<DPStorageForInt64> completedLevelStorage;
  Weak<DPStorageForInt64> inLevelPointStorage;
  Weak<DPStorageForInt64> levelUpPointStorage;
  Weak<DPStorageForInt64> taskStorage;
  Weak<DPStorageForBool> isMaxLevel;
  // The task last written to taskStorage, or 0 if there is none. OnTaskStateChange compares
  // against it to decide whether a finished task matters here.
  int64_t m_LevelUpTask = 0;

  /// None without the counter bridge or a soda-book counter.
  static Ref<Int64> Counter() {
    const auto counters = TaskCounterManager::ExternalAction();
    if (!counters) return nullptr;
    const std::vector<Tid> tids = counters->GetCountersByType(CounterTypeCode::SODA_BOOK_POINT, {});
    // If several counters have the type, the first one listed supplies the points.
    return tids.empty() ? nullptr : TaskCounterManager::Instance()->GetCounter(tids.front());
  }

  void Initialize() override {
    const Ref<Int64> counter = Counter();
    // Without a counter nothing is registered and the storages are left untouched.
    if (!counter) return;
    RegisterChangeEvent(counter);
    // Finishing a task need not change the counter, so the task event is needed as a second
    // trigger to move taskStorage on to the next open task.
    Listen(TaskHandleAutoComplete::TaskStateChangeEvent, &Self::OnTaskStateChange);
    CalculateLevel(counter->Value());
  }
  void OnValueChangeOf(Ptr<Object> counter, const Reference&) override {
    CalculateLevel(Cast<Int64>(counter)->Value());
  }
  void OnTaskStateChange(Ptr<Task> task, TaskState, TaskState state) {
    if (state != TaskState::Over || task->Tid() != m_LevelUpTask) return;
    if (const Ref<Int64> counter = Counter()) CalculateLevel(counter->Value());
  }

  static void Set(const Weak<DPStorageForInt64>& storage, int64_t value) {
    if (storage) storage->SetValue(value);
  }

  // Row points are running totals, not step sizes. With thresholds 100 and 250 for levels 1 and 2,
  // a total of 120 passes level 1 and stops at level 2: 20 points of 150 within the step, current
  // level 1, next level 2.
  void CalculateLevel(int64_t totalPoint) {
    m_LevelUpTask = 0;
    // Clearing first matters for taskStorage, which stays 0 when every level is reached and no
    // task is open.
    for (const auto& storage :
         {inLevelPointStorage, levelUpPointStorage, taskStorage, currentLevelStorage, completedLevelStorage})
      Set(storage, 0);
    std::vector<const SodaBookLevelTable*> levels;
    for (const SodaBookLevelTable& row : SodaBookLevelTable::Get()) levels.push_back(&row);
    // The walk needs ascending levels, because each step is measured from the threshold of the row
    // before it.
    std::ranges::stable_sort(levels, std::less{}, &SodaBookLevelTable::level);
    // Below the first threshold the current level is already reported as 1, and the step is
    // measured from 0.
    int64_t previous = 0, current = 1, level = 0;
    for (const SodaBookLevelTable* row : levels) {
      int64_t point = 0;
      if (!GetPointByTableTid(row->tid, point)) continue;
      level = row->level;
      // The lowest level whose task is not over wins, even if its points are already reached. With
      // levels 1 and 2 passed and only the first task over, the second level's task is shown
      // rather than the third's.
      if (m_LevelUpTask == 0 && row->relate_task != 0 && !TaskManager::Instance()->IsOver(row->relate_task)) {
        Set(taskStorage, row->relate_task);
        m_LevelUpTask = row->relate_task;
      }
      // A total equal to the threshold counts as reached and moves on to the next row.
      if (totalPoint < point) {
        Set(inLevelPointStorage, totalPoint - previous);
        Set(levelUpPointStorage, point - previous);
        Set(currentLevelStorage, current);
        Set(completedLevelStorage, level);
        // No task up to and including this row was found open, so the row's own task is shown
        // anyway.
        if (m_LevelUpTask == 0) {
          Set(taskStorage, row->relate_task);
          m_LevelUpTask = row->relate_task;
        }
        return;
      }
      previous = point;
      current = level;
    }
    if (isMaxLevel) isMaxLevel->SetValue(true);
    // One of one makes the step read as full and keeps a ratio of the two away from zero by zero.
    Set(inLevelPointStorage, 1);
    Set(levelUpPointStorage, 1);
    Set(currentLevelStorage, level);
    Set(completedLevelStorage, level);
  }
};

ON_FRESH_START(SodaBookLevelPoints) { DCSodaBookLevel::s_LevelPointMap.Clear(); }

DESCRIBE(DCSodaBookLevel, "Project.Tarnwick.DataControl")
    .Field(FIELD(currentLevelStorage))
    .Field(FIELD(completedLevelStorage))
    .Field(FIELD(inLevelPointStorage))
    .Field(FIELD(levelUpPointStorage))
    .Field(FIELD(taskStorage))
    .Field(FIELD(isMaxLevel));

/// The selling time and coins of the sodas in the selling area. A soda without a time or a price adds nothing.
class DCSodaSellCalc : public DataControl {
  REFLECTED(DCSodaSellCalc);

  Input<SodaCounts> tidCountMapDataProvider;
  Input<SodaCounts> sellTimeMapDataProvider;
  Input<SodaCounts> sellCoinMapDataProvider;
  Weak<DPStorageForInt64> totalSellTimeStorage;
  Weak<DPStorageForInt64> totalSellCoinStorage;

  void Initialize() override {
    WatchItems(tidCountMapDataProvider.Provider());
    // Watching the map reports entries that come and go, not a count changed in place, so each
    // count present at the start is registered as well.
    for (const auto& [tid, count] : *tidCountMapDataProvider.Value()) RegisterChangeEvent(count);
    WatchItems(sellTimeMapDataProvider.Provider());
    WatchItems(sellCoinMapDataProvider.Provider());
    Calc();
  }
  void OnValueChange() override { Calc(); }
  void OnEachItemAdd(const ItemEvent& item) override {
    // All three maps report to this handler, but only entries of the count map are registered for
    // value changes.
    if (Same(item.obj, tidCountMapDataProvider.Value())) RegisterChangeEvent(item.Element());
    Calc();
  }
  void OnEachItemDeleted(const ItemEvent& item) override {
    if (Same(item.obj, tidCountMapDataProvider.Value())) UnRegisterChangeEvent(item.Element());
    Calc();
  }

  void Calc() {
    for (const auto& total : {totalSellTimeStorage, totalSellCoinStorage})
      if (total) total->SetValue(int64_t{0});
    // A tid missing from the map yields 0. Three sodas with time 20 and no price add 60 to the
    // time and nothing to the coins.
    const auto each = [](Ptr<SodaCounts> map, int64_t tid) {
      const Ref<Int64> value = map->GetItem(tid);
      return value ? value->Value() : 0;
    };
    int64_t time = 0, coins = 0;
    for (const auto& [tid, count] : *tidCountMapDataProvider.Value()) {
      const int64_t n = count ? count->Value() : 0;
      time += n * each(sellTimeMapDataProvider.Value(), tid);
      coins += n * each(sellCoinMapDataProvider.Value(), tid);
    }
    if (totalSellTimeStorage) totalSellTimeStorage->SetValue(time);
    if (totalSellCoinStorage) totalSellCoinStorage->SetValue(coins);
  }
};

DESCRIBE(DCSodaSellCalc, "Project.Tarnwick.DataControl")
    .Relied(FIELD(tidCountMapDataProvider))
    .Relied(FIELD(sellTimeMapDataProvider))
    .Relied(FIELD(sellCoinMapDataProvider))
    .Field(FIELD(totalSellTimeStorage))
    .Field(FIELD(totalSellCoinStorage));

/// The sodas picked for selling, counted by tid and assigned to backpack stacks, the last stack first.
class DCSodaSellCalcList : public DataControl {
  REFLECTED(DCSodaSellCalcList);

  // One entry per picked soda, so the same tid appears as often as it was picked.
  Input<orvanta::List<Int64>> dataProvider;
  Weak<DPStorageForDictionary> tidCountMapStorage;
  // Maps a stack's uid to how many of its sodas are picked.
  Weak<DPStorageForDictionary> uidCountMapStorage;

  Ptr<SodaCounts> Tids() const { return Cast<SodaCounts>(tidCountMapStorage->Value()); }
  Ptr<SodaCounts> Uids() const { return Cast<SodaCounts>(uidCountMapStorage->Value()); }
  /// The backpack's stacks, last first.
  static std::vector<Ref<Resource>> BackpackStacksFromLast() {
    // The stacks are copied so that the reversal leaves the container's own order alone.
    std::vector<Ref<Resource>> stacks;
    if (const Ref<ResourceContainer> backpack =
            ResourceManager::Instance()->GetResourceContainer(ResourceContainerCode::BACKPACK))
      for (const Ref<Resource>& stack : *backpack->Resources()) stacks.push_back(stack);
    std::ranges::reverse(stacks);
    return stacks;
  }
  static Ref<Resource> InBackpack(int64_t uid) {
    return ResourceManager::Instance()->GetResourceFromContainer(uid, ResourceContainerCode::BACKPACK);
  }
  /// Adds to an entry, which a count below 1 deletes.
  static void AddTo(Ptr<SodaCounts> map, int64_t key, int64_t by) {
    const Ref<Int64> entry = map->GetItem(key);
    const int64_t count = (entry ? entry->Value() : 0) + by;
    if (count < 1) return void(map->DelItem(key));
    // An existing entry is changed in place, which reaches those registered on that count object;
    // a new key adds an item to the map instead.
    entry ? entry->SetValue(count) : void(map->SetItem(key, Int64::New(count)));
  }

  void Initialize() override {
    WatchItems(dataProvider.Provider());
    Calc();
  }
  void OnValueChange() override { Calc(); }

  // Rebuilds both maps from the list: picks are counted by tid first, then spread over the stacks.
  // With 5 picked and stacks of 3 and 4 from the end, the first gives all 3 and the second the
  // remaining 2.
  void Calc() {
    tidCountMapStorage->Clear();
    uidCountMapStorage->Clear();
    for (const Ref<Int64>& tid : *dataProvider.Value()) AddTo(Tids(), tid->Value(), 1);
    for (const auto& [tid, wanted] : *Tids()) {
      int64_t taken = 0;
      for (const Ref<Resource>& stack : BackpackStacksFromLast()) {
        if (stack->Tid() != tid) continue;
        // Stays at least 1, since AddTo keeps no count below 1 and a stack that covers the rest
        // ends the loop. If the stacks run out, the remainder stays unassigned while the tid count
        // keeps the full number.
        const int64_t rest = wanted->Value() - taken;
        if (stack->Count() >= rest) {
          Uids()->SetItem(stack->Uid(), Int64::New(rest));
          break;
        }
        Uids()->SetItem(stack->Uid(), Int64::New(stack->Count()));
        taken += stack->Count();
      }
    }
  }

  void OnEachItemAdd(const ItemEvent& item) override {
    const int64_t tid = item.Element<Int64>()->Value();
    AddTo(Tids(), tid, 1);
    // A stack already in use is filled up before a new one is opened, so existing assignments stay
    // as they are.
    for (const auto& [uid, assigned] : *Uids()) {
      const Ref<Resource> stack = InBackpack(uid);
      if (stack && stack->Tid() == tid && assigned->Value() < stack->Count())
        return assigned->SetValue(assigned->Value() + 1);
    }
    for (const Ref<Resource>& stack : BackpackStacksFromLast())
      if (stack->Tid() == tid && !Uids()->GetItem(stack->Uid()))
        return void(Uids()->SetItem(stack->Uid(), Int64::New(1)));
  }

  /// A partly taken stack gives back first; else the last whole one met.
  void OnEachItemDeleted(const ItemEvent& item) override {
    const int64_t tid = item.Element<Int64>()->Value();
    // A tid that is not counted has nothing to give back, so the stack assignments are left alone.
    if (!Tids()->GetItem(tid)) return;
    AddTo(Tids(), tid, -1);
    // The keys are copied because the loop may delete entries from the map it would otherwise be
    // walking.
    std::vector<int64_t> uids;
    for (const auto& [uid, assigned] : *Uids()) uids.push_back(uid);
    // Zero means that no stack of this tid has been met.
    int64_t fallback = 0;
    for (const int64_t uid : uids) {
      const Ref<Resource> stack = InBackpack(uid);
      // The stack has left the backpack, so its assignment is dropped; the search still goes on
      // for a stack to give one back.
      if (!stack) {
        Uids()->DelItem(uid);
        continue;
      }
      if (stack->Tid() != tid) continue;
      fallback = uid;
      // With one stack taken 3 of 3 and another 1 of 4, the second gives back first and AddTo
      // deletes its entry at 0; the next removal lowers the first to 2.
      if (Uids()->GetItem(uid)->Value() < stack->Count()) return AddTo(Uids(), uid, -1);
    }
    if (fallback >= 1) AddTo(Uids(), fallback, -1);
  }
};

// Both storages are relied on because the methods dereference them without a check.
DESCRIBE(DCSodaSellCalcList, "Project.Tarnwick.DataControl")
    .Relied(FIELD(dataProvider))
    .Relied(FIELD(tidCountMapStorage))
    .Relied(FIELD(uidCountMapStorage));

/// Pulses its trigger for every formula that is unlocked, with that formula's tid.
class DCSodaFormulaUnlockNotice : public DataControl {
  REFLECTED(DCSodaFormulaUnlockNotice);

  Input<orvanta::List<Int64>> formulaListProvider;
  Weak<DPStorageForInt64> formulaTidStorage;
  Weak<DPStorageForBool> trigger;

  void Initialize() override { WatchItems(formulaListProvider.Provider()); }
  void OnEachItemAdd(const ItemEvent& item) override {
    // The tid is stored before the pulse, so whatever reacts to the trigger reads the new formula
    // and not the previous one.
    formulaTidStorage->SetValue(item.Element<Int64>()->Value());
    Pulse(trigger);
  }
};

DESCRIBE(DCSodaFormulaUnlockNotice, "Project.Tarnwick.DataRenderer")
    .Relied(FIELD(formulaListProvider))
    .Relied(FIELD(formulaTidStorage))
    .Relied(FIELD(trigger));

}  // namespace project
