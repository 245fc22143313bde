// The seed machine's rolling log, and the seed packet whose upgrade ends first.
#include "binding/base/data_consumer.h"
#include "binding/provider/storage/storage.h"
#include "project/common.h"
#include "rules/logic/properties.schema.h"

namespace project {

/// Keeps the newest five processing messages. Each change of a trigger counts, to true as well as to false: the update
/// trigger takes the processing text as the pending entry, the push trigger appends it, the clear trigger empties the
/// log, and a change of the recovery state appends the pending entry and then the recovery text.
class DCAddSeedMachineLogToList : public DataControl {
  REFLECTED(DCAddSeedMachineLogToList);

 public:
  static constexpr int32_t MaxCount = 5;

  void UpdateLog(const std::string& log) { m_LogTemp = log; }

 private:
  Weak<DataProvider> dpLogTextRecovery;
  Weak<DataProvider> dpProcessLogText;
  Input<Boolean> dpMachineIsRecovering;
  Input<Boolean> dpUpdateLog;
  Input<Boolean> dpPushLog;
  Input<Boolean> dpClearLog;
  Weak<DPStorageForList> dpsLogList;

  uint64_t m_DpMachineIsRecoveringHashCode = 0, m_DpPushLogHashCode = 0, m_DpUpdateLogHashCode = 0,
           m_DpClearLogHashCode = 0;
  std::string m_LogTemp;

  void Initialize() override {
    m_LogTemp.clear();
    if (!dpLogTextRecovery || !dpLogTextRecovery->Value() || !dpProcessLogText) return;
    Watch(dpMachineIsRecovering, dpPushLog, dpUpdateLog, dpClearLog);
    m_DpMachineIsRecoveringHashCode = dpMachineIsRecovering.Value()->GetHashCode();
    m_DpPushLogHashCode = dpPushLog.Value()->GetHashCode();
    m_DpUpdateLogHashCode = dpUpdateLog.Value()->GetHashCode();
    m_DpClearLogHashCode = dpClearLog.Value()->GetHashCode();
  }
  void Dispose() override { ClearLog(); }

  static std::string TextOf(const Weak<DataProvider>& provider) {
    const Ptr<String> text = provider ? As<String>(provider->Value()) : nullptr;
    return text ? text->Value() : std::string();
  }

  void OnValueChangeOf(Ptr<Object> obj, const Reference&) override {
    const uint64_t id = obj->GetHashCode();
    if (id == m_DpUpdateLogHashCode) return UpdateLog(TextOf(dpProcessLogText));
    if (id == m_DpPushLogHashCode) return PushLog();
    if (id == m_DpClearLogHashCode) return ClearLog();
    if (id != m_DpMachineIsRecoveringHashCode) return;
    const std::string recovery = TextOf(dpLogTextRecovery);
    if (recovery.empty()) return;
    PushLog();
    m_LogTemp = recovery;
    PushLog();
  }

  void PushLog() {
    if (m_LogTemp.empty()) return;
    dpsLogList->Add(String::New(std::exchange(m_LogTemp, {})));
    const Ptr<ICollectionList> log = Cast<ICollectionList>(dpsLogList->Value());
    if (log && log->Count() > MaxCount) DataProvider::Recycle(log->DelItem(0));
  }
  void ClearLog() {
    const Ptr<ICollectionList> log = dpsLogList ? As<ICollectionList>(dpsLogList->Value()) : nullptr;
    while (log && log->Count() > 0) DataProvider::Recycle(log->DelItem(0));
  }
};

DESCRIBE(DCAddSeedMachineLogToList, "Project.Tarnwick.DataControl")
    .Field(FIELD(dpLogTextRecovery))
    .Field(FIELD(dpProcessLogText))
    .Relied(FIELD(dpMachineIsRecovering))
    .Relied(FIELD(dpUpdateLog))
    .Relied(FIELD(dpPushLog))
    .Relied(FIELD(dpClearLog))
    .Relied(FIELD(dpsLogList));

/// Of the seed packets that a machine upgrades, the one whose upgrade ends first, and when; 0 and 0 for none. It waits
/// for the machine's upgrade times if the machine has none yet.
class DCSeedMachineCalcPacketUpgradeInfo : public DataControl {
  REFLECTED(DCSeedMachineCalcPacketUpgradeInfo);

