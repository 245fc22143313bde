// The insect buildings' screens: whether a box works, what it houses and how it is viewed, the case machine's free
// slot, and what the recycle machine pays and when.
#include "binding/base/data_provider_of.h"
#include "orvanta/localization/localization_manager.h"
#include "orvanta/resource/resource.h"
#include "orvanta/time/time.h"
#include "orvanta/timer/timer_manager.h"
#include "project/bound/automation/insect_box.h"
#include "project/ui/layout/rect_size_changer.h"
#include "rules/table/insects.schema.h"
#include "rules/table/resource.schema.h"

namespace project {

/// Whether the insect box still receives insects: the automation keeps the boxes up to the last that does.
class DPInsectBoxIsRunning : public ComputedProvider<Boolean> {
  REFLECTED(DPInsectBoxIsRunning);

  Input<Entity> dpEntity;

  void Subscribe() override { Listen(InsectBox::OnWorkingInsectBoxChanged, &Self::Refresh); }
  bool Compute() override { return InsectBox::IsInsectBoxWorking(dpEntity->Uid()); }
};

DESCRIBE(DPInsectBoxIsRunning, "Project.Tarnwick.DataProvider").Relied(FIELD(dpEntity));

/// The names of the insect species that a box kind houses, joined by the separator.
class DPInsectBoxHabitabilityString : public ComputedProvider<String> {
  REFLECTED(DPInsectBoxHabitabilityString);

 public:
  Input<Int64> dpCapsuleTid;
  std::string separateText;

  std::string BuildResourceTypeText() {
    const RowPtr<InsectBoxInfoTable> box = InsectBoxInfoTable::Get(*dpCapsuleTid);
    std::string text;
    if (!box) return text;
    for (int index = 0; index < box->habitable_insect_species.Count(); ++index) {
      if (index > 0) text += separateText;
      const RowPtr<ResourceTypeTable> species = ResourceTypeTable::Get(box->habitable_insect_species[index]);
      const Ptr<LocalizationManager> texts = LocalizationManager::Instance();
      if (texts) text += texts->GetString(species ? species->name : 0).value_or("");
    }
    return text;
  }

 private:
  std::string Compute() override { return BuildResourceTypeText(); }
};

DESCRIBE(DPInsectBoxHabitabilityString, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(dpCapsuleTid))
    .Field(FIELD(separateText));

/// How far the insect box view is shifted sideways: the window's width over the rectangle's, less one.
class DPInsectBoxUiCamOffsetRatio : public DataProviderOf<Vector2> {
  REFLECTED(DPInsectBoxUiCamOffsetRatio);

 public:
  Weak<RectSizeChanger> mainUi;
  float windowWidth = 0;

 private:
  Ref<Object> Initialize() override {
    if (!mainUi) return nullptr;
    Listen(mainUi->OnSizeChanged, &Self::MainUiOnOnSizeChanged);
    return Vector2::New(Ratio(mainUi->GetRectTransform()->LocalRect()));
  }
  void MainUiOnOnSizeChanged(Rect rect) { Publish(Ratio(rect)); }
  Vec2 Ratio(Rect rect) const { return {windowWidth / rect.width - 1, 0}; }
};

DESCRIBE(DPInsectBoxUiCamOffsetRatio, "Project.Tarnwick.DataProvider").Field(FIELD(mainUi)).Field(FIELD(windowWidth));

/// The first free slot of the insect case machine; -1 when every slot is taken. Until the map's provider has a map, 0:
/// it starts afresh once that provider has one.
class DpInsectCaseMachineNextAvailableSlotIndex : public ComputedProvider<Int64> {
  REFLECTED(DpInsectCaseMachineNextAvailableSlotIndex);

  Input<Object> dpUnlockingMap;
  Input<Int64> dpMaxSlotCount;

