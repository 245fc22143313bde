#include "binding/base/tid_list.h"

namespace binding {

void WriteTids(ICollectionList& list, std::span<const int64_t> tids, Surplus surplus) {
  for (size_t i = 0; i < tids.size(); ++i) {
    const int index = static_cast<int>(i);
    if (index < list.Count()) {
      Cast<Int64>(list.GetItem(index))->SetValue(tids[i]);
    } else {
      list.AddItem(Int64::New(tids[i]));
    }
  }
  while (list.Count() > static_cast<int>(tids.size())) {
    const Ref<Object> deleted = list.DelItem(static_cast<int>(tids.size()));
    if (surplus == Surplus::Recycled) DataProvider::Recycle(deleted);
  }
}

}  // namespace binding
