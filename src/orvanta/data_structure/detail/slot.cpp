#include "orvanta/data_structure/detail/slot.h"

namespace orvanta {

constinit std::mutex Slot::s_LinkLock;

void Slot::Hold(Object* holder, Ref<Object> element, const Reference* key) {
  if (!element) holder = nullptr;
  if (!holder && !m_Holder) {
    m_Element = std::move(element);
    return;
  }
  // The former element leaves through the parameter, after the lock: its destructor may have slots to unlink.
  std::lock_guard lock(s_LinkLock);
  if (m_Holder) Unlink();
  std::swap(m_Element, element);
  m_Holder = holder;
  m_Key = key;
  if (m_Holder) Link();
}

void Slot::Link() {
  m_Previous = nullptr;
  m_Next = m_Element->m_Slots.load(std::memory_order_relaxed);
  if (m_Next) m_Next->m_Previous = this;
  m_Element->m_Slots.store(this, std::memory_order_release);
}

void Slot::Unlink() {
  if (m_Next) m_Next->m_Previous = m_Previous;
  if (m_Previous) {
    m_Previous->m_Next = m_Next;
  } else {
    m_Element->m_Slots.store(m_Next, std::memory_order_release);
  }
}

}  // namespace orvanta
