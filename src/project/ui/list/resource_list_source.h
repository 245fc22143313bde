// The base of the data sources behind the game's resource and formula lists.
#pragma once

#include "base/object/change.h"
#include "binding/base/data_rendering.h"
#include "binding/provider/storage/storage.h"
#include "project/ui/list/item_list.h"

namespace project {

/// Keeps a list of 64-bit keys for an item list. Its settings come from providers' values, and follow those values'
/// changes and the providers' rebuilds; its entry count may go to a storage for the screen to show. It lets go of all
/// of that when it is disposed, and at the latest when it is destroyed. Main thread only.
class KeyListDataSource : public Component, public IItemListDataSourceOf<int64_t>, public IDataRendering {
  REFLECTED(KeyListDataSource);

 public:
  const std::vector<int64_t>& DataList() const override { return m_List; }
  void Dispose() override;
  void ReDoInitializeFrom(Ptr<DataProvider> sourceProvider) override;

 protected:
  /// Registers with the required providers and with the count storage, if it is set; false, and nothing done, if a
  /// required one is missing. Call it first in Initialize.
  bool Begin(std::initializer_list<const Weak<DataProvider>*> required, const Weak<DPStorageForInt64>& count);
  /// Takes `setting` from the provider's value when that is a T, and follows it: when a change or a rebuild of the
  /// provider gives the setting another value, `changed` runs. A value of another class leaves the setting as it is.
  template <class T, class V>
  void Follow(const Weak<DataProvider>& provider, V& setting, std::function<void()> changed) {
    Followed& followed = m_Followed.emplace_back();
    followed.provider = &provider;
    followed.read = [this, &followed, &setting, changed = std::move(changed)](bool initial) {
      followed.subscription = {};
      const Weak<DataProvider>& source = *followed.provider;
      const Ptr<T> value = As<T>(source ? source->Value() : nullptr);
      if (!value) return;
      const auto changedSetting = Change(setting, static_cast<V>(value->Value()));
      followed.subscription = value->OnValueChanged.Subscribe(
          this, [&setting, changed](Ptr<Object>, const typename T::ValueType&, const typename T::ValueType& now) {
            if (Change(setting, static_cast<V>(now))) changed();
          });
      if (changedSetting && !initial) changed();
    };
    followed.read(true);
  }
  /// For what a subclass holds besides its settings.
  virtual void Release() {}

  /// OnListRebuild(false), then the count.
  void Announce();
  void WriteCount();
  std::vector<int64_t>& List() { return m_List; }
  bool Begun() const { return m_Begun; }

  void OnDestroyed() override { Dispose(); }

 private:
  struct Followed {
    const Weak<DataProvider>* provider = nullptr;
    std::function<void(bool initial)> read;
    Subscription subscription;
  };

  std::vector<int64_t> m_List;
  std::vector<Weak<DataProvider>> m_Registered;
  Weak<DPStorageForInt64> m_Count;
  std::deque<Followed> m_Followed;
  bool m_Begun = false;
};

}  // namespace project
