/*
 * Works out which currencies and controls the top bar shows from a list of requests, and writes
 * the result to binding storages. Add folds a new request into m_TempInfo and updates the storages
 * at once. A merged result cannot be subtracted from, so Remove marks the bar dirty and Calc
 * rebuilds it from m_InfoList a frame later. Add, Remove and MarkDirty act on s_Instance, and do
 * nothing without one.
 */
#include "project/ui/top_display.h"

#include "base/system/fresh_start.h"
#include "engine/scene/scene_object.h"
#include "orvanta/utility/routine_utility.h"
#include "rules/table/settings.schema.h"

namespace project {

ON_FRESH_START(TopDisplayRequests) { TopDisplay::DisplayInfo::ClearPool(); }

namespace {

template <class T>
void AppendMissing(std::vector<T>& to, const std::vector<T>& from) {
  // Order is kept and duplicates are dropped: {1, 2} with {2, 3} appended becomes {1, 2, 3}.
  for (const T& each : from) {
    if (std::ranges::find(to, each) == to.end()) to.push_back(each);
  }
}

}  // namespace

Ref<TopDisplay::DisplayInfo> TopDisplay::DisplayInfo::New() {
  if (m_InstancePool.empty()) return Make<DisplayInfo>();
  Ref<DisplayInfo> info = std::move(m_InstancePool.back());
  m_InstancePool.pop_back();
  info->recycled = false;
  return info;
}

void TopDisplay::DisplayInfo::Recycle() {
  // An instance pooled twice would be handed out by New to two callers, who would then overwrite
  // each other's lists.
  if (recycled) {
    Log::Error("重复回收的[DisplayInfo]实例！");
    return;
  }
  Reset();
  m_InstancePool.emplace_back(this);
  recycled = true;
}

void TopDisplay::DisplayInfo::Reset() {
  mergeType = MergeType::Merge;
  currencyList.clear();
  controlList.clear();
}

void TopDisplay::DisplayInfo::MergeFrom(const DisplayInfo& other) {
  AppendMissing(currencyList, other.currencyList);
  AppendMissing(controlList, other.controlList);
}

// The merge type is left out: m_TempInfo holds a result, and only requests are asked for theirs.
void TopDisplay::DisplayInfo::CopyFrom(const DisplayInfo& other) {
  currencyList = other.currencyList;
  controlList = other.controlList;
}

void TopDisplay::Add(Ptr<DisplayInfo> info) {
  const Ptr<TopDisplay> bar = s_Instance;
  if (!bar || !info) return;
  // Compared by identity, not content: two requests with equal lists both stay, so removing one
  // leaves the other in force.
  if (std::ranges::any_of(bar->m_InfoList, [&](const Ref<DisplayInfo>& each) { return Same(each, info); })) return;
  bar->m_InfoList.emplace_back(info);
  if (info->mergeType == DisplayInfo::MergeType::Merge) {
    bar->m_TempInfo->MergeFrom(*info);
  } else {
    // The older requests stay in m_InfoList and count again once this one is removed.
    bar->m_TempInfo->CopyFrom(*info);
  }
  bar->UpdateStorages(*bar->m_TempInfo);
}

void TopDisplay::Remove(Ptr<DisplayInfo> info) {
  const Ptr<TopDisplay> bar = s_Instance;
  if (!bar) return;
  if (std::erase_if(bar->m_InfoList, [&](const Ref<DisplayInfo>& each) { return Same(each, info); }) > 0) MarkDirty();
}

void TopDisplay::MarkDirty() {
  const Ptr<TopDisplay> bar = s_Instance;
  // Several removals before the delayed call share one Calc.
  if (!bar || std::exchange(bar->m_Dirty, true)) return;
  RoutineUtility::DelayOneFrame(bar, &Self::Calc, "TopDisplay.MarkDirty");
}

void TopDisplay::OnCreated() {
  if (!s_Instance) s_Instance = this;
}

void TopDisplay::OnDestroyed() {
  // A second bar going away must not unregister the first.
  if (!Same(s_Instance, this)) return;
  s_Instance = nullptr;
  if (!dpsDisplayCurrencyList) return;
  if (const auto list = As<ICollectionList>(dpsDisplayCurrencyList->Value())) {
    for (const Ref<Object>& element : list->Value()) DataProvider::Recycle(element);
    dpsDisplayCurrencyList->Clear();
  }
}

/// The newest request comes first; an Override ends the walk.
void TopDisplay::Calc() {
  // Cleared before the work, so that a MarkDirty during the update schedules another pass.
  m_Dirty = false;
  ++s_CalcCount;
  m_TempInfo->Reset();
  for (auto each = m_InfoList.rbegin(); each != m_InfoList.rend(); ++each) {
    m_TempInfo->MergeFrom(**each);
    // Tested after merging, so the Override itself counts. With A merging, B overriding and C
    // merging, added in that order, the result is C and B without A.
    if ((*each)->mergeType == DisplayInfo::MergeType::Override) break;
  }
  UpdateStorages(*m_TempInfo);
}

void TopDisplay::UpdateStorages(const DisplayInfo& info) {
  std::vector<Tid> currencies = info.currencyList;
  std::ranges::stable_sort(currencies, {}, [](Tid tid) {
    const auto row = CurrencyUIStyleTable::Get(tid);
    // A currency without a row sorts as -1, ahead of those at 0 or above. Equal values keep the
    // order of the requests.
    return row ? row->sorting : -1;
  });
  const int32_t shown = static_cast<int32_t>(currencies.size());
  if (const auto list = dpsDisplayCurrencyList ? As<ICollectionList>(dpsDisplayCurrencyList->Value()) : nullptr) {
    const int32_t had = list->Count();
    for (int32_t i = 0; i < shown; ++i) {
      if (i < had) {
        // Existing elements are reused in place. Going from three currencies to two sets two
        // values and recycles the third.
        Cast<Int64>(list->GetItem(i))->SetValue(currencies[i]);
      } else {
        dpsDisplayCurrencyList->Add(Int64::New(currencies[i]));
      }
    }
    // From the end, so that a removal does not shift the indices still to come.
    for (int32_t i = list->Count() - 1; i >= shown; --i) DataProvider::Recycle(list->DelItem(i));
  }
  bool anyControl = false;
  for (const StorageControlItem& item : controlItems) {
    const bool on = std::ranges::find(info.controlList, item.code) != info.controlList.end();
    if (item.storage) item.storage->SetValue(on);
    // A requested control without a storage has nothing to show, so it does not keep the bar open.
    anyControl |= on && item.storage;
  }
  if (parent) parent->Owner()->SetActive(shown > 0 || anyControl);
}

DESCRIBE_ENUM(TopDisplay::ControlCode, "Project.Runtime.UI.TopDisplay", ComfortValue, SodaCount, ManagementScaleRank,
              DungeonTickets);
DESCRIBE(TopDisplay::StorageControlItem, "Project.Runtime.UI.TopDisplay").Field(FIELD(code)).Field(FIELD(storage));
DESCRIBE_ENUM(TopDisplay::DisplayInfo::MergeType, "Project.Runtime.UI.TopDisplay.DisplayInfo", Merge, Override);
DESCRIBE(TopDisplay, "Project.Runtime.UI")
    .Field(FIELD(parent))
    .Field(FIELD(dpsDisplayCurrencyList))
    .Field(FIELD(controlItems));

}  // namespace project
