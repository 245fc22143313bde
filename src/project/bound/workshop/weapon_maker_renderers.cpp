// Renderers of the weapon maker: its buffs, a formula's red dot, and the level-up shown when its form closes.
#include "binding/base/data_consumer.h"
#include "binding/base/input.h"
#include "binding/provider/entity/entity_provider.h"
#include "binding/provider/storage/storage.h"
#include "binding/renderer/renderer.h"
#include "forms/form/form.h"
#include "forms/form/form_manager.h"
#include "forms/form/form_name.h"
#include "project/singletons/crafting/formulas.h"
#include "rules/logic/buffs.schema.h"
#include "rules/table/buffs.schema.h"
#include "tarnwick/external_action/external_action.h"
#include "tarnwick/external_action/host_interfaces.h"

namespace project {

/// Shows the maker's stamina bonus and the values of its durability, quality and currency buffs, each with whether it
/// is there.
class DRWeaponMakerBuffInfo : public DataRenderer {
  REFLECTED(DRWeaponMakerBuffInfo);

 public:
  Weak<DPEntityBase> entityDataProvider;
  int64_t entityLevel = 1;
  Input<Int64> staminaUpDataProvider;
  // Each value storage pairs with the flag storage of the same name below. When a buff goes, only
  // its flag is cleared and the value keeps its last number, so a reader must check the flag
  // first.
  Weak<DPStorageForDouble> dpStorageForStamina, dpStorageForDurability, dpStorageForQuality, dpStorageForCurrency;
  Weak<DPStorageForBool> dpStorageForStaminaState, dpStorageForDurabilityState, dpStorageForQualityState,
      dpStorageForCurrencyState;

  /// Whole percent for the relative styles, the value floored for the others.
  static double CalcBuffValue(Tid buffTid) {
    using Style = IBuff::BuffStyle;
    // Without the host interface the value is 0, yet Execute still sets the flag of a buff that is
    // listed.
    IBuff* buffs = GetExternalAction<IBuff>();
    if (!buffs) return 0;
    const double value = buffs->GetBuffValue(buffTid);
    // The style gives the scale of the raw value: 125000 per million and 1250 per ten thousand
    // both come to 12.5 and are floored to 12.
    switch (buffs->GetBuffStyle(buffTid)) {
      case Style::PerMillion:
        return std::floor(value / 10000);
      case Style::PerTenThousand:
        return std::floor(value / 100);
      case Style::PerHundred:
      case Style::FixedInt:
      case Style::FixedFloat:
        return std::floor(value);
    }
    return std::floor(value);
  }

 protected:
  // Throws when the provider is not set or yields no entity, before anything is registered.
  void Initialize() override {
    const Ptr<DPEntityBase> provider = entityDataProvider;
    if (!provider) throw std::runtime_error("DRWeaponMakerBuffInfo: 未设置实体数据提供器");
    m_Entity = provider->GetEntity(entityLevel);
    if (!m_Entity) throw std::runtime_error("DRWeaponMakerBuffInfo: 实体不存在");
    // A buff added or removed runs Execute through the item handlers; the stamina bonus is not in
    // this list and needs its own watch.
    RegisterCollectionEvent(m_Entity->BuffList());
    Watch(staminaUpDataProvider);
  }
  void UnRegisterEvent() override {
    DataRenderer::UnRegisterEvent();
    // m_Entity is still null if Initialize threw, so there is then no list to leave.
    if (m_Entity) UnRegisterCollectionEvent(m_Entity->BuffList());
  }
  // UnRegisterEvent reaches the buff list through m_Entity, so it has to run before this.
  void Dispose() override { m_Entity = nullptr; }
  void OnValueChange() override { Execute(); }
  void OnItemAdd() override { Execute(); }
  void OnItemDeleted() override { Execute(); }

  void Execute() override {
    // All flags go down first because the loop below only raises them: a buff that has left the
    // list is found by nothing else. One that is still there goes false, then true, within a run.
    for (const Weak<DPStorageForBool>* state : {&dpStorageForStaminaState, &dpStorageForDurabilityState,
                                                &dpStorageForQualityState, &dpStorageForCurrencyState}) {
      Write(*state, false);
    }
    const int64_t stamina = staminaUpDataProvider.Or(0);
    Write(dpStorageForStamina, static_cast<double>(stamina));
    if (stamina > 0) Write(dpStorageForStaminaState, true);
    if (!m_Entity) return;
    using Type = logic::BuffTypeCode;
    // If two buffs share a type, the later one in the list overwrites the value of the earlier;
    // they are not added up.
    for (const Ref<Buff>& buff : *m_Entity->BuffList()) {
      const Tid tid = buff->Tid()->Value();
      const auto row = TwBuffTable::Get(tid);
      if (!row) continue;
      if (row->type == Type::WEAPON_MAKER_DURABILITY) {
        Write(dpStorageForDurability, CalcBuffValue(tid));
        Write(dpStorageForDurabilityState, true);
      } else if (row->type == Type::HIGH_QUALITY) {
        Write(dpStorageForQuality, CalcBuffValue(tid));
        Write(dpStorageForQualityState, true);
      } else if (row->type == Type::CURRENCY_INPUT) {
        // The sign is turned after flooring, so 12.5 percent becomes -12 and not -13.
        Write(dpStorageForCurrency, -CalcBuffValue(tid));  // shown as a reduction
        Write(dpStorageForCurrencyState, true);
      }
    }
  }

