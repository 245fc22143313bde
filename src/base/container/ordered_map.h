// A hash map and a hash set that iterate in insertion order and remove in constant time. Entries never move, so
// references to them stay valid. Adding or removing during a walk makes the walk throw.
#pragma once

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "base/object/error.h"

namespace base {
namespace detail {

/// The buckets and the order, knowing nothing of keys.
class OrderedLinks {
 public:
  struct Node {
    Node* previous;
    Node* next;
    Node* nextInBucket;
    size_t hash;
  };

  size_t Size() const { return m_Size; }
  bool Empty() const { return m_Size == 0; }

 protected:
  /// Where to look for a hash: along the bucket's chain, or, in a table too small to have buckets, along the order.
  Node* FirstCandidate(size_t hash) const { return m_Buckets.empty() ? m_First : m_Buckets[BucketIndex(hash)]; }
  Node* NextCandidate(const Node* node) const { return m_Buckets.empty() ? node->next : node->nextInBucket; }
  /// Links the node before `successor`, or last when that is null.
  void Link(Node* node, Node* successor);
  void Unlink(Node* node);
  /// Empties the table and returns the old chain of nodes.
  Node* UnlinkAll();
  void Swap(OrderedLinks& other) noexcept;
  void RequireUnchanged(size_t version) const;

  Node* m_First = nullptr;
  Node* m_Last = nullptr;
  size_t m_Version = 0;

 private:
  /// Most tables are this small, and then a search along the order is as quick as the buckets, and costs no storage.
  static constexpr size_t kUnhashedSize = 4;

  size_t BucketIndex(size_t hash) const { return (hash * 0x9E3779B97F4A7C15u >> 32) & (m_Buckets.size() - 1); }

  std::vector<Node*> m_Buckets;
  size_t m_Size = 0;
};

/// What the map and the set share. An Item is the key itself, or a pair that starts with it.
template <class K, class Item>
class OrderedTable : public OrderedLinks {
 protected:
  struct Entry : Node {
    template <class... Parts>
    explicit Entry(Parts&&... parts) : item(std::forward<Parts>(parts)...) {}
    Item item;
  };

 public:
  template <class Seen>
  class Iterator {
   public:
    using value_type = std::remove_const_t<Seen>;
    using difference_type = std::ptrdiff_t;
    using reference = Seen&;
    using pointer = Seen*;
    using iterator_category = std::forward_iterator_tag;

    Iterator() = default;
    Iterator(const OrderedTable* table, Node* node) : m_Table(table), m_Node(node), m_Version(table->m_Version) {}

    Seen& operator*() const { return static_cast<Entry*>(m_Node)->item; }
    Seen* operator->() const { return &**this; }
    Iterator& operator++() {
      m_Table->RequireUnchanged(m_Version);
      m_Node = m_Node->next;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const Iterator& other) const { return m_Node == other.m_Node; }

   private:
    const OrderedTable* m_Table = nullptr;
    Node* m_Node = nullptr;
    size_t m_Version = 0;
  };
  using value_type = std::remove_const_t<Item>;
  using iterator = Iterator<Item>;
  using const_iterator = Iterator<const Item>;

  OrderedTable() = default;
  OrderedTable(const OrderedTable& other) : OrderedTable() {
    for (const Item& item : other) Insert(nullptr, item);
  }
  OrderedTable(OrderedTable&& other) noexcept { Swap(other); }
  OrderedTable& operator=(OrderedTable other) noexcept {
    Swap(other);
    return *this;
  }
  ~OrderedTable() { Clear(); }

  iterator begin() { return {this, m_First}; }
  iterator end() { return {this, nullptr}; }
  const_iterator begin() const { return {this, m_First}; }
  const_iterator end() const { return {this, nullptr}; }

  const Item& First() const { return Existing(m_First).item; }
  const Item& Last() const { return Existing(m_Last).item; }
  bool Contains(const K& key) const { return Lookup(key) != nullptr; }

  /// A copy, for a walk that changes the table.
  std::vector<K> Keys() const {
    std::vector<K> keys;
    keys.reserve(Size());
    for (const Item& item : *this) keys.push_back(KeyOf(item));
    return keys;
  }

  bool Remove(const K& key) {
    Entry* entry = Lookup(key);
    if (entry) Erase(entry);
    return entry != nullptr;
  }

