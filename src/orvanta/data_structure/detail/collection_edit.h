#pragma once

#include "orvanta/data_structure/detail/item_store.h"

namespace orvanta {

class Journal;

/// One operation on a collection. Changes are recorded and stored under the lock, and told after it.
class ICollection::Edit {
 public:
  explicit Edit(ICollection& collection) : m_Collection(&collection), m_Lock(collection.m_Mutex) {}

  /// The live contents, whoever asks.
  ItemStore& Store() const { return *m_Collection->m_Value; }
  bool HasHistory() const { return !m_Collection->m_History.empty(); }
  /// Whether an item event is due.
  bool Changed() const;
  /// Whether anything was applied, told as an item event or not: the value-changed event is due.
  bool Applied() const { return !m_Changes.empty(); }

  /// Comes before the first Apply. Throws when another thread's transaction holds the collection.
  void CheckHistoryThread();
  void Apply(ItemChange change);
  /// Makes room for that many more changes at once.
  void Reserve(size_t count) { m_Changes.reserve(m_Changes.size() + count); }
  /// Removals from the last position to the first, or of distinct keys.
  void ApplyRemovals(std::vector<ItemChange> removals);

  void Unlock();
  /// Raises the item events in the order of the changes, then the value-changed event.
  void Announce();

 private:
  const Ref<ICollection> m_Collection;  ///< A handler may drop the caller's reference.
  std::vector<ItemChange> m_Changes;
  std::unique_lock<std::recursive_mutex> m_Lock;
  Journal* m_Journal = nullptr;
};

/// Elements as the items of a setter or a bulk assignment.
class ICollection::ElementSource final : public ItemSource {
 public:
  explicit ElementSource(std::span<const CollectionItem> items) : m_Items(items) {}

  Ref<Object> Make(int index) const override { return m_Items[index].element; }
  bool Matches(int index, const Object& element) const override { return element.Equals(m_Items[index].element); }
  void Update(int index, Object& element) const override { element.Assign(m_Items[index].element); }
  bool IsAbsent(int index) const override { return !m_Items[index].element; }

 private:
  std::span<const CollectionItem> m_Items;
};

}  // namespace orvanta
