#include "tarnwick/data_rendering/base/data_provider_of.h"

namespace tarnwick {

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

}  // namespace tarnwick
