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
  void AppendElementsWhere(std::vector<Ref<Object>>& elements, bool (*keep)(const Object&)) const override {
    for (const Slot* slot : m_Slots) {
      if (const Ref<Object>& element = slot->Element(); element && keep(*element)) elements.push_back(element);
    }
  }

  Slots m_Slots;
};

/// A hash table whose entries are chained in their order, so that a removal can be taken back in place at once.
///
/// The table holds each entry's hash beside its address, so that a lookup reads one line of the table and the entry
/// it finds; a dictionary of up to five items keeps its table inside the store, and the entries of its first two items
/// as well, so that a small dictionary is one piece of memory.
class DictionaryStore final : public ItemStore {
 public:
  explicit DictionaryStore(Object* holder) : ItemStore(holder) { m_Buckets = m_Inline.data(); }
  ~DictionaryStore() override {
    for (Link* link = m_End.next; link != &m_End;) Free(static_cast<Entry*>(std::exchange(link, link->next)));
  }

  int Count() const override { return m_Count; }

  const Ref<Object>* Find(const Reference& key) const override {
    const Entry* entry = Lookup(key);
    return entry ? &entry->slot.Element() : nullptr;
  }

 private:
  /// The chain of entries in their order, which starts and ends at the store's own link.
  struct Link {
    Link* previous = this;
    Link* next = this;
  };
  struct Entry : Link {
    explicit Entry(Reference key) : key(std::move(key)) {}

    /// Ahead of the slot, which points at it until it is gone.
    const Reference key;
    Slot slot;
  };
  struct InlineEntry {
    alignas(Entry) std::byte bytes[sizeof(Entry)];
  };
  struct Bucket {
    size_t hash = 0;
    Entry* entry = nullptr;
  };
  static constexpr size_t kInlineBuckets = 7;
  /// Most dictionaries hold an item or two: their entries live in the store too.
  static constexpr int kInlineEntries = 2;

  std::unique_ptr<ItemStore> NewLike(Object* holder) const override { return NewDictionary(holder); }

  /// In a free place of the store if there is one, else on the heap.
  Entry* NewEntry(const Reference& key) {
    for (int index = 0; index < kInlineEntries; ++index) {
      if (m_InlineUsed & (1u << index)) continue;
      Entry* entry = new (m_InlineEntries[index].bytes) Entry(key);
      m_InlineUsed |= 1u << index;
      return entry;
    }
    return new Entry(key);
  }
  void Free(Entry* entry) {
    const uintptr_t offset = reinterpret_cast<uintptr_t>(entry) - reinterpret_cast<uintptr_t>(m_InlineEntries.data());
    if (offset >= sizeof m_InlineEntries) return delete entry;
    entry->~Entry();
    m_InlineUsed &= ~(1u << offset / sizeof(InlineEntry));
  }
  static Entry& EntryOf(Link* link) { return *static_cast<Entry*>(link); }

  /// A prime count of buckets: keys that follow each other, such as ids, sit in buckets that follow each other, and
  /// addresses, which share their low bits, still spread.
  size_t Home(size_t hash) const { return hash % m_Size; }
  size_t After(size_t place) const { return place + 1 == m_Size ? 0 : place + 1; }
  /// How many steps from `from` forward to `to`.
  size_t Steps(size_t from, size_t to) const { return to >= from ? to - from : to + m_Size - from; }
  static size_t PrimeFrom(size_t number) {
    const auto isPrime = [](size_t candidate) {
      for (size_t divisor = 3; divisor * divisor <= candidate; divisor += 2) {
        if (candidate % divisor == 0) return false;
      }
      return true;
    };
    for (number |= 1;; number += 2) {
      if (isPrime(number)) return number;
    }
  }

  /// The bucket that holds the key, or the empty one where it would go.
  size_t PlaceOf(const Reference& key, size_t hash) const {
    size_t place = Home(hash);
    for (; m_Buckets[place].entry; place = After(place)) {
      if (m_Buckets[place].hash == hash && m_Buckets[place].entry->key.IsSameKey(key)) break;
    }
    return place;
  }
  /// Looks no further than the farthest entry from its home: ids that follow each other fill one long run of buckets,
  /// which a missing key whose home lies in it would otherwise walk to its end.
  Entry* Lookup(const Reference& key) const {
    const size_t hash = ItemKeyHash()(key);
    size_t place = Home(hash);
    for (size_t steps = 0; steps <= m_Reach && m_Buckets[place].entry; ++steps, place = After(place)) {
      if (m_Buckets[place].hash == hash && m_Buckets[place].entry->key.IsSameKey(key)) return m_Buckets[place].entry;
    }
    return nullptr;
  }
  Entry& At(const Reference& key) const {
    Entry* entry = Lookup(key);
    if (!entry) throw std::out_of_range("No such key in the dictionary");
    return *entry;
  }

