// Units that put a list of entity uids into memory, for those that act on several entities.
#include "tarnwick/compute_unit/base/package_unit.h"

namespace tarnwick {
namespace {

using UidList = std::vector<Uid>;

class UidLister : public ComputeUnit {
 public:
  using Source = UidList (*)(const ComputeUnitParam&);
  UidLister(int64_t output, Source source) : m_Output(output), m_Source(source) {}

 private:
  Status Run(ComputeUnitParam& param) override {
    param.SetMemory(m_Output, m_Source(param));
    return Success;
  }

  const int64_t m_Output;
  const Source m_Source;
};

UidList NoUids(const ComputeUnitParam&) { return {}; }
UidList OwnUid(const ComputeUnitParam& param) { return {param.entity->Uid()}; }
UidList ChildUids(const ComputeUnitParam& param) { return ToPlain(param.entity->Children()); }
UidList AllUids(const ComputeUnitParam&) { return TarnwickManager::Instance()->GetEntities()->Keys(); }

UidList ParentUid(const ComputeUnitParam& param) {
  const Uid parent = param.entity->Parent();
  return TarnwickManager::Instance()->GetEntity(parent) ? UidList{parent} : UidList();
}

UidList UidsOfKind(const ComputeUnitParam& param) {
  const auto kind = param.GetMemory<Tid>(InputMemoryCode::ENTITY_UID_LIST_FOR_ENTITY_ENTITY_TID);
  UidList uids;
  for (const Ref<Entity>& entity : TarnwickManager::Instance()->EntitiesOfKind(kind)) uids.push_back(entity->Uid());
  return uids;
}

UidList GivenUid(const ComputeUnitParam& param) {
  return {param.GetMemory<Uid>(InputMemoryCode::ENTITY_UID_LIST_FOR_MEMORY_UID_ENTITY_UID)};
}

#define UID_LISTER(Name, NAME, source) \
  DeclareUnit<UidLister>(#Name, ComputeUnitCode::NAME, OutputMemoryCode::NAME##_UID_LIST, source)

ON_LOAD(UidListers) {
  UID_LISTER(CUEntityUidListForEmpty, ENTITY_UID_LIST_FOR_EMPTY, &NoUids);
  UID_LISTER(CUEntityUidListForSelf, ENTITY_UID_LIST_FOR_SELF, &OwnUid);
  UID_LISTER(CUEntityUidListForParent, ENTITY_UID_LIST_FOR_PARENT, &ParentUid);
  UID_LISTER(CUEntityUidListForChildren, ENTITY_UID_LIST_FOR_CHILDREN, &ChildUids);
  UID_LISTER(CUEntityUidListForAll, ENTITY_UID_LIST_FOR_ALL, &AllUids);
  UID_LISTER(CUEntityUidListForEntity, ENTITY_UID_LIST_FOR_ENTITY, &UidsOfKind);
  UID_LISTER(CUEntityUidListForMemoryUid, ENTITY_UID_LIST_FOR_MEMORY_UID, &GivenUid);
}
#undef UID_LISTER

}  // namespace
}  // namespace tarnwick
