// Switches a piece of UI between the style variants configured on its object and its direct children.
#include "binding/base/data_consumer.h"
#include "orvanta/utility/base_utility.h"
#include "project/common.h"
#include "project/ui/style/temporary_style.h"

namespace project {

/// Applies the style of the configs whose condition holds, the first only unless `allowMultiple`; when that set
/// changes, it first undoes all that it changed. A disabled or destroyed renderer leaves the UI as it found it.
class DRSetUITemporaryStyleForChildNode : public DataRenderer {
  REFLECTED(DRSetUITemporaryStyleForChildNode);

  bool allowMultiple = false;

  std::vector<Weak<UITemporaryStyleConfig>> m_Configs;
  std::vector<Weak<UITemporaryStyleConfig>> m_ApplyingStyleConfigList;
  /// In the order the changes were made; undone from the last.
  std::vector<Ref<ITemporaryStyleItem>> m_BackupStyleList;
  /// The conditions it registered with. Kept apart from m_Configs, which UnRegisterEvent forgets before Dispose
  /// comes to leave them.
  std::vector<Weak<DataProvider>> m_Conditions;

  void Initialize() override {
    m_Configs.clear();
    for (const Ptr<UITemporaryStyleConfig>& config : Owner()->FindComponents<UITemporaryStyleConfig>())
      m_Configs.push_back(config);
    for (const Ptr<SceneObject>& child : Owner()->Children())
      for (const Ptr<UITemporaryStyleConfig>& config : child->FindComponents<UITemporaryStyleConfig>())
        m_Configs.push_back(config);
    for (const Weak<UITemporaryStyleConfig>& config : m_Configs) {
      if (!config->dpCondition) continue;
      Watch(Ptr<DataProvider>(config->dpCondition));
      config->dpCondition->RegisterDoInitialize(this);
      m_Conditions.push_back(config->dpCondition);
      Listen(config->OnConfigEnabled, &Self::Execute);
      Listen(config->OnConfigDisabled, &Self::Execute);
    }
  }
  void OnValueChange() override { Execute(); }
  void ReDoInitializeFrom(Ptr<DataProvider> sourceProvider) override {
    Watch(sourceProvider);
    Execute();
  }
  void UnRegisterEvent() override {
    DataRenderer::UnRegisterEvent();
    m_Configs.clear();
  }
  void Dispose() override {
    m_ApplyingStyleConfigList.clear();
    for (const Weak<DataProvider>& condition : std::exchange(m_Conditions, {}))
      if (condition) condition->UnRegisterDoInitialize(this);
    RestoreBackup();
  }

  void Execute() override {
    std::vector<Ptr<UITemporaryStyleConfig>> wanted;
    bool anyNew = false;
    for (const Weak<UITemporaryStyleConfig>& config : m_Configs) {
      if (!Holds(config)) continue;
      wanted.push_back(config);
      anyNew = anyNew || std::ranges::none_of(m_ApplyingStyleConfigList,
                                              [&](const Weak<UITemporaryStyleConfig>& on) { return Same(on, config); });
      if (!allowMultiple) break;
    }
    if (!anyNew && wanted.size() == m_ApplyingStyleConfigList.size()) return;
    RestoreBackup();
    for (const Ptr<UITemporaryStyleConfig>& config : wanted) {
      for (const Ref<TemporaryStyleItemSerializableBase>& item : config->styleItems) {
        if (!item) continue;
        try {
          for (Ref<ITemporaryStyleItem>& backup : item->GetOriginalStyleBackup())
            m_BackupStyleList.push_back(std::move(backup));
          item->Apply();
        } catch (const std::exception& error) {
          Log::Error("{0}: {1}", BaseUtility::GetPath(config->Owner()), error.what());
        }
      }
    }
    m_ApplyingStyleConfigList.assign(wanted.begin(), wanted.end());
  }

  static bool Holds(const Ptr<UITemporaryStyleConfig>& config) {
    if (!config || !config->dpCondition || !config->IsRunning()) return false;
    const Ptr<Boolean> condition = As<Boolean>(config->dpCondition->Value());
    return condition && condition->Value();
  }

  void RestoreBackup() {
    for (auto item = m_BackupStyleList.rbegin(); item != m_BackupStyleList.rend(); ++item) {
      try {
        (*item)->Apply();
        (*item)->Recycle();
      } catch (const std::exception& error) {
        Log::Error("{0}: {1}", BaseUtility::GetPath(Owner()), error.what());
      }
    }
    m_BackupStyleList.clear();
  }
};
DESCRIBE(DRSetUITemporaryStyleForChildNode, "Project.Tarnwick.DataRenderer").Field(FIELD(allowMultiple));

}  // namespace project
