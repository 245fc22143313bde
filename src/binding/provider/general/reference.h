// The providers that carry values across the boundary of a loaded template or form.
#pragma once

#include "binding/base/data_provider.h"
#include "binding/common.h"

namespace binding {

class DPStorage;

/// Offers the very object of its source, under the class that `typeName` declares.
class DPReferenceBase : public DataProvider, public ISourceDataType {
  REFLECTED(DPReferenceBase);

 public:
  std::string typeName;
  Input<> dataProvider;

  const TypeInfo& Type() const override;
  Types SourceType() const override { return {&Type()}; }
};

/// A template's input. Its `dataProvider` is left unset, for the loader to fill.
class DPReference : public DPReferenceBase {
  REFLECTED(DPReference);

 public:
  void SetDataProvider(Ptr<DataProvider> provider);

 private:
  Ref<Object> Initialize() override;
  void Dispose() override;
  void OnFirstFrame() override { Value(); }
};

/// A template's output: it copies its source's value into a storage of the loader.
class DPReferenced : public DPReferenceBase {
  REFLECTED(DPReferenced);

 public:
  /// While `obj`, the root of what was loaded, is inactive, the first copy waits for a change.
  void SetReferenced(Ptr<DPStorage> provider, Ptr<SceneObject> obj);

 private:
  Ref<Object> Initialize() override;
  void OnValueChange() override;
  void OnFirstFrame() override { Announce(); }
  void Announce();

  Weak<DPStorage> m_Referenced;
  Weak<SceneObject> m_SceneObject;
};

/// On the root of a loaded instance: which of its DPReferences are inputs. Once bound, they no longer show it.
class DataProviderReference : public Component {
  REFLECTED(DataProviderReference);

 public:
  /// What a loader is to load, and the providers for its inputs.
  struct Reference {
    RECORD(Reference);

    std::string template_;
    std::vector<Input<>> dataProviders;
  };

  std::vector<Weak<DPReference>> References;

  /// Points the instance's inputs at the providers, in hierarchy order and as far as both reach.
  static void BindInputs(Ptr<SceneObject> instance, std::span<const Input<>> providers, Inactive inactive);
  /// The same for its outputs.
  static void BindOutputs(Ptr<SceneObject> instance, std::span<const Weak<DPStorage>> storages, Inactive inactive);
};

}  // namespace binding
