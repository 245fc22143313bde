// The weapon maker's screens: its basic formulas, the chance of each quality, its buffs active and not, the buffs of
// a level, a buff type's icon, whether a formula is new, how often one was made, and how many levels it has.
#include "binding/base/data_provider_of.h"
#include "binding/provider/entity/entity_provider.h"
#include "binding/provider/storage/storage.h"
#include "orvanta/task/counter/task_counter_manager.h"
#include "orvanta/time/time.h"
#include "project/singletons/crafting/formulas.h"
#include "rules/logic/buffs.schema.h"
#include "rules/table/buffs.schema.h"
#include "rules/table/counters.schema.h"
#include "rules/table/entities.schema.h"
#include "rules/table/workshop.schema.h"
#include "tarnwick/runtime/tarnwick_buff_settlement.h"
#include "tarnwick/table/logic.schema.h"

namespace project {
namespace {

using WeaponBuff = logic::BuffTypeCode;

/// The buff types that the maker lists, in order; 0 stands for the stamina bonus, which has no buff type.
constexpr int64_t kKnownTypes[] = {WeaponBuff::WEAPON_MAKER_DURABILITY, WeaponBuff::HIGH_QUALITY,
                                   WeaponBuff::CURRENCY_INPUT, 0};

int64_t BuffTypeOf(Tid buffTid) {
  const RowPtr<TwBuffTable> row = TwBuffTable::Get(buffTid);
  return row ? row->type : -1;
}

/// Two decimals, halves away from zero.
double RoundProbability(double x) {
  double whole = 0;
  const double fraction = std::modf(x * 100, &whole);
  if (std::abs(fraction) >= 0.5) whole += fraction < 0 ? -1 : 1;
  return whole / 100;
}

}  // namespace

/// The basic formulas of a list: the list's own elements. Any change of the list starts it afresh.
class DPWeaponMakerBasicFormulaList : public RebuiltProvider<List<Int64>> {
  REFLECTED(DPWeaponMakerBasicFormulaList);

 public:
  Input<List<Int64>> sourceDataProvider;

  static bool IsWeaponFormulaBasic(Tid formula) {
    const RowPtr<WeaponFormulaTable> row = WeaponFormulaTable::Get(formula);
    return row && row->is_basic;
  }

 private:
  Ref<Object> Initialize() override {
    WatchItems(sourceDataProvider.Provider());
    Ref<List<Int64>> value = List<Int64>::New();
    for (const Ref<Int64>& formula : *sourceDataProvider.Value()) {
      RegisterChangeEvent(formula);
      if (IsWeaponFormulaBasic(formula->Value())) value->AddItem(formula);
    }
    return value;
  }
};

DESCRIBE(DPWeaponMakerBasicFormulaList, "Project.Tarnwick.DataProvider").Relied(FIELD(sourceDataProvider));

/// The asset of a buff type's icon; none for a type the maker does not show.
class DPWeaponMakerBuffIcon : public RebuiltProvider<String> {
  REFLECTED(DPWeaponMakerBuffIcon);

  Input<Int64> buffTypeDataProvider;
  std::string assetDurability;
  std::string assetCurrency;
  std::string assetQuality;
  std::string assetStaminaMax;

  Ref<Object> Initialize() override {
    Watch(buffTypeDataProvider);
    const std::string* asset = nullptr;
    switch (*buffTypeDataProvider) {
      case WeaponBuff::WEAPON_MAKER_DURABILITY:
        asset = &assetDurability;
        break;
      case WeaponBuff::CURRENCY_INPUT:
        asset = &assetCurrency;
        break;
      case WeaponBuff::HIGH_QUALITY:
      case WeaponBuff::MIDDLE_QUALITY:
        asset = &assetQuality;
        break;
      case 0:
        asset = &assetStaminaMax;
        break;
      default:
        break;
    }
    return asset ? String::New(*asset) : nullptr;
  }
};

DESCRIBE(DPWeaponMakerBuffIcon, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(buffTypeDataProvider))
    .Field(FIELD(assetDurability))
    .Field(FIELD(assetCurrency))
    .Field(FIELD(assetQuality))
    .Field(FIELD(assetStaminaMax));

/// The maker's buff types: the active ones first (the stamina bonus, then by the entity's buffs), then the rest of the
/// known types. The storage, when set, receives whether each is active.
class DPWeaponMakerBuffList : public DataProviderOf<List<Int64>> {
  REFLECTED(DPWeaponMakerBuffList);