 private:
  template <class Storage, class V>
  static void Write(const Weak<Storage>& storage, V value) {
    // A storage that is unset or already gone is skipped, so a screen may bind just the ones it
    // shows.
    if (const Ptr<Storage> target = storage) target->SetValue(value);
  }

  Ref<Entity> m_Entity;
};

DESCRIBE(DRWeaponMakerBuffInfo, "Project.Tarnwick.DataRenderer")
    .Field(FIELD(entityDataProvider), "实体数据提供器")
    .Field(FIELD(entityLevel), "实体层级")
    .Relied(FIELD(staminaUpDataProvider), "体力加成")
    .Field(FIELD(dpStorageForStamina))
    .Field(FIELD(dpStorageForDurability))
    .Field(FIELD(dpStorageForQuality))
    .Field(FIELD(dpStorageForCurrency))
    .Field(FIELD(dpStorageForStaminaState))
    .Field(FIELD(dpStorageForDurabilityState))
    .Field(FIELD(dpStorageForQualityState))
    .Field(FIELD(dpStorageForCurrencyState));

/// Clears the red dot of a weapon formula.
class DRWeaponEraseRedDot : public DataRenderer {
  REFLECTED(DRWeaponEraseRedDot);

  Input<Int64> dataProvider;

  void Execute() override { WeaponFormula::EraseRedDot(*dataProvider); }
};

DESCRIBE(DRWeaponEraseRedDot, "Project.Tarnwick.DataRenderer").Relied(FIELD(dataProvider), "配方编号");

/// Follows the maker's experience. What it should show is not settled: it writes nothing.
class DRWeaponMakerCalcExp : public WatchingRenderer {
  REFLECTED(DRWeaponMakerCalcExp);

  Input<Int64> expDataProvider;
  Weak<DPStorageForInt64> dpStorageNumerator;
  Weak<DPStorageForInt64> dpStorageDenominator;

  void Execute() override {}
};

DESCRIBE(DRWeaponMakerCalcExp, "Project.Tarnwick.DataRenderer")
    .Relied(FIELD(expDataProvider), "经验")
    .Field(FIELD(dpStorageNumerator), "分子")
    .Field(FIELD(dpStorageDenominator), "分母");

/// Fires its renderer when the maker's form closes after the level changed: once, however often it changed.
class RTWeaponShowLevelUp : public RendererTrigger {
  REFLECTED(RTWeaponShowLevelUp);

  Input<Int64> levelDataProvider;
  std::string formName;
  Weak<DataRenderer> dataRenderer;

  // The name that formName resolves to, compared with the name of each form that closes.
  std::string m_FormName;
  // The level at the start or at the last matching close that found a change.
  int64_t m_LevelTemp = 0;

  void OnCreated() override {
    m_FormName = FormNameOfTemplate(formName);
    RendererTrigger::OnCreated();
  }
  void Initialize() override {
    Listen(FormManager::FormClose, &Self::OnFormClose);
    // Taking the current level as the baseline keeps a level reached earlier from firing; no value
    // counts as 0.
    m_LevelTemp = levelDataProvider.Or(0);
  }
  void OnFormClose(Ptr<Form> form) {
    const int64_t level = levelDataProvider.Or(0);
    // Closing another form leaves the baseline alone, so the change stays pending. From baseline
    // 3, levels 4 and 5 give one run at the close and baseline 5; going to 4 and back to 3 gives
    // none.
    if (level == m_LevelTemp || !form || form->Name() != m_FormName) return;
    if (const Ptr<DataRenderer> renderer = dataRenderer) renderer->Do();
    // Stores the level read before Do, so a change during Do still counts at the next close.
    // Without a renderer the change is used up all the same.
    m_LevelTemp = level;
  }
};

DESCRIBE(RTWeaponShowLevelUp, "Project.Tarnwick.DataRenderer")
    .Relied(FIELD(levelDataProvider), "等级")
    .Field(FIELD(formName), "界面")
    .Field(FIELD(dataRenderer), "数据渲染器");

}  // namespace project
