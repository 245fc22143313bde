/*
 * Keeps a dictionary of toggles in step with a source collection, and a storage in step with the
 * toggle that is on. Initialize builds the toggles and makes the first choice; the item handlers
 * then follow the collection, while OnEachValueChange hears both the items' observables and the
 * storage. SwitchOn and SwitchOff write toggles and storage together.
 */
#include "binding/provider/interaction/toggle_group.h"

namespace binding {

DESCRIBE(DPToggleGroup, "Tarnwick.DataProvider")
    .Relied(FIELD(dataProvider), DataProviderBySourceDataTypeAttribute{})
    .Relied(FIELD(storage))
    .Field(FIELD(notAllowEmpty));

Ref<Object> DPToggleGroup::Initialize() {
  auto toggles = Toggles::New();
  Ptr<ICollection> source = As<ICollection>(dataProvider.Value());
  if (!source) return toggles;

  const auto items = source->Items();
  for (const CollectionItem& item : *items) AddToggle(*toggles, KeySource(item.key, item.element));
  // If a fresh object of the storage's type holds 0, the source [5, 0] starts with 0 on. With [5,
  // 8], `notAllowEmpty` puts 5 on, and otherwise none is on.
  if (toggles->ContainsKey(EmptyKey())) {
    SwitchOn(*toggles, EmptyKey());
  } else if (notAllowEmpty && toggles->Count() > 0) {
    SwitchOn(*toggles, toggles->Keys().front());
  } else {
    ClearStorage();
  }
  WatchItems(dataProvider);
  Watch(storage);
  return toggles;
}

void DPToggleGroup::Dispose() {
  RecycleElements(Result());
  m_KeyOf.Clear();
}

Any DPToggleGroup::EmptyKey() const { return Cast<Object>(storage->GetTypeInfo().Create())->GetValue(); }

Any DPToggleGroup::KeySource(const Reference& key, const Ref<Object>& element) const {
  // A list is keyed by its elements, a dictionary by its keys.
  return Is<ICollectionList>(dataProvider.Value()) ? Any(element) : key.GetValue();
}

Any DPToggleGroup::AddToggle(Toggles& toggles, const Any& keySource) {
  const Ref<Object> observable = As<Object>(keySource.Object());
  const Any key = observable ? observable->GetValue() : keySource;
  // Registered even if the observable holds no value yet: it gets no toggle now, but can gain one
  // through OnEachValueChange.
  RegisterChangeEvent(observable);
  if (observable) m_KeyOf.Set(observable, key);
  if (key.HasValue()) toggles.SetItem(key, false);
  return key;
}

Ref<Boolean> DPToggleGroup::SwitchOn(const Any& key) { return Value() ? SwitchOn(*Result(), key) : nullptr; }

// Takes the dictionary as a parameter because Initialize calls it before its new one has become
// Result().
Ref<Boolean> DPToggleGroup::SwitchOn(Toggles& toggles, const Any& key) {
  storage.Provider()->SetBoxedValue(key);  // first, since it refuses a key of the wrong type
  if (!toggles.ContainsKey(key)) toggles.SetItem(key, false);
  const Ref<Boolean> chosen = toggles.GetItem(key);
  // The others go off before the chosen one goes on, so that no listener sees two on at once.
  for (const Ref<Boolean>& toggle : toggles.Values()) {
    if (!Same(toggle, chosen)) toggle->SetValue(false);
  }
  chosen->SetValue(true);
  return chosen;
}

void DPToggleGroup::SwitchOff() {
  if (notAllowEmpty || !Value()) return;
  for (const Ref<Boolean>& toggle : Result()->Values()) toggle->SetValue(false);
  ClearStorage();
}

void DPToggleGroup::SwitchOnIfRequired(const Any& key) {
  // A count of 1 means that the toggle just added is the only one. When 8 joins 5, the choice
  // stays as it was.
  if (notAllowEmpty && Result()->Count() == 1 && key.HasValue()) SwitchOn(*Result(), key);
}

void DPToggleGroup::OnEachItemAdd(const ItemEvent& item) {
  const Ptr<ICollectionList> list = As<ICollectionList>(item.obj);
  if (list && !list->Contains(item.Element())) return;  // gone again, and perhaps recycled
  SwitchOnIfRequired(AddToggle(*Result(), KeySource(item.key, item.Element())));
}

void DPToggleGroup::OnEachItemDeleted(const ItemEvent& item) {
  const Any keySource = KeySource(item.key, item.Element());
  const Ref<Object> observable = As<Object>(keySource.Object());
  const Any key = observable ? m_KeyOf.GetOr(observable) : keySource;
  if (!key.HasValue()) return;
  UnRegisterChangeEvent(observable);
  m_KeyOf.Remove(observable);
  Recycle(Result()->DelItem(key));
  // Losing a toggle that was not chosen leaves the storage alone. If 5 was chosen and leaves [5,
  // 8], the storage is cleared, and `notAllowEmpty` then puts 8 on.
  if (!key.Equals(StoredKey())) return;
  ClearStorage();
  if (notAllowEmpty && Result()->Count() > 0) SwitchOn(*Result(), Result()->Keys().front());
}

void DPToggleGroup::OnEachValueChange(const ValueChange& change) {
  const Any key = change.value.GetValue();
  if (Any* known = m_KeyOf.Find(change.obj)) *known = key;
  const bool hasToggle = Result()->ContainsKey(key);
  // Clearing the storage is heard here too, and must not create a toggle for the empty key.
  if (!hasToggle && key.Equals(EmptyKey())) return;
  // The storage may have come back to its old key by now; that is no reason to clear it.
  if (!Same(change.obj, storage.Value()) && change.oldValue.GetValue().Equals(StoredKey())) ClearStorage();
  if (!hasToggle) SwitchOnIfRequired(AddToggle(*Result(), key));
}

}  // namespace binding
