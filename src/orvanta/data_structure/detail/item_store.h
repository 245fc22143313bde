#pragma once

#include <new>

#include "orvanta/data_structure/collection.h"

namespace orvanta {

/// One step in the life of a collection, with all that is needed to take it back.
struct ItemChange {
  enum class Kind : uint8_t { Insert, Remove, Replace };

  static ItemChange Insert(Reference key, Ref<Object> element) {
    return {.kind = Kind::Insert, .key = std::move(key), .added = std::move(element)};
  }
  static ItemChange Remove(Reference key) { return {.kind = Kind::Remove, .key = std::move(key)}; }
  static ItemChange Replace(Reference key, Ref<Object> element, bool silent = false) {
    return {.kind = Kind::Replace, .silent = silent, .key = std::move(key), .added = std::move(element)};
  }

  ItemChange Inverse() const;

  Kind kind;
  bool silent = false;  ///< Raises no item event.
  Reference key;
  Ref<Object> added;
  Ref<Object> removed;  ///< Filled in by the store.
  Reference successor;  ///< In a dictionary, the key that follows; empty at the end. Filled in for a removal.
};

/// The contents of a collection, without locks, events or history.
class ItemStore {
 public:
  /// `holder` is the collection that the elements belong to; a copy for readers has none.
  static std::unique_ptr<ItemStore> NewList(Object* holder, void* space = nullptr);
  /// Made in `space`, if given, which must hold kDictionaryBytes and outlive the store; else on the heap.
  static std::unique_ptr<ItemStore> NewDictionary(Object* holder, void* space = nullptr);
  static constexpr size_t kDictionaryBytes = 384;

  virtual ~ItemStore() = default;
  /// A store made in its collection's own memory is destroyed there, and only one on the heap is freed.
  void operator delete(ItemStore* store, std::destroying_delete_t);

  virtual int Count() const = 0;
  /// Null when there is no such key; a position of a list may exist and hold nothing.
  virtual const Ref<Object>* Find(const Reference& key) const = 0;

  /// The change must fit the contents: a new key for an insertion, a present one otherwise.
  void Apply(ItemChange& change);
  /// Removals, each of a key that is present when its turn comes. A list takes a run from its last position to its
  /// first in one pass, where one at a time would move the rest down again for each.
  void ApplyRemovals(std::span<ItemChange> removals);
  /// The contents in order. Made once after each change, and never changed, so a walk needs no lock.
  const std::shared_ptr<const CollectionItems>& Items();
  /// The elements in order that `keep` takes, read in place: no snapshot is made.
  virtual void AppendElementsWhere(std::vector<Ref<Object>>& elements, bool (*keep)(const Object&)) const = 0;
  std::unique_ptr<ItemStore> CopyForReaders();
  std::unique_ptr<ItemStore> NewEmpty() const { return NewLike(m_Holder); }

 protected:
  explicit ItemStore(Object* holder) : m_Holder(holder) {}

  virtual std::unique_ptr<ItemStore> NewLike(Object* holder) const = 0;
  virtual void Insert(const ItemChange& change) = 0;
  virtual void Remove(ItemChange& change) = 0;
  virtual void Replace(const ItemChange& change) = 0;
  /// False to have the removals applied one by one.
  virtual bool RemoveRun(std::span<ItemChange>) { return false; }
  virtual void AppendTo(CollectionItems& items) const = 0;

  Object* const m_Holder;

 private:
  std::shared_ptr<const CollectionItems> m_Items;
  /// Last, so that a store's own fields may fill the padding after it.
  bool m_InPlace = false;
};

/// Keys are the same when they are equal plain values or the very same object.
struct ItemKeyHash {
  size_t operator()(const Reference& key) const { return key.GetHashCode(); }
};
struct ItemKeyEqual {
  bool operator()(const Reference& a, const Reference& b) const { return a.IsSameKey(b); }
};

}  // namespace orvanta
