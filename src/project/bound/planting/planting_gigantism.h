// A planted field shows its crop as a giant while its entity's PLANTING_GIGANTISM is true.
#pragma once

#include "binding/base/data_rendering.h"
#include "binding/renderer/template_load.h"
#include "orvanta/data_structure/dictionary.h"
#include "orvanta/data_structure/scalar.h"
#include "project/common.h"

namespace display {
class Animator;
}  // namespace display

namespace tarnwick {
class Entity;
}  // namespace tarnwick

namespace project {

/// Drives an animator bool, holding a value back until the animator runs; a later value replaces a waiting one.
class PlantingGigantismAnimatorController : public Component {
  REFLECTED(PlantingGigantismAnimatorController);

 public:
  Weak<Animator> animator;
  std::string parameterName;

  void SetState(bool state);
  /// Applies the waiting value once the animator runs, trying again each frame until then.
  void Do();

 private:
  std::optional<bool> m_State;
};

/// Beside a field's display loader: follows PLANTING_GIGANTISM on the field's entity, waiting for the property when it
/// is not there yet, and hands it to the animator holder in the loaded display.
class PlantingGigantismController : public Component, public binding::IDataRendering {
  REFLECTED(PlantingGigantismController);

 public:
  /// The field's entity uid.
  Weak<binding::DataProvider> dataProvider;

  /// The loader's callback for each display it has wired; with no loader, a refresh.
  void Handle(Ptr<binding::DRTemplateLoad> loader, Ptr<SceneObject> obj);

  void ReInitializingStart(Ptr<binding::DataProvider>) override {}
  void ReInitializing(Ptr<binding::DataProvider>) override {}
  void ReInitializingEnd(Ptr<binding::DataProvider>) override {}
  void ReDoInitializeFrom(Ptr<binding::DataProvider> sourceProvider) override;

  void OnItemAdd(Ptr<Object> map, const int64_t& key, const Ref<Object>& value);
  void OnDynamicPropertyChanged(Ptr<Object> value, const bool& old, const bool& now);

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  Ref<tarnwick::Entity> Entity() const;
  void Resolve();
  void Follow(Ref<Boolean> value);
  void Unsubscribe();
  void Refresh();

  Weak<SceneObject> m_Display;
  Ref<Boolean> m_RegisterBoolValue;
  Ref<Dictionary<int64_t, Object>> m_RegisterMapValue;
  Subscription m_MapSubscription, m_ValueSubscription;
  const binding::DRTemplateLoad::InstanceCallback m_Handle{this, &Self::Handle};
};

}  // namespace project
