/*
 * Builds stacks of items and reports a copy between two records whose ids differ.
 */
#include "orvanta/resource/resource.h"

namespace orvanta {

DESCRIBE(Resource, "Orvanta.Resource");

// Matches the extern template declarations in the header, so the code of these templates is
// generated here once.
template class Collection<int32_t, Resource, ICollectionList>;
template class List<Resource>;
ON_LOAD(ListOfResource) { TypeOf<List<Resource>>(); }

Ref<Resource> Resource::New(int64_t uid, int64_t tid, int64_t count, Ptr<const Dictionary<int64_t, Object>> extraMap) {
  Ref<Resource> resource = New();
  resource->Set(&ResourceData::Uid, uid);
  resource->Set(&ResourceData::Tid, tid);
  resource->SetCount(count);
  // Fills the stack's own map instead of adopting the caller's, so later changes to one map's
  // entries leave the other alone.
  if (extraMap) resource->ExtraMap()->SetValue(extraMap);
  return resource;
}

void Resource::OnKeyMismatch(const ResourceData& own, const ResourceData& source) {
  Log::Error("两个Resource的Uid[{0}, {1}]、Tid[{2}, {3}]不同却进行复制操作", own.Uid, source.Uid, own.Tid, source.Tid);
}

}  // namespace orvanta