  void Subscribe() override { Follow(dpUnlockingMap.Provider()); }
  int64_t Compute() override {
    const Ptr<Object> map = dpUnlockingMap.Value();
    if (!map) return 0;
    Track(map);
    const Ptr<Dictionary<int64_t, Resource>> taken = As<Dictionary<int64_t, Resource>>(map);
    if (!taken) return 0;
    for (int64_t slot = 0; slot < *dpMaxSlotCount; ++slot) {
      if (!taken->GetItem(slot)) return slot;
    }
    return -1;
  }
  /// A change of the map or the count starts it afresh.
  bool RebuildsOnChange() const override { return true; }
};

DESCRIBE(DpInsectCaseMachineNextAvailableSlotIndex, "Project.Tarnwick.DataProvider")
    .Field(FIELD(dpUnlockingMap))
    .Relied(FIELD(dpMaxSlotCount));

/// The insect coins that recycling an insect, or each insect of a list once, yields.
class DpInsectRecycleCoinCount : public ComputedProvider<Int64> {
  REFLECTED(DpInsectRecycleCoinCount);

 public:
  Input<Object> dataProvider;

  /// The insect's own count is no factor.
  static int64_t CalcCoinCount(const Resource& insect) {
    const RowPtr<InsectRecycleInfoTable> row = InsectRecycleInfoTable::Get(insect.Tid());
    int64_t coins = 0;
    if (!row) return coins;
    for (int index = 0; index < row->resource.Count() && index < row->count.Count(); ++index) {
      if (row->resource[index] == ResourceCode::INSECT_COIN) coins += row->count[index];
    }
    return coins;
  }

 private:
  int64_t Compute() override {
    const Ptr<Object> value = dataProvider.Value();
    if (const Ptr<Resource> insect = As<Resource>(value)) return CalcCoinCount(*insect);
    const Ptr<List<Resource>> insects = As<List<Resource>>(value);
    if (!insects) return 0;
    Track(insects);
    int64_t coins = 0;
    for (const Ref<Resource>& insect : *insects) coins += CalcCoinCount(*insect);
    return coins;
  }
  /// A change of the insect or the list starts it afresh.
  bool RebuildsOnChange() const override { return true; }
};

DESCRIBE(DpInsectRecycleCoinCount, "Project.Tarnwick.DataProvider").Relied(FIELD(dataProvider));

/// Whether the recycle machine holds an insect that was in it at the last settlement.
class DpInsectRecycleMachineHasIncome : public ComputedProvider<Boolean> {
  REFLECTED(DpInsectRecycleMachineHasIncome);

 public:
  Input<List<Int64>> dpStartTimeList;
  Input<Int64> dpLastSettleTime;

  bool Calc() {
    const Ptr<List<Int64>> starts = dpStartTimeList.Value();
    if (!starts) return false;
    Track(starts);
    const int64_t settled = *dpLastSettleTime;
    bool income = false;
    for (const Ref<Int64>& start : *starts) income = settled >= Track(start)->Value() || income;
    return income;
  }

 private:
  bool Compute() override { return Calc(); }
  /// A change of a value starts it afresh; the list raises one with each of its item changes too.
  bool RebuildsOnChange() const override { return true; }
};

DESCRIBE(DpInsectRecycleMachineHasIncome, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(dpStartTimeList))
    .Relied(FIELD(dpLastSettleTime));

/// The next moment at which the recycle machine settles: today's settle time, or tomorrow's once that has come.
class DpInsectRecycleMachineNextSettleTimestamp : public ComputedProvider<Int64> {
  REFLECTED(DpInsectRecycleMachineNextSettleTimestamp);

 public:
  /// Ms after midnight (UTC+8).
  Input<Int64> dpSettleTime;

  int64_t CalcTime() {
    const int64_t now = Time::NowMillisecond();
    int64_t next = Time::GetZeroTime(now / 1000) * 1000 + m_SettleTime;
    if (now >= next) next += 86'400'000;
    if (m_TimerId != 0) TimerManager::Remove(std::exchange(m_TimerId, 0));
    // Within a day, so within the wheel's reach.
    m_TimerId = StartTimer(static_cast<uint32_t>(next - now), 0, 1, &Self::OnTimer,
                           "DpInsectRecycleMachineNextSettleTimestamp.CalcTime");
    return next;
  }

 private:
  int64_t Compute() override {
    m_SettleTime = *dpSettleTime;
    return CalcTime();
  }
  void OnTimer() {
    m_TimerId = 0;
    if (Result()) Publish(CalcTime());
  }

  int64_t m_SettleTime = 0;
  uint32_t m_TimerId = 0;
};

DESCRIBE(DpInsectRecycleMachineNextSettleTimestamp, "Project.Tarnwick.DataProvider").Relied(FIELD(dpSettleTime));

}  // namespace project
