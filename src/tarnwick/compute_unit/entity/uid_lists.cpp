// Units that put a list of entity uids into memory, for those that act on several entities.
#include "tarnwick/compute_unit/base/package_unit.h"

namespace tarnwick {
namespace {

using UidList = std::vector<Uid>;

/// Its output is UID_LIST.
class UidLister : public ComputeUnit {
 public:
  using Source = UidList (*)(const ComputeUnitParam&);
  explicit UidLister(Source source) : m_Source(source) {}

 private:
  Status Run(ComputeUnitParam& param) override {
    param.SetMemory(role::UID_LIST, m_Source(param));
    return Success;
  }

  const Source m_Source;
};

// FlowExecutor takes an empty list as the sign to run a creating flow, so this source, or another
// that comes back empty, makes it create an entity instead of doing nothing.
UidList NoUids(const ComputeUnitParam&) { return {}; }
UidList OwnUid(const ComputeUnitParam& param) { return {param.entity->Uid()}; }
UidList ChildUids(const ComputeUnitParam& param) { return ToPlain(param.entity->Children()); }
UidList AllUids(const ComputeUnitParam&) { return TarnwickManager::Instance()->GetEntities()->Keys(); }

UidList ParentUid(const ComputeUnitParam& param) {
  const Uid parent = param.entity->Parent();
  // A parent that the manager does not know gives an empty list, not a list with a dead uid.
  return TarnwickManager::Instance()->GetEntity(parent) ? UidList{parent} : UidList();
}

UidList UidsOfKind(const ComputeUnitParam& param) {
  // The kind comes from memory, not from the running entity.
  const auto kind = param.GetMemory<Tid>(role::ENTITY_TID);
  UidList uids;
  for (const Ref<Entity>& entity : TarnwickManager::Instance()->EntitiesOfKind(kind)) uids.push_back(entity->Uid());
  return uids;
}

// Unlike ParentUid, this does not ask whether the entity exists. The flow units pass over a uid
// for which they find no fitting entity.
UidList GivenUid(const ComputeUnitParam& param) { return {param.GetMemory<Uid>(role::ENTITY_UID)}; }

/// "CUEntityUidListForSelf" is ENTITY_UID_LIST_FOR_SELF.
ON_LOAD(UidListers) {
  // Only the first entry names std::pair. The others are converted to its type, so each source
  // must have the signature of NoUids.
  for (const auto& [source, sourceName] : {std::pair(&NoUids, "Empty"),
                                           {&OwnUid, "Self"},
                                           {&ParentUid, "Parent"},
                                           {&ChildUids, "Children"},
                                           {&AllUids, "All"},
                                           {&UidsOfKind, "Entity"},
                                           {&GivenUid, "MemoryUid"}}) {
    DeclareNamed<UidLister>(ComputeUnitCode::Numbers(), Format("CUEntityUidListFor{0}", sourceName), source);
  }
}

}  // namespace
}  // namespace tarnwick
