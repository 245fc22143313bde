// An insect's energy as it rests, its talents, and the sort and rarity settings of insect lists.
#include "binding/base/data_provider_of.h"
#include "binding/base/source_type.h"
#include "orvanta/time/time.h"
#include "project/bound/general/auto_flush.h"
#include "project/bound/insects/insect_sort.h"
#include "rules/logic/insects/insect_energy.h"
#include "rules/table/buffs.schema.h"
#include "rules/table/insect_talents.schema.h"

namespace project {

namespace {

/// An insect's energy terms: none without its record or its box's row.
struct InsectEnergy {
  DSInsectDataData data;
  double maximum = 0;
  /// Energy a millisecond.
  double speed = 0;
  /// From empty to full, in ms.
  double fullRecovery = 0;

  static std::optional<InsectEnergy> Of(Ptr<const Resource> insect) {
    const Ref<DSInsectData> record = logic::InsectDataOf(insect);
    if (!record) return std::nullopt;
    InsectEnergy energy{record->Value()};
    const RowPtr<InsectBoxInfoTable> box = InsectBoxInfoTable::Get(ValueOf(energy.data.InsectBoxCapsuleTid));
    const RowPtr<ResourceTable> kind = ResourceTable::Get(insect->Tid());
    if (!box || !kind) return std::nullopt;
    energy.maximum = logic::MaxInsectEnergy(*box, energy.data);
    energy.speed = logic::CUFInsectBoxCalculateInsectEnergy::GetInsectEnergyRecoverySpeed(*kind, *box);
    energy.fullRecovery = logic::InsectSleepDuration(*box, *kind, energy.data);
    return energy;
  }
  double Stored() const { return ValueOf(data.ProportionOfResidualEnergy) * maximum; }
  bool Sleeping() const { return ValueOf(data.IsSleeping); }
};

}  // namespace

/// The ms in which the insect recovers from empty to full; the largest long when it recovers nothing.
class DPInsectEnergyFullRecoveryTime : public RebuiltProvider<Int64> {
  REFLECTED(DPInsectEnergyFullRecoveryTime);

  Input<Resource> dpInsectRes;

  Ref<Object> Initialize() override {
    Watch(dpInsectRes);
    const std::optional<InsectEnergy> energy = InsectEnergy::Of(dpInsectRes.Value());
    // A speed of 0 gives an endless time, which saturates.
    return energy ? Int64::New(CeilToInt64(energy->fullRecovery)) : nullptr;
  }
};

DESCRIBE(DPInsectEnergyFullRecoveryTime, "Project.Tarnwick.DataProvider").Relied(FIELD(dpInsectRes));

/// The insect's largest energy.
class DPInsectMaxEnergy : public DataProviderOf<Double> {
  REFLECTED(DPInsectMaxEnergy);

  Input<Resource> dpInsectRes;

  Ref<Object> Initialize() override {
    const std::optional<InsectEnergy> energy = InsectEnergy::Of(dpInsectRes.Value());
    return energy ? Double::New(energy->maximum) : nullptr;
  }
};

DESCRIBE(DPInsectMaxEnergy, "Project.Tarnwick.DataProvider").Relied(FIELD(dpInsectRes));

/// The base of the two predictions of a resting insect: they poll with the terms of their initialization.
template <class T>
class InsectRestPrediction : public WithSourceType<RebuiltProvider<T, DPAutoFlushBase>, Resource, Double> {
  REFLECTED(InsectRestPrediction);

 public:
  Input<Resource> dpInsectRes;

  static void Describe(DescriptionOf<InsectRestPrediction> type) { type.Relied(FIELD_AS(dpInsectRes, "dpInsectRes")); }

 protected:
  virtual PlainOf<T> Compute(const InsectEnergy& energy, int64_t now) const = 0;