  using UpgradeTimes = orvanta::Dictionary<int64_t, Int64>;

  Input<Entity> dpEntity;
  Weak<DPStorageForInt64> dpsUpgradeTimeForFirstComplete;
  Weak<DPStorageForInt64> dpsPacketTidForFirstComplete;
  Ref<UpgradeTimes> m_UpgradeTimeMap;
  Ref<Entity> m_Entity;

  static constexpr int64_t kTimes = logic::DynamicPropertyCode::SEED_MACHINE_UPGRADE_TIME_MAP;

  void Initialize() override {
    if (!dpsUpgradeTimeForFirstComplete || !dpsPacketTidForFirstComplete) return;
    m_Entity = dpEntity.Value();
    m_UpgradeTimeMap = m_Entity->GetDynamicProperty<UpgradeTimes>(kTimes);
    if (m_UpgradeTimeMap) return Follow();
    RegisterCollectionEvent(m_Entity->DynamicPropertyMap());
  }

  void Follow() {
    RegisterChangeEvent(m_UpgradeTimeMap);
    RegisterCollectionEvent(m_UpgradeTimeMap);
    for (const auto& [tid, time] : *m_UpgradeTimeMap) RegisterChangeEvent(time);
    Calc();
  }

  void OnEachItemAdd(const ItemEvent& item) override {
    if (m_Entity && Same(item.obj, m_Entity->DynamicPropertyMap()))
      return OnDynamicPropAdded(item.obj, item.key.int64Value(), item.Element());
    RegisterChangeEvent(item.Element());
    OnUpgradeTimeMapChanged();
  }
  // While it waits for the times, it hears the machine's properties only for the one that brings them.
  void OnItemDeleted() override {
    if (m_UpgradeTimeMap) OnUpgradeTimeMapChanged();
  }
  void OnValueChange() override { OnUpgradeTimeMapChanged(); }

  /// The machine has just got its upgrade times.
  void OnDynamicPropAdded(Ptr<Object> mapObj, int64_t propTid, Ptr<Object> propObj) {
    if (propTid != kTimes) return;
    UnRegisterCollectionEvent(mapObj);
    m_UpgradeTimeMap = Cast<UpgradeTimes>(propObj);
    if (m_UpgradeTimeMap) Follow();
  }
  void OnUpgradeTimeMapChanged() { Calc(); }

  void Calc() {
    int64_t packet = 0, time = 0;
    if (m_UpgradeTimeMap) {
      for (const auto& [tid, end] : *m_UpgradeTimeMap) {
        const int64_t at = end ? end->Value() : 0;
        if (at != 0 && (time == 0 || at < time)) packet = tid, time = at;
      }
    }
    Write(packet, time);
  }
  void Write(int64_t packet, int64_t time) {
    if (dpsPacketTidForFirstComplete) dpsPacketTidForFirstComplete->SetValue(packet);
    if (dpsUpgradeTimeForFirstComplete) dpsUpgradeTimeForFirstComplete->SetValue(time);
  }

  void UnRegisterEvent() override {
    DataControl::UnRegisterEvent();
    m_UpgradeTimeMap = nullptr;
    m_Entity = nullptr;
    Write(0, 0);
  }
};

DESCRIBE(DCSeedMachineCalcPacketUpgradeInfo, "Project.Tarnwick.DataControl")
    .Relied(FIELD(dpEntity))
    .Field(FIELD(dpsUpgradeTimeForFirstComplete))
    .Field(FIELD(dpsPacketTidForFirstComplete));

}  // namespace project