  void Grow() {
    const std::span<const Bucket> old(m_Buckets, m_Size);
    m_Size = PrimeFrom(2 * m_Size + 1);
    std::unique_ptr<Bucket[]> heap = std::make_unique<Bucket[]>(m_Size);
    m_Buckets = heap.get();
    m_Reach = 0;
    // The old buckets stay as they are until the new ones are filled: the inline ones, or the heap's until the end.
    for (const Bucket& bucket : old) {
      if (!bucket.entry) continue;
      size_t place = Home(bucket.hash);
      while (m_Buckets[place].entry) place = After(place);
      m_Buckets[place] = bucket;
      m_Reach = std::max(m_Reach, Steps(Home(bucket.hash), place));
    }
    m_Heap = std::move(heap);
  }

  void Insert(const ItemChange& change) override {
    // At most three quarters full.
    if (4 * (static_cast<size_t>(m_Count) + 1) > 3 * m_Size) Grow();
    Link& next = change.successor.IsDefault() ? m_End : At(change.successor);
    const size_t hash = ItemKeyHash()(change.key);
    Entry* entry = NewEntry(change.key);
    const size_t place = PlaceOf(change.key, hash);
    m_Buckets[place] = {hash, entry};
    m_Reach = std::max(m_Reach, Steps(Home(hash), place));
    ++m_Count;
    entry->previous = next.previous;
    entry->next = &next;
    entry->previous->next = next.previous = entry;
    entry->slot.Hold(m_Holder, change.added, &entry->key);
  }

  void Remove(ItemChange& change) override {
    size_t place = PlaceOf(change.key, ItemKeyHash()(change.key));
    Entry* entry = m_Buckets[place].entry;
    change.successor = entry->next == &m_End ? Reference() : EntryOf(entry->next).key;
    entry->previous->next = entry->next;
    entry->next->previous = entry->previous;
    // Closes the gap: each later entry of the run that would be found from the freed bucket moves into it. One further
    // from the gap than any entry sits from its home has its home after the gap, as have all beyond it; moving entries
    // nearer their homes keeps that bound.
    m_Buckets[place] = {};
    for (size_t later = After(place); m_Buckets[later].entry && Steps(place, later) <= m_Reach; later = After(later)) {
      if (Steps(Home(m_Buckets[later].hash), later) >= Steps(place, later)) {
        m_Buckets[place] = std::exchange(m_Buckets[later], {});
        place = later;
      }
    }
    --m_Count;
    Free(entry);
  }

  void Replace(const ItemChange& change) override {
    Entry& entry = At(change.key);
    entry.slot.Hold(m_Holder, change.added, &entry.key);
  }

  void AppendTo(CollectionItems& items) const override {
    for (Link* link = m_End.next; link != &m_End; link = link->next) {
      items.push_back({EntryOf(link).key, EntryOf(link).slot.Element()});
    }
  }
  void AppendElementsWhere(std::vector<Ref<Object>>& elements, bool (*keep)(const Object&)) const override {
    for (const Link* link = m_End.next; link != &m_End; link = link->next) {
      const Ref<Object>& element = static_cast<const Entry*>(link)->slot.Element();
      if (element && keep(*element)) elements.push_back(element);
    }
  }

  // These two fill the padding at the end of the base. What a lookup reads comes next, near the start of the store.
  int m_Count = 0;
  uint32_t m_InlineUsed = 0;  ///< A bit for each inline entry that is in use.
  Bucket* m_Buckets = nullptr;
  size_t m_Size = kInlineBuckets;
  /// At least the most steps that any entry sits from its home bucket.
  size_t m_Reach = 0;
  std::array<Bucket, kInlineBuckets> m_Inline{};
  std::unique_ptr<Bucket[]> m_Heap;
  Link m_End;
  std::array<InlineEntry, kInlineEntries> m_InlineEntries;
};
static_assert(sizeof(DictionaryStore) <= ItemStore::kDictionaryBytes);

}  // namespace

ItemChange ItemChange::Inverse() const {
  const Kind opposite = kind == Kind::Insert ? Kind::Remove : kind == Kind::Remove ? Kind::Insert : Kind::Replace;
  return {.kind = opposite, .silent = silent, .key = key, .added = removed, .successor = successor};
}

std::unique_ptr<ItemStore> ItemStore::NewList(Object* holder, void* /*space*/) {
  return std::unique_ptr<ItemStore>(new ListStore(holder));
}

std::unique_ptr<ItemStore> ItemStore::NewDictionary(Object* holder, void* space) {
  if (!space) return std::unique_ptr<ItemStore>(new DictionaryStore(holder));
  std::unique_ptr<ItemStore> store(new (space) DictionaryStore(holder));
  store->m_InPlace = true;
  return store;
}

void ItemStore::operator delete(ItemStore* store, std::destroying_delete_t) {
  const bool inPlace = store->m_InPlace;
  store->~ItemStore();
  if (!inPlace) ::operator delete(store);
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