 public:
  EntityInput entityDataProvider;
  int64_t entityLevel = 1;
  Input<Boolean> staminaUpDataProvider;
  Weak<DPStorageForList> statusStorage;

  void GenerateList(List<Int64>& list) {
    list.ClearAndRecycle();
    if (statusStorage) statusStorage->Clear();
    const auto add = [&](int64_t type, bool active) {
      list.AddItem(Int64::New(type));
      if (statusStorage) statusStorage->Add(Boolean::New(active));
    };
    const auto listed = [&](int64_t type) {
      return list.GetItemIndexWhere([&](const Ref<Int64>& each) { return ValueOf(each) == type; }) >= 0;
    };
    if (*staminaUpDataProvider) add(0, true);
    if (m_Entity) {
      for (const Ref<Buff>& buff : *m_Entity->BuffList()) {
        // A buff without its row has no type, and is not listed.
        const int64_t type = BuffTypeOf(ValueOf(buff->Tid()));
        if (std::ranges::find(kKnownTypes, type) != std::end(kKnownTypes) && !listed(type)) add(type, true);
      }
    }
    for (const int64_t type : kKnownTypes) {
      if (!listed(type)) add(type, false);
    }
  }

 private:
  Ref<Object> Initialize() override {
    m_Entity = entityDataProvider.Provider()->GetEntity(entityLevel);
    if (m_Entity) RegisterCollectionEvent(m_Entity->BuffList());
    Watch(staminaUpDataProvider);
    Ref<List<Int64>> value = List<Int64>::New();
    GenerateList(*value);
    return value;
  }
  void Dispose() override {
    RecycleElements(Result());
    m_Entity = nullptr;
  }
  void Regenerate() {
    if (Ptr<List<Int64>> value = Result()) GenerateList(*value);
  }
  void OnValueChange() override { Regenerate(); }
  void OnItemAdd() override { Regenerate(); }
  void OnItemDeleted() override { Regenerate(); }

  Weak<Entity> m_Entity;
};

DESCRIBE(DPWeaponMakerBuffList, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(entityDataProvider))
    .Field(FIELD(entityLevel))
    .Relied(FIELD(staminaUpDataProvider))
    .Field(FIELD(statusStorage));

/// The buffs of a level that the maker shows: the list's own elements of the listed types, and the 0 entries.
class DPWeaponMakerBuffListByLevel : public RebuiltProvider<List<Int64>> {
  REFLECTED(DPWeaponMakerBuffListByLevel);

  Input<List<Int64>> sourceDataProvider;

  Ref<Object> Initialize() override {
    WatchItems(sourceDataProvider.Provider());
    Ref<List<Int64>> value = List<Int64>::New();
    for (const Ref<Int64>& buff : *sourceDataProvider.Value()) {
      const int64_t type = BuffTypeOf(ValueOf(buff));
      if (ValueOf(buff) == 0 || type == WeaponBuff::HIGH_QUALITY || type == WeaponBuff::CURRENCY_INPUT ||
          type == WeaponBuff::WEAPON_MAKER_DURABILITY) {
        value->AddItem(buff);
      }
    }
    return value;
  }
};

DESCRIBE(DPWeaponMakerBuffListByLevel, "Project.Tarnwick.DataProvider").Relied(FIELD(sourceDataProvider));

/// Whether a weapon formula still carries its new mark.
class DPWeaponMakerFormulaIsNew : public ComputedProvider<Boolean> {
  REFLECTED(DPWeaponMakerFormulaIsNew);

  Input<Int64> dataProvider;

  void Subscribe() override { Listen(WeaponFormula::OnNewFormulaListChange, &Self::OnNewFormulaListChange); }
  bool Compute() override { return WeaponFormula::FormulaIsNew(*dataProvider); }
  void OnNewFormulaListChange(Tid formula) {
    if (formula == *dataProvider) Refresh();
  }
  // Each change of the formula writes the mark of the tid that it carried, also two in one frame.
  void OnValueChange() override {}
  void OnEachValueChange(const ValueChange& change) override {
    Publish(WeaponFormula::FormulaIsNew(change.value.int64Value()));
  }
};

DESCRIBE(DPWeaponMakerFormulaIsNew, "Project.Tarnwick.DataProvider").Relied(FIELD(dataProvider));

/// How many weapons were made with a formula; 0 without the counter. The counter's own changes are not followed.
class DPWeaponMakerFormulaProduceTimes : public ComputedProvider<Int64> {
  REFLECTED(DPWeaponMakerFormulaProduceTimes);

