#include "binding/base/data_provider_of.h"

namespace binding {

void ShareElements(ICollectionList& list, const std::vector<Ref<Object>>& elements) {
  // A list can only append, so what may stay is the longest start of `elements` that it holds in that order.
  std::vector<int> surplus;
  size_t kept = 0;
  for (int index = 0; const Ref<Object>& present : list) {
    kept < elements.size() && Same(present, elements[kept]) ? void(++kept) : surplus.push_back(index);
    ++index;
  }
  std::for_each(surplus.rbegin(), surplus.rend(), [&](int index) { list.DelItem(index); });
  for (; kept < elements.size(); ++kept) list.AddItem(elements[kept]);
}

void ReadTracker::Track(DataRendering& component, Ptr<Object> obj) {
  // What the component watches of its own accord is not ours to end.
  if (!obj || (!m_Renewed.Contains(obj) && DataRendering::GetEventDetail(&component, obj).onValueChange)) return;
  m_Renewed.Set(obj, true);
  component.RegisterChangeEvent(obj);
}

void ReadTracker::EndRound(DataRendering& component) {
  m_Renewed.RemoveIf([&](const auto& entry) {
    if (!entry.second) component.UnRegisterChangeEvent(entry.first);
    return !entry.second;
  });
  for (auto& [obj, renewed] : m_Renewed) renewed = false;
}

}  // namespace binding
