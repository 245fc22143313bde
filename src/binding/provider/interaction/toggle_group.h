#pragma once

#include "binding/base/source_type.h"
#include "binding/common.h"
#include "binding/provider/storage/storage.h"

namespace binding {

/// One toggle for each element of a list, or each key of a dictionary, by its plain value. At most one is on, and its
/// key is written into a storage; with none on, the storage is empty.
class DPToggleGroup
    : public WithSourceType<DataProviderOf<Dictionary<Any, Boolean>>, ICollectionList, ICollectionDictionary> {
  REFLECTED(DPToggleGroup);

 public:
  Input<> dataProvider;
  Input<Object, DPStorage> storage;
  bool notAllowEmpty = false;

  /// Makes the toggle if there is none, and returns it. None while the group has no value.
  Ref<Boolean> SwitchOn(const Any& key);
  /// Does nothing if `notAllowEmpty`.
  void SwitchOff();

 private:
  using Toggles = Dictionary<Any, Boolean>;

  Ref<Object> Initialize() override;
  void Dispose() override;
  void OnEachItemAdd(const ItemEvent& item) override;
  void OnEachItemDeleted(const ItemEvent& item) override;
  void OnEachValueChange(const ValueChange& change) override;

  /// What an item's key comes from: a plain value, an observable, or nothing.
  Any KeySource(const Reference& key, const Ref<Object>& element) const;
  /// Adds a toggle that is off, and returns its key.
  Any AddToggle(Toggles& toggles, const Any& keySource);
  Ref<Boolean> SwitchOn(Toggles& toggles, const Any& key);
  void SwitchOnIfRequired(const Any& key);
  Any StoredKey() const { return storage->GetValue(); }
  Any EmptyKey() const;
  void ClearStorage() { storage.Provider()->SetBoxedValue({}); }

  /// The key that each observable stands for: one that has left may be recycled before its event is heard.
  OrderedMap<Ref<Object>, Any> m_KeyOf;
};

}  // namespace binding
