#pragma once

#include "forms/common.h"
#include "forms/form/form.h"
#include "orvanta/pool/cache_pools.h"

namespace forms {

/// Counts the openings of each form, for as long as it lives.
class FormStatistics : public RefCounted {
 public:
  FormStatistics();

  /// What keeping forms of that name is worth: its openings, and at least 1.
  uint64_t GetTotalProfit(const std::string& name) const { return m_OpenTimesMap.GetOr(name, 1); }

 private:
  void OnFormOpen(Ptr<Form> form) { ++m_OpenTimesMap[form->Name()]; }

  OrderedMap<std::string, uint32_t> m_OpenTimesMap;
};

/// Closed forms, inactive, waiting to be opened again. They go to a level of the most recently used names first; those
/// that fall out of it move to a level that keeps the names opened most often. What fits in neither is destroyed.
class FormCache {
 public:
  /// Forms to a name, in each level.
  static constexpr int32_t REPLICA_LIMIT = 5;

  /// `capacity` is in names; the level of the often opened ones gets `primaryRatio` of it.
  FormCache(Ref<FormStatistics> stats, Ptr<SceneObject> parent, int32_t capacity, float primaryRatio);
  FormCache(const FormCache&) = delete;
  /// Destroys the forms.
  ~FormCache();

  /// In names, of which some may have no form left.
  int32_t Count() const { return m_PrimaryPool.Count() + static_cast<int32_t>(m_SecondaryCache.Size()); }
  int32_t Capacity() const { return m_Capacity; }
  /// Throws if that leaves no room for the often opened.
  void SetCapacity(int32_t capacity);

  /// The form of that name that was cached last, or none.
  Ptr<Form> Take(const std::string& name);
  void Recycle(const std::string& name, Ptr<Form> form);
  /// Destroys the forms.
  void Clear();

 private:
  using Stack = std::vector<Weak<Form>>;

  int32_t PrimaryCapacity() const { return ToInt32(static_cast<float>(m_Capacity) * m_PrimaryRatio); }
  /// The name's stack in the recency level, made the most recent.
  Stack& Use(const std::string& name);
  void TrimSecondary();
  void OnSecondaryEvict(const std::string& key, const Stack& forms);
  static void OnPrimaryEvict(const std::string& key, const Stack& forms, uint64_t price);

  int32_t m_Capacity;
  float m_PrimaryRatio;
  Ref<FormStatistics> m_Statsistics;
  Weak<SceneObject> m_CacheRoot;
  PricedCachePool<std::string, Weak<Form>> m_PrimaryPool;
  /// The least recently used name is the first.
  OrderedMap<std::string, Stack> m_SecondaryCache;
  int32_t m_SecondaryCapacity;
};

}  // namespace forms
