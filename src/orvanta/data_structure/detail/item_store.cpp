#include "orvanta/data_structure/detail/item_store.h"

#include "orvanta/data_structure/detail/slot.h"

namespace orvanta {
namespace {

class ListStore final : public ItemStore {
 public:
  explicit ListStore(Object* holder) : ItemStore(holder) {}
  ~ListStore() override {
    for (Slot* slot : m_Slots) delete slot;
  }

  int Count() const override { return static_cast<int>(m_Slots.size()); }

  const Ref<Object>* Find(const Reference& key) const override {
    const int index = key.int32Value();
    return index >= 0 && index < Count() ? &m_Slots[index]->Element() : nullptr;
  }

 private:
  /// Owned. Plain pointers, since a removal then closes its gap with one block move.
  using Slots = std::vector<Slot*>;

  Slots::iterator PlaceOf(const ItemChange& change) { return m_Slots.begin() + change.key.int32Value(); }

  std::unique_ptr<ItemStore> NewLike(Object* holder) const override { return NewList(holder); }

  void Insert(const ItemChange& change) override {
    m_Slots.insert(PlaceOf(change), new Slot);
    Replace(change);
  }
  void Remove(ItemChange& change) override {
    delete *PlaceOf(change);
    m_Slots.erase(PlaceOf(change));
  }
  void Replace(const ItemChange& change) override { (*PlaceOf(change))->Hold(m_Holder, change.added); }

  bool RemoveRun(std::span<ItemChange> removals) override {
    const auto position = [](const ItemChange& change) { return change.key.int32Value(); };
    if (std::ranges::adjacent_find(removals, std::less_equal{}, position) != removals.end()) return false;
    for (ItemChange& change : removals) {
      Slot*& slot = *PlaceOf(change);
      change.removed = slot->Element();
      delete std::exchange(slot, nullptr);
    }
    std::erase(m_Slots, nullptr);
    return true;
  }

  void AppendTo(CollectionItems& items) const override {
    for (int index = 0; index < Count(); ++index) items.push_back({Reference::New(index), m_Slots[index]->Element()});
  }

  Slots m_Slots;
};

/// A hash table whose entries are chained in their order, so that a removal can be taken back in place at once.
class DictionaryStore final : public ItemStore {
 public:
  explicit DictionaryStore(Object* holder) : ItemStore(holder) {}

  int Count() const override { return static_cast<int>(m_Entries.size()); }

  const Ref<Object>* Find(const Reference& key) const override {
    const auto found = m_Entries.find(key);
    return found == m_Entries.end() ? nullptr : &found->second.slot.Element();
  }

 private:
  struct Entry {
    Slot slot;
    const Reference* key = nullptr;
    Entry* previous = this;
    Entry* next = this;
  };

  std::unique_ptr<ItemStore> NewLike(Object* holder) const override { return NewDictionary(holder); }

  void Insert(const ItemChange& change) override {
    Entry& next = change.successor.IsDefault() ? m_End : m_Entries.at(change.successor);
    auto& [key, entry] = *m_Entries.try_emplace(change.key).first;
    entry.key = &key;
    entry.previous = next.previous;
    entry.next = &next;
    entry.previous->next = next.previous = &entry;
    entry.slot.Hold(m_Holder, change.added, &key);
  }

  void Remove(ItemChange& change) override {
    const auto found = m_Entries.find(change.key);
    Entry& entry = found->second;
    change.successor = entry.next == &m_End ? Reference() : *entry.next->key;
    entry.previous->next = entry.next;
    entry.next->previous = entry.previous;
    m_Entries.erase(found);
  }

  void Replace(const ItemChange& change) override {
    Entry& entry = m_Entries.at(change.key);
    entry.slot.Hold(m_Holder, change.added, entry.key);
  }

  void AppendTo(CollectionItems& items) const override {
    for (const Entry* entry = m_End.next; entry != &m_End; entry = entry->next) {
      items.push_back({*entry->key, entry->slot.Element()});
    }
  }

  std::unordered_map<Reference, Entry, ItemKeyHash, ItemKeyEqual> m_Entries;
  Entry m_End;
};

}  // namespace

ItemChange ItemChange::Inverse() const {
  const Kind opposite = kind == Kind::Insert ? Kind::Remove : kind == Kind::Remove ? Kind::Insert : Kind::Replace;
  return {.kind = opposite, .silent = silent, .key = key, .added = removed, .successor = successor};
}

std::unique_ptr<ItemStore> ItemStore::NewList(Object* holder) { return std::make_unique<ListStore>(holder); }

std::unique_ptr<ItemStore> ItemStore::NewDictionary(Object* holder) {
  return std::make_unique<DictionaryStore>(holder);
}

void ItemStore::Apply(ItemChange& change) {
  m_Items.reset();
  if (change.kind == ItemChange::Kind::Insert) return Insert(change);
  change.removed = *Find(change.key);
  if (change.kind == ItemChange::Kind::Remove) return Remove(change);
  Replace(change);
}

void ItemStore::ApplyRemovals(std::span<ItemChange> removals) {
  m_Items.reset();
  if (RemoveRun(removals)) return;
  for (ItemChange& change : removals) Apply(change);
}

const std::shared_ptr<const CollectionItems>& ItemStore::Items() {
  if (!m_Items) {
    auto items = std::make_shared<CollectionItems>();
    items->reserve(Count());
    AppendTo(*items);
    m_Items = std::move(items);
  }
  return m_Items;
}

std::unique_ptr<ItemStore> ItemStore::CopyForReaders() {
  std::unique_ptr<ItemStore> copy = NewLike(nullptr);
  for (const auto& [key, element] : *Items()) copy->Insert(ItemChange::Insert(key, element));
  return copy;
}

}  // namespace orvanta