 private:
  Ref<Object> Initialize() override {
    this->Watch(dpInsectRes);
    const std::optional<InsectEnergy> energy = InsectEnergy::Of(dpInsectRes.Value());
    if (!energy) return nullptr;
    m_MaxEnergy = energy->maximum;
    m_Speed = energy->speed;
    this->StartTimer();
    return T::New(Current());
  }
  void OnTimer(uint32_t) override {
    if (this->Result()) this->Publish(Current());
  }
  PlainOf<T> Current() const {
    std::optional<InsectEnergy> energy = InsectEnergy::Of(As<Resource>(dpInsectRes.Value()));
    if (!energy) return {};
    energy->maximum = m_MaxEnergy;
    energy->speed = m_Speed;
    return Compute(*energy, Time::NowMillisecond());
  }

  double m_MaxEnergy = 0;
  double m_Speed = 0;
};

/// The ms until a sleeping insect is full again; 0 while it is awake.
class DPInsectResidualPowerRecoveryTime : public InsectRestPrediction<Int64> {
  REFLECTED(DPInsectResidualPowerRecoveryTime);

  int64_t Compute(const InsectEnergy& energy, int64_t now) const override {
    if (!energy.Sleeping()) return 0;
    const int64_t rest = ToInt64((energy.maximum - energy.Stored()) / energy.speed);
    return std::max<int64_t>(0, SaturatingAdd(ValueOf(energy.data.SleepTime), rest) - now);
  }
};

DESCRIBE(DPInsectResidualPowerRecoveryTime, "Project.Tarnwick.DataProvider");

/// The energy of the insect now: as stored while awake, rising to its largest while it sleeps.
class DPInsectVirtualCurrentEnergy : public InsectRestPrediction<Double> {
  REFLECTED(DPInsectVirtualCurrentEnergy);

  double Compute(const InsectEnergy& energy, int64_t now) const override {
    if (!energy.Sleeping()) return energy.Stored();
    const auto slept = static_cast<double>(now - ValueOf(energy.data.SleepTime));
    return std::min(energy.maximum, energy.Stored() + energy.speed * slept);
  }
};

DESCRIBE(DPInsectVirtualCurrentEnergy, "Project.Tarnwick.DataProvider");

/// A rarity level's bit of the insect list filter: the levels in table order get 1, 2, 4, ...
class DPInsectResourceSortRarityFilter : public ComputedProvider<Int64> {
  REFLECTED(DPInsectResourceSortRarityFilter);

 public:
  Input<Int64> dpRarityTid;

  /// 0 for what is no rarity level.
  static int64_t GetFilterByRarityTid(int64_t rarityTid) {
    if (!InsectLevelTable::Get(rarityTid)) return 0;
    for (const auto& [tid, bit] : InsectRarityFilterMap()) {
      if (tid == rarityTid) return bit;
    }
    return 0;
  }
  /// Appends the rarity levels that the filter selects, in table order.
  static void GetRarityTidByFilter(int64_t filter, std::vector<int64_t>& rarityTidList) {
    for (const auto& [tid, bit] : InsectRarityFilterMap()) {
      if ((bit & filter) >= 1) rarityTidList.push_back(tid);
    }
  }

 private:
  int64_t Compute() override { return GetFilterByRarityTid(*dpRarityTid); }
};

DESCRIBE(DPInsectResourceSortRarityFilter, "Project.Tarnwick.DataProvider").Relied(FIELD(dpRarityTid));

/// How insect resources are sorted.
class DPInsectResourceSortType : public ComputedProvider<Int64> {
  REFLECTED(DPInsectResourceSortType);

 public:
  using SortType = InsectResourceSortType;
  SortType sortType = SortType::Tid;

 private:
  int64_t Compute() override { return static_cast<int64_t>(sortType); }
};

DESCRIBE_ENUM(DPInsectResourceSortType::SortType, "Project.Tarnwick.DataProvider.DPInsectResourceSortType", Tid, Level,
              Efficiency, MoveSpeed, BubbleConsumption);
DESCRIBE(DPInsectResourceSortType, "Project.Tarnwick.DataProvider").Field(FIELD(sortType));

/// How working insects are sorted.
class DPInsectSortType : public ComputedProvider<Int64> {
  REFLECTED(DPInsectSortType);

