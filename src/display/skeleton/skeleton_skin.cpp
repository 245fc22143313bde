/*
 * Looks attachments up by slot and name in nested maps. Merge and Subtract make their changes
 * through Set, which throws for a shared skin before it touches the maps.
 */
#include "display/skeleton/skeleton_skin.h"

namespace display {

Ptr<SkeletonAttachment> SkeletonSkin::Find(int slot, std::string_view name) const {
  const auto entries = m_Slots.find(slot);
  if (entries == m_Slots.end()) return nullptr;
  const auto entry = entries->second.find(name);
  return entry == entries->second.end() ? nullptr : entry->second.Get();
}

void SkeletonSkin::Set(int slot, std::string_view name, Ref<SkeletonAttachment> attachment) {
  if (m_Shared) throw Error(Format("The skin \"{0}\" is shared by all skeletons of its data: change a copy", m_Name));
  // Removing stores a null here and erases nothing. Find gives that null back like a missing
  // entry, and Merge and Subtract skip it.
  m_Slots[slot][std::string(name)] = std::move(attachment);
}

void SkeletonSkin::Merge(const SkeletonSkin& other) {
  for (const auto& [slot, entries] : other.m_Slots) {
    for (const auto& [name, attachment] : entries) {
      if (attachment) Set(slot, name, attachment);
    }
  }
}

void SkeletonSkin::Subtract(const SkeletonSkin& other) {
  for (const auto& [slot, entries] : other.m_Slots) {
    for (const auto& [name, attachment] : entries) {
      if (attachment) Set(slot, name, nullptr);
    }
  }
}

}  // namespace display
