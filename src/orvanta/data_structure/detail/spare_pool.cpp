/*
 * Stacks unused objects under a spin lock, the last kept being the first taken; a full pool leaves
 * the object with the caller.
 */
#include "orvanta/data_structure/detail/spare_pool.h"

namespace orvanta {

Object* SparePool::Take() {
  std::lock_guard lock(m_Lock);
  if (m_Spares.empty()) return nullptr;
  Object* spare = m_Spares.back();
  m_Spares.pop_back();
  return spare;
}

bool SparePool::Keep(Object* spare) {
  std::lock_guard lock(m_Lock);
  if (m_Spares.size() >= m_Capacity) return false;
  m_Spares.push_back(spare);
  return true;
}

}  // namespace orvanta
