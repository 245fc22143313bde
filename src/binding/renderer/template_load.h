#pragma once

#include "binding/base/data_consumer.h"
#include "binding/common.h"
#include "orvanta/data_structure/scalar.h"

namespace engine {
class Template;
}  // namespace engine

namespace binding {

class DPStorage;

/// Keeps one instance of a template as its child while a flag is true, wired to providers of its own.
class DRTemplateLoad : public ValueRenderer {
  REFLECTED(DRTemplateLoad);

 public:
  /// (renderer, instance)
  using InstanceCallback = Callback<void(Ptr<DRTemplateLoad>, Ptr<SceneObject>)>;

  Input<Boolean> statusProvider;
  Input<String> templateProvider;
  /// For the instance's inputs and outputs, in order.
  std::vector<Input<>> dataProviders;
  std::vector<Weak<DPStorage>> referencedStorages;
  bool destroySpriteWhenFalse = true;

  /// Adds or removes a callback that is told of each instance once it is wired; of the present one, at once.
  void Handle(const InstanceCallback& callback, bool isRegister);

 private:
  void Initialize() override;
  void Execute() override;

  bool IsUnwanted() const { return destroySpriteWhenFalse && !statusProvider.Or(false); }
  void DestroyInstance();
  void LoadTemplate();
  void OnLoaded(Ref<Template> original);

  Weak<SceneObject> m_SceneObject;
  Event<Ptr<DRTemplateLoad>, Ptr<SceneObject>> m_HandleCallback;
};

}  // namespace binding
