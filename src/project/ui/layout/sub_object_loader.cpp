/*
 * Turns Boolean conditions into the active state of instantiated templates. Enabling reads each
 * entry's condition and registers with its provider; from then on a value change or a provider's
 * rebuild leads to UpdateSubObjectState, which creates, shows or hides the copy. Disabling ends
 * both kinds of notice and hides what was shown, so the next enabling starts from freshly read
 * conditions.
 */
#include "binding/base/data_rendering.h"
#include "binding/provider/general/reference.h"
#include "engine/assets/template.h"
#include "orvanta/asset/asset_manager.h"
#include "project/common.h"

namespace project {

/// Shows optional parts while their conditions hold: a copy of each part's template, made when first needed, active
/// while its condition reads true and kept, inactive, while it reads false.
class SubObjectLoader : public Component, public IDataRendering {
  REFLECTED(SubObjectLoader);

 public:
  struct Config {
    RECORD(Config);
    /// A Boolean; none means always shown.
    Weak<DataProvider> dpCondition;
    DataProviderReference::Reference templateRef;
  };

  std::vector<Config> configs;

  void ReDoInitializeFrom(Ptr<DataProvider> sourceProvider) override {
    for (size_t i = 0; i < configs.size(); ++i) {
      if (configs[i].dpCondition && Same(Ptr<DataProvider>(configs[i].dpCondition), sourceProvider)) {
        OnConditionInit(i);
      }
    }
  }

 private:
  struct Instance {
    Weak<SceneObject> copy;
    bool shown = false;
  };

  void OnEnabled() override {
    // Sized before the loop, because OnConditionInit writes to the slot of its entry.
    m_ConditionValueChangeCallbackMap.resize(configs.size());
    for (size_t i = 0; i < configs.size(); ++i) {
      OnConditionInit(i);
      if (const Ptr<DataProvider> condition = configs[i].dpCondition) {
        condition->UnRegisterDoInitialize(this);
        condition->RegisterDoInitialize(this);
      }
    }
  }

  void OnDisabled() override {
    for (const Config& config : configs) {
      if (config.dpCondition) config.dpCondition->UnRegisterDoInitialize(this);
    }
    // Entries whose copy has been destroyed go first, so the loop below can use each remaining
    // copy unchecked.
    m_InstanceMap.RemoveIf([](const auto& entry) { return !entry.second.copy; });
    for (auto& [name, instance] : m_InstanceMap) {
      if (!instance.shown) continue;
      instance.copy->SetActive(false);
      instance.shown = false;
    }
    m_ConditionValueChangeCallbackMap.clear();
  }

  /// Each entry follows its own condition, even where two share a provider.
  void OnConditionInit(size_t entry) {
    const Config& config = configs[entry];
    if (!config.dpCondition) return UpdateSubObjectState(config.templateRef, true);
    // A rebuilt provider may hold another value object, so the old subscription is dropped before
    // the value is read again.
    m_ConditionValueChangeCallbackMap[entry] = {};
    const Ptr<Boolean> value = As<Boolean>(config.dpCondition->Value());
    // A value that is missing or not a Boolean counts as false.
    if (!value) return UpdateSubObjectState(config.templateRef, false);
    m_ConditionValueChangeCallbackMap[entry] =
        value->OnValueChanged.Subscribe(this, [this, entry](Ptr<Object>, const bool& old, const bool& now) {
          // The index is checked because configs is public and may have shrunk since the
          // subscription was made.
          if (old != now && entry < configs.size()) UpdateSubObjectState(configs[entry].templateRef, now);
        });
    UpdateSubObjectState(config.templateRef, value->Value());
  }

  void UpdateSubObjectState(const DataProviderReference::Reference& templateRef, bool show) {
    const std::string& name = templateRef.template_;
    if (name.empty()) return;
    // A copy destroyed elsewhere counts as absent: showing makes a new one, hiding just forgets
    // the entry.
    if (Instance* instance = m_InstanceMap.Find(name); instance && instance->copy) {
      if (instance->shown == show) return;
      instance->copy->SetActive(show);
      instance->shown = show;
      return;
    }
    // Hiding a part that was never shown loads nothing.
    if (!show) {
      m_InstanceMap.Remove(name);
      return;
    }
    const Ref<Template> original = AssetManager::LoadAsset<Template>(name);
    if (!original) return;
    const Ptr<SceneObject> copy = original->Instantiate(Owner());
    copy->SetActive(true);
    // Recorded before its inputs are bound, so an update arriving during the binding would find
    // this copy and not make a second.
    m_InstanceMap.Set(name, {copy, true});
    DataProviderReference::BindInputs(copy, templateRef.dataProviders, Inactive::Include);
  }

  // Keyed by template name, so entries that name the same template share one copy.
  OrderedMap<std::string, Instance> m_InstanceMap;
  /// By entry.
  std::vector<Subscription> m_ConditionValueChangeCallbackMap;
};

DESCRIBE(SubObjectLoader::Config, "Project.Runtime.SubObjectLoader")
    .Field(FIELD(dpCondition))
    .Field(FIELD(templateRef));
DESCRIBE(SubObjectLoader, "Project.Runtime").Field(FIELD(configs));

}  // namespace project