  Input<Int64> dataProvider;

  int64_t Compute() override {
    const int64_t formula = *dataProvider;
    const Tid counter = CounterIndexTable::Get(CounterTypeCode::MAKE_WEAPON_FORMULA_TIMES, {&formula, 1});
    const Ptr<TaskCounterManager> counters = TaskCounterManager::Instance();
    const Ref<Int64> value = counters && counter != 0 ? counters->GetCounter(counter) : nullptr;
    return ValueOf(value);
  }
};

DESCRIBE(DPWeaponMakerFormulaProduceTimes, "Project.Tarnwick.DataProvider").Relied(FIELD(dataProvider));

/// How many levels the weapon maker has: the variants of its kind's first entity; 1 without them.
class DPWeaponMakerLevelCount : public ComputedProvider<Int64> {
  REFLECTED(DPWeaponMakerLevelCount);

  int64_t Compute() override {
    const RowPtr<tarnwick::table::EntityTable> kind = tarnwick::table::EntityTable::Get(EntityCodeCode::WEAPON_MAKER);
    if (!kind || kind->entities.Count() == 0) return 1;
    return kind->entities[0].Count();
  }
};

DESCRIBE(DPWeaponMakerLevelCount, "Project.Tarnwick.DataProvider");

/// The chance of each quality of a formula on this machine, base, middle and high, to two decimals. Empty when the
/// formula's weights do not allow a draw.
class DPWeaponMakerProbArray : public RebuiltProvider<List<Double>> {
  REFLECTED(DPWeaponMakerProbArray);

 public:
  EntityInput entityDataProvider;
  int64_t entityLevel = 1;
  Input<Int64> formulaDataProvider;

  std::vector<double> CalcProb(Tid formula) const {
    const RowPtr<WeaponFormulaTable> row = WeaponFormulaTable::Get(formula);
    if (!row || row->weight.Count() < 3) {
      Log::Error("配置不允许");
      return {};
    }
    int64_t total = 0;
    for (const int64_t weight : row->weight) total = SaturatingAdd(total, weight);
    if (total < 1) return {};
    std::vector<double> chances;
    for (const int64_t weight : row->weight)
      chances.push_back(static_cast<double>(weight) / static_cast<double>(total));
    if (!m_Entity) {
      for (double& chance : chances) chance = RoundProbability(chance);
      return chances;
    }
    BuffsByEntity buffMap;
    buffMap.Set(m_Entity->Uid(), m_Entity->BuffList()->Value());
    const auto buffed = [&](int64_t type, double chance) {
      const int64_t now = Time::NowMillisecond();
      return TarnwickBuffSettlement::CalcBuffEffectValue<double>(now, m_Entity, buffMap, now,
                                                                 std::numeric_limits<int64_t>::max(), type, chance);
    };
    double high = buffed(WeaponBuff::HIGH_QUALITY, chances[2]);
    double middle = buffed(WeaponBuff::MIDDLE_QUALITY, chances[1]);
    double base = (1 - high) - middle;
    if (base < 0) {
      base = 0;
      if (high + middle > 0) {
        const double sum = high + middle;
        high /= sum;
        middle /= sum;
      }
    }
    return {RoundProbability(base), RoundProbability(middle), RoundProbability(high)};
  }

 private:
  Ref<Object> Initialize() override {
    m_Entity = entityDataProvider.Provider()->GetEntity(entityLevel);
    if (m_Entity) RegisterCollectionEvent(m_Entity->BuffList());
    Watch(formulaDataProvider);
    Ref<List<Double>> value = List<Double>::New();
    for (const double chance : CalcProb(*formulaDataProvider)) value->AddItem(Double::New(chance));
    return value;
  }
  void Dispose() override {
    RecycleElements(Result());
    m_Entity = nullptr;
  }

  Weak<Entity> m_Entity;
};

DESCRIBE(DPWeaponMakerProbArray, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(entityDataProvider))
    .Field(FIELD(entityLevel))
    .Relied(FIELD(formulaDataProvider));

}  // namespace project