 public:
  enum class SortType : int32_t { Efficiency = 0, MoveSpeed = 1, BubbleConsumption = 2 };
  SortType sortType = SortType::Efficiency;

 private:
  int64_t Compute() override { return static_cast<int64_t>(sortType); }
};

DESCRIBE_ENUM(DPInsectSortType::SortType, "Project.Tarnwick.DataProvider.DPInsectSortType", Efficiency, MoveSpeed,
              BubbleConsumption);
DESCRIBE(DPInsectSortType, "Project.Tarnwick.DataProvider").Field(FIELD(sortType));

/// A talent's values: its chance unless it attaches its buff outright, then its buff's value as a fraction.
class DPInsectTalentValueList : public RebuiltProvider<List<Double>> {
  REFLECTED(DPInsectTalentValueList);

  Input<Int64> dpTalentTid;

  Ref<Object> Initialize() override {
    Watch(dpTalentTid);
    const RowPtr<InsectTalentTable> talent = InsectTalentTable::Get(*dpTalentTid);
    if (!talent) return nullptr;
    std::vector<double> values;
    Tid buff = 0;
    if (!talent->attach_buff_list.empty()) {
      buff = talent->attach_buff_list[0];
    } else {
      values.push_back(talent->probability);
      buff = talent->associated_buff_list.empty() ? 0 : talent->associated_buff_list[0];
    }
    if (const RowPtr<TwBuffTable> row = TwBuffTable::Get(buff))
      values.push_back(std::abs(Scaled(row->value, row->style)));
    return List<Double>::New(values);
  }
  void Dispose() override { RecycleElements(Result()); }

  /// As the server reckons it: the value in decimal (15 significant digits), shifted by the style's places, then the
  /// nearest double.
  static double Scaled(double value, int64_t style) {
    const int places = style == BuffStyleCode::PER_HUNDRED        ? 2
                       : style == BuffStyleCode::PER_TEN_THOUSAND ? 4
                       : style == BuffStyleCode::PER_MILLION      ? 6
                                                                  : 0;
    char digits[40];
    std::snprintf(digits, sizeof digits, "%.14e", value);  // d.dddddddddddddde+XX
    char* exponent = std::strchr(digits, 'e');
    if (!exponent) return value;  // not finite
    const long shifted = std::strtol(exponent + 1, nullptr, 10) - places;
    *exponent = '\0';
    char text[64];
    std::snprintf(text, sizeof text, "%se%ld", digits, shifted);
    return std::strtod(text, nullptr);
  }
};

DESCRIBE(DPInsectTalentValueList, "Project.Tarnwick.DataProvider").Relied(FIELD(dpTalentTid));

/// Retired: its text is empty, and none of its settings is read.
class DPInsectWorkEfficiencyString : public RebuiltProvider<String> {
  REFLECTED(DPInsectWorkEfficiencyString);

  Input<Resource> dpInsectRes;
  Input<Int64> dpInsectBoxInfoTid;
  std::vector<Input<>> dataProviders;
  int64_t prefixLocalizeTextId = 0;
  int64_t baseLocalizeTextId = 0;
  int64_t habitabilityLocalizeTextId = 0;
  int64_t levelLocalizeTextId = 0;

  Ref<Object> Initialize() override { return String::New(""); }
};

DESCRIBE(DPInsectWorkEfficiencyString, "Project.Tarnwick.DataProvider")
    .Field(FIELD(dpInsectRes))
    .Field(FIELD(dpInsectBoxInfoTid))
    .Field(FIELD(dataProviders))
    .Field(FIELD(prefixLocalizeTextId))
    .Field(FIELD(baseLocalizeTextId))
    .Field(FIELD(habitabilityLocalizeTextId))
    .Field(FIELD(levelLocalizeTextId));

}  // namespace project