  template <class Predicate>
  size_t RemoveIf(Predicate predicate) {
    std::vector<K> doomed;
    for (const Item& item : *this) {
      if (predicate(item)) doomed.push_back(KeyOf(item));
    }
    for (const K& key : doomed) Remove(key);
    return doomed.size();
  }

  void Clear() {
    for (Node* node = UnlinkAll(); node;) delete static_cast<Entry*>(std::exchange(node, node->next));
  }

 protected:
  static const K& KeyOf(const Item& item) {
    if constexpr (std::is_same_v<Item, const K>) {
      return item;
    } else {
      return item.first;
    }
  }
  static Entry& Existing(Node* node) {
    if (!node) ThrowMissingKey();
    return static_cast<Entry&>(*node);
  }

  Entry* Lookup(const K& key) const {
    const size_t hash = std::hash<K>()(key);
    for (Node* node = FirstCandidate(hash); node; node = NextCandidate(node)) {
      auto* entry = static_cast<Entry*>(node);
      if (node->hash == hash && std::equal_to<K>()(KeyOf(entry->item), key)) return entry;
    }
    return nullptr;
  }

  template <class... Parts>
  Entry* Insert(Node* successor, Parts&&... parts) {
    auto* entry = new Entry(std::forward<Parts>(parts)...);
    entry->hash = std::hash<K>()(KeyOf(entry->item));
    Link(entry, successor);
    return entry;
  }

  void Erase(Entry* entry) {
    Unlink(entry);
    delete entry;
  }
};

}  // namespace detail

template <class K, class V>
class OrderedMap : public detail::OrderedTable<K, std::pair<const K, V>> {
 public:
  OrderedMap() = default;
  OrderedMap(std::initializer_list<std::pair<K, V>> items) {
    for (const auto& [key, value] : items) Add(key, value);
  }

  /// The value, or null.
  V* Find(const K& key) {
    auto* entry = this->Lookup(key);
    return entry ? &entry->item.second : nullptr;
  }
  const V* Find(const K& key) const { return const_cast<OrderedMap*>(this)->Find(key); }
  V GetOr(const K& key, V fallback = V()) const {
    const V* value = Find(key);
    return value ? *value : fallback;
  }

  /// Throws KeyError for a missing key.
  V& At(const K& key) { return this->Existing(this->Lookup(key)).item.second; }
  const V& At(const K& key) const { return this->Existing(this->Lookup(key)).item.second; }

  /// Adds a default value when the key is missing.
  V& operator[](const K& key) {
    V* value = Find(key);
    return value ? *value : this->Insert(nullptr, key, V())->item.second;
  }

  /// Throws KeyError for a key that is there.
  V& Add(const K& key, V value) { return AddBefore(nullptr, key, std::move(value)); }
  bool TryAdd(const K& key, V value) { return !this->Contains(key) && this->Insert(nullptr, key, std::move(value)); }
  /// A key that is there keeps its place.
  V& Set(const K& key, V value) {
    V* existing = Find(key);
    return existing ? *existing = std::move(value) : this->Insert(nullptr, key, std::move(value))->item.second;
  }

  /// The key that follows `key`, or null after the last. With AddBefore, it lets a removal be undone in place.
  const K* KeyAfter(const K& key) const {
    auto* next = this->Existing(this->Lookup(key)).next;
    return next ? &this->Existing(next).item.first : nullptr;
  }
  V& AddBefore(const K* successor, const K& key, V value) {
    if (this->Contains(key)) ThrowDuplicateKey();
    auto* before = successor ? &this->Existing(this->Lookup(*successor)) : nullptr;
    return this->Insert(before, key, std::move(value))->item.second;
  }

  std::vector<V> Values() const {
    std::vector<V> values;
    values.reserve(this->Size());
    for (const auto& [key, value] : *this) values.push_back(value);
    return values;
  }
};

template <class K>
class OrderedSet : public detail::OrderedTable<K, const K> {
 public:
  OrderedSet() = default;
  OrderedSet(std::initializer_list<K> keys) {
    for (const K& key : keys) Add(key);
  }

  /// False when the key was there already.
  bool Add(const K& key) { return !this->Contains(key) && this->Insert(nullptr, key); }
};

}  // namespace base
