/*
 * Keeps closed forms for reuse in two levels, both holding weak references to objects parked under
 * one cache root. Recycle puts a form on its name's stack in the recency level. When that level
 * has too many names, the oldest moves to the priced pool, at a price taken from the opening
 * counts, and what the pool refuses is destroyed. Take asks the recency level first.
 */
#include "forms/form/form_cache.h"

#include "forms/engine_extension/transform_extension.h"
#include "forms/form/form_manager.h"

namespace forms {
namespace {

void DestroyForm(Ptr<Form> form) {
  if (form) Destroy(form->Owner());
}

}  // namespace

FormStatistics::FormStatistics() { FormManager::FormOpen.Add(this, &FormStatistics::OnFormOpen); }

// PrimaryCapacity() reads m_Capacity and m_PrimaryRatio, so both must stay declared before the
// pool. A capacity of 20 at 0.7 gives 14 names to the pool and 6 to the recency level.
FormCache::FormCache(Ref<FormStatistics> stats, Ptr<SceneObject> parent, int32_t capacity, float primaryRatio)
    : m_Capacity(capacity),
      m_PrimaryRatio(primaryRatio),
      m_Statsistics(std::move(stats)),
      m_CacheRoot(SceneObject::Create("FormCache", parent)),
      m_PrimaryPool(PrimaryCapacity(), REPLICA_LIMIT),
      m_SecondaryCapacity(capacity - PrimaryCapacity()) {
  // As large as the root, so that a form's rectangles need not change on its way in and out.
  m_CacheRoot->AddComponent<RectTransform>()->Stretch();
  m_PrimaryPool.CacheEvict = &OnPrimaryEvict;
}

FormCache::~FormCache() {
  if (m_CacheRoot) Destroy(m_CacheRoot);
}

void FormCache::SetCapacity(int32_t capacity) {
  // Stored first, because PrimaryCapacity() computes from it.
  m_Capacity = capacity;
  m_PrimaryPool.UpdateCapacity(PrimaryCapacity());
  m_SecondaryCapacity = capacity - PrimaryCapacity();
  TrimSecondary();
}

Ptr<Form> FormCache::Take(const std::string& name) {
  if (!m_SecondaryCache.Contains(name)) return m_PrimaryPool.TryGetValue(name).value_or(nullptr);
  Stack& forms = Use(name);
  if (forms.empty()) return nullptr;
  const Ptr<Form> form = forms.back();
  // The name stays in the level even when its stack is now empty, and still counts towards the
  // capacity.
  forms.pop_back();
  return form;
}

void FormCache::Recycle(const std::string& name, Ptr<Form> form) {
  Stack& forms = Use(name);
  if (std::ssize(forms) >= REPLICA_LIMIT) return DestroyForm(form);
  forms.emplace_back(form);
  TrimSecondary();

  // Held apart from the form, since deactivating runs component code that may destroy the object.
  const Ptr<SceneObject> object = form->Owner();
  object->SetActive(false);
  // Its components may have opened it again as they were disabled.
  if (object && !object->ActiveSelf()) object->SetParent(m_CacheRoot, Keep::LocalPose);
}

void FormCache::Clear() {
  m_PrimaryPool.Clear();
  m_SecondaryCache.Clear();
  if (m_CacheRoot) TransformExtension::DestroyChildren(m_CacheRoot, 0);
}

FormCache::Stack& FormCache::Use(const std::string& name) {
  // Removing the name and adding it again moves it to the end, away from the end that
  // TrimSecondary evicts from.
  Stack forms = m_SecondaryCache.GetOr(name);
  m_SecondaryCache.Remove(name);
  return m_SecondaryCache.Add(name, std::move(forms));
}

void FormCache::TrimSecondary() {
  while (std::cmp_greater(m_SecondaryCache.Size(), m_SecondaryCapacity)) {
    const auto [name, forms] = m_SecondaryCache.First();
    m_SecondaryCache.Remove(name);
    OnSecondaryEvict(name, forms);
  }
}

void FormCache::OnSecondaryEvict(const std::string& key, const Stack& forms) {
  const uint64_t price = m_Statsistics->GetTotalProfit(key);
  // From the newest form back, so that the newest are offered to the pool first.
  for (auto form = forms.rbegin(); form != forms.rend(); ++form) {
    if (!m_PrimaryPool.TryPutValue(key, *form, price)) DestroyForm(*form);
  }
}

void FormCache::OnPrimaryEvict(const std::string& key, const Stack& forms, uint64_t price) {
  for (const Weak<Form>& form : forms) DestroyForm(form);
}

}  // namespace forms
