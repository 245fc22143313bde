// Caches that keep a stack of spare values under each of a limited number of keys, and give up the cheapest key for a
// dearer one. Each is for one thread.
#pragma once

#include <map>

#include "orvanta/common.h"

namespace orvanta {

/// What the two pools share: the stacks, in the order of their prices and then of their keys.
template <class TKey, class TValue>
class CachePool {
 public:
  /// The top is at the back.
  using Stack = std::vector<TValue>;

  /// Receives each evicted key with its values, top first, and its price; it owns the values from then on.
  Callback<void(const TKey&, const std::vector<TValue>&, uint64_t)> CacheEvict;

  /// Takes the value that was put last. The key stays, even when that was its only one.
  std::optional<TValue> TryGetValue(const TKey& key) {
    const uint64_t* price = m_Prices.Find(key);
    Stack* stack = price ? &m_Pool.at({*price, key}) : nullptr;
    if (!stack || stack->empty()) return std::nullopt;
    TValue top = std::move(stack->back());
    stack->pop_back();
    return top;
  }

 protected:
  enum class Outcome { Stored, StackFull, Outbid };

  CachePool(int32_t capacity, int32_t replicaLimit) : m_PoolCapacity(capacity), m_ReplicaLimit(replicaLimit) {}

  int32_t KeyCount() const { return static_cast<int32_t>(m_Pool.size()); }

  /// A key that is held takes the new price even if its stack is full. With `newKeyKeepsValue` a key that gets in
  /// keeps its first value whatever the replica limit.
  Outcome Put(const TKey& key, TValue value, uint64_t price, bool newKeyKeepsValue) {
    const uint64_t* oldPrice = m_Prices.Find(key);
    const bool displaces = !oldPrice && KeyCount() >= m_PoolCapacity;
    if (displaces && (m_Pool.empty() || m_Pool.begin()->first.price >= price)) return Outcome::Outbid;

    Stack stack = oldPrice ? std::move(m_Pool.extract({*oldPrice, key}).mapped()) : Stack();
    const bool hasRoom = std::ssize(stack) < m_ReplicaLimit || (!oldPrice && newKeyKeepsValue);
    if (hasRoom) stack.push_back(std::move(value));
    m_Pool.emplace(PricedKey{price, key}, std::move(stack));
    m_Prices.Set(key, price);
    if (displaces) EvictCheapest();
    return hasRoom ? Outcome::Stored : Outcome::StackFull;
  }

  void EvictCheapest() {
    const auto entry = m_Pool.extract(m_Pool.begin());
    m_Prices.Remove(entry.key().key);
    std::ranges::reverse(entry.mapped());
    CacheEvict(entry.key().key, entry.mapped(), entry.key().price);
  }

  void ClearStacks() {
    m_Pool.clear();
    m_Prices.Clear();
  }

  struct PricedKey {
    uint64_t price;
    TKey key;

    auto operator<=>(const PricedKey&) const = default;
  };

  int32_t m_PoolCapacity;
  int32_t m_ReplicaLimit;
  std::map<PricedKey, Stack> m_Pool;
  /// The price under which each key of m_Pool is filed.
  OrderedMap<TKey, uint64_t> m_Prices;
};

/// Every put names the key's present price.
template <class TKey, class TValue>
class PricedCachePool : public CachePool<TKey, TValue> {
  using Base = CachePool<TKey, TValue>;

 public:
  PricedCachePool(int32_t capacity, int32_t replicaLimit) : Base(capacity, replicaLimit) {}

  /// In keys.
  int32_t Count() const { return this->KeyCount(); }
  int32_t Capacity() const { return this->m_PoolCapacity; }
  /// Evicts what no longer fits, the cheapest first. Throws below 1.
  void UpdateCapacity(int32_t capacity) {
    if (capacity < 1) throw Error("Capacity should be positive!");
    this->m_PoolCapacity = capacity;
    while (Count() > capacity) this->EvictCheapest();
  }

  /// Whether the value was stored. A new key gets into a full pool only if it is dearer than the cheapest.
  bool TryPutValue(const TKey& key, TValue value, uint64_t newPrice) {
    return this->Put(key, std::move(value), newPrice, true) == Base::Outcome::Stored;
  }
  /// Without calling CacheEvict.
  void Clear() { this->ClearStacks(); }

  /// From the cheapest to the dearest: `for (const auto& [entry, stack] : pool)`, with `entry.key` and `entry.price`.
  auto begin() const { return this->m_Pool.begin(); }
  auto end() const { return this->m_Pool.end(); }
};

/// A key's price is the sum of the costs of all its puts, refused and evicted ones included; so a key that keeps coming
/// gets in in the end.
template <class TKey, class TValue>
class AccCostCachePool : public CachePool<TKey, TValue> {
  using Base = CachePool<TKey, TValue>;

 public:
  AccCostCachePool(int32_t capacity, int32_t replicaLimit) : Base(capacity, replicaLimit) {}

  /// In keys.
  int32_t ValueCount() const { return this->KeyCount(); }

  /// Whether the key is held now. The value is dropped if the key's stack is full.
  bool TryPutValue(const TKey& key, TValue value, uint64_t cost) {
    return this->Put(key, std::move(value), m_AccCosts[key] += cost, false) != Base::Outcome::Outbid;
  }
  /// Forgets the costs too, without calling CacheEvict.
  void Clear() {
    this->ClearStacks();
    m_AccCosts.Clear();
  }

 private:
  OrderedMap<TKey, uint64_t> m_AccCosts;
};

}  // namespace orvanta
