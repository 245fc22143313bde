/*
 * Carries values into and out of a loaded instance. BindInputs points the instance's DPReferences
 * at the loader's providers, and each then offers its provider's object as its own. BindOutputs
 * gives each DPReferenced a storage to copy its source's value into. Both pair by position, so the
 * order of components in the hierarchy decides which value goes where.
 */
#include "binding/provider/general/reference.h"

#include "binding/base/value_types.h"
#include "binding/provider/storage/storage.h"
#include "engine/assets/template.h"
#include "orvanta/drawer/attributes.h"
#include "orvanta/utility/base_utility.h"

namespace binding {

DESCRIBE(DPReferenceBase, "Tarnwick.DataProvider")
    .Implements<ISourceDataType>()
    .Field(FIELD(typeName))
    .Relied(FIELD(dataProvider));
DESCRIBE(DPReference, "Tarnwick.DataProvider");
DESCRIBE(DPReferenced, "Tarnwick.DataProvider");
DESCRIBE(DataProviderReference, "Tarnwick.DataProvider").Field(FIELD(References));
DESCRIBE(DataProviderReference::Reference, "Tarnwick.DataProvider.DataProviderReference")
    .Field(FIELD(template_), AssetNameOf<Template>())
    .Field(FIELD(dataProviders));

const TypeInfo& DPReferenceBase::Type() const { return ValueTypeNamed(typeName); }

void DPReference::SetDataProvider(Ptr<DataProvider> provider) {
  if (!Same(dataProvider, provider)) {
    dataProvider = provider;
    ResetReferencedDataProviders();
  } else if (!provider || Same(Value(), provider->Value())) {
    return;
  }
  ReDoInitialize();
}

Ref<Object> DPReference::Initialize() {
  AddRecycleReference(dataProvider.Value());
  return dataProvider.Value();
}

// Releases the object that this reference holds, not the source's present one, which may already
// be another.
void DPReference::Dispose() { RemoveRecycleReference(CurrentValue()); }

void DPReferenced::SetReferenced(Ptr<DPStorage> provider, Ptr<SceneObject> obj) {
  if (Same(m_Referenced, provider) && Same(m_SceneObject, obj)) {
    if (!provider) return;
    // Nothing has moved, so only the copy into the storage is repeated.
    if (Same(Value(), provider->Value())) return OnValueChange();
  } else {
    // Rebound elsewhere: its source is asked for its value afresh.
    ResetReferencedDataProviders();
  }
  // Both must be set before ReDoInitialize, since Initialize reads them to decide on the first
  // copy.
  m_Referenced = provider;
  m_SceneObject = obj;
  ReDoInitialize();
  Announce();
}

Ref<Object> DPReferenced::Initialize() {
  if (!m_SceneObject || m_SceneObject->IsActive()) OnValueChange();
  Watch(dataProvider);
  return dataProvider.Value();
}

void DPReferenced::OnValueChange() {
  // Does nothing before a storage is bound, or once the weakly held storage is gone.
  if (m_Referenced) m_Referenced->SetValue(dataProvider.Value());
}

/// Assigns the value to itself, for those who hear every assignment. What a transaction holds is not ours to write.
void DPReferenced::Announce() {
  Ptr<Object> value = Value();
  if (value && !value->IsEnlisted()) BaseUtility::SetValue(value, value);
}

void DataProviderReference::BindInputs(Ptr<SceneObject> instance, std::span<const Input<>> providers,
                                       Inactive inactive) {
  Ptr<DataProviderReference> inputs = instance->FindComponent<DataProviderReference>();
  if (!inputs) {
    inputs = instance->AddComponent<DataProviderReference>();
    for (Ptr<DPReference> reference : instance->FindAllInChildren<DPReference>(inactive)) {
      // An unset source marks an input, and binding sets it. A second scan would miss the inputs
      // already bound, so the list is made once and kept on the root.
      if (!reference->dataProvider) inputs->References.push_back(reference);
    }
  }
  for (size_t i = 0; i < std::min(inputs->References.size(), providers.size()); ++i) {
    // An input that is gone keeps its place in the list, so the later ones still meet their own
    // providers.
    if (inputs->References[i]) inputs->References[i]->SetDataProvider(providers[i]);
  }
}

void DataProviderReference::BindOutputs(Ptr<SceneObject> instance, std::span<const Weak<DPStorage>> storages,
                                        Inactive inactive) {
  if (storages.empty()) return;
  // Outputs need no kept list: every DPReferenced counts as one, bound or not.
  const auto outputs = instance->FindAllInChildren<DPReferenced>(inactive);
  for (size_t i = 0; i < std::min(outputs.size(), storages.size()); ++i)
    outputs[i]->SetReferenced(storages[i], instance);
}

}  // namespace binding
