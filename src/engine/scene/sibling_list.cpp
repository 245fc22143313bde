/*
 * Each object remembers its slot in m_Slot, so it is found and removed without a search. Remove
 * only empties slots and trims both ends. Items closes the gaps inside through Renumber, and so do
 * IndexOf, Snapshot and Move, which go through it.
 */
#include "engine/scene/sibling_list.h"

#include "engine/scene/scene_object.h"

namespace engine {

std::span<const Ref<SceneObject>> SiblingList::Items() const {
  if (m_Slots.size() - m_First != m_Size) Renumber();
  return std::span(m_Slots).subspan(m_First);
}

std::vector<Ptr<SceneObject>> SiblingList::Snapshot() const {
  const auto items = Items();
  return {items.begin(), items.end()};
}

size_t SiblingList::IndexOf(const SceneObject& object) const {
  // Called for its effect: closing gaps rewrites m_Slot, which is read next.
  Items();
  return object.m_Slot - m_First;
}

void SiblingList::Append(Ref<SceneObject> object) {
  // Without this, a list that is changed but not read would keep its gaps.
  if (m_Slots.size() > 2 * m_Size) Renumber();
  object->m_Slot = m_Slots.size();
  m_Slots.push_back(std::move(object));
  ++m_Size;
}

void SiblingList::Remove(const SceneObject& object) {
  m_Slots[object.m_Slot].Reset();
  --m_Size;
  while (m_First < m_Slots.size() && !m_Slots[m_First].Get()) ++m_First;
  while (m_First < m_Slots.size() && !m_Slots.back().Get()) m_Slots.pop_back();
}

void SiblingList::Move(const SceneObject& object, size_t index) {
  const size_t from = IndexOf(object);
  const auto first = m_Slots.begin() + m_First;
  const size_t low = std::min(from, index), high = std::max(from, index);
  // Of A B C D, moving 1 to 3 gives A C D B, and moving 3 to 1 gives A D B C. Only slots low to
  // high change, so only they are numbered again.
  std::rotate(first + low, from < index ? first + low + 1 : first + high, first + high + 1);
  for (size_t slot = m_First + low; slot <= m_First + high; ++slot) m_Slots[slot]->m_Slot = slot;
}

void SiblingList::Renumber() const {
  std::erase_if(m_Slots, [](const Ref<SceneObject>& slot) { return !slot.Get(); });
  m_First = 0;
  for (size_t slot = 0; slot < m_Slots.size(); ++slot) m_Slots[slot]->m_Slot = slot;
}

}  // namespace engine
