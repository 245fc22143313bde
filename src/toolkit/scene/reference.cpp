#include "toolkit/scene/reference.h"

#include "toolkit/drawer/attributes.h"

namespace toolkit::scene {

DESCRIBE(Reference, "Core.Scene")
    .Field(FIELD(guid), AssetGuidAttribute())
    .Field(FIELD(uid), UidInSceneAttribute{&TypeOf<Reference>});
DESCRIBE(Reference::Ref, "Core.Scene.Reference").Field(FIELD(guid)).Field(FIELD(uid));

Ptr<Reference> Reference::GetReference(const Ref& ref) {
  const auto found = m_ReferenceMap.find(ref);
  return found == m_ReferenceMap.end() ? nullptr : found->second;
}

void Reference::OnFirstFrame() {
  const auto [entry, added] = m_ReferenceMap.try_emplace({guid, uid}, this);
  if (!added) throw KeyError(Format("{0}: reference {1} of {2} belongs to {3}", this, uid, guid, entry->second));
}

void Reference::OnDestroyed() {
  // Only its own key: a refused duplicate going away must not take the address from the object that holds it.
  if (Same(GetReference({guid, uid}), this)) m_ReferenceMap.erase({guid, uid});
}

}  // namespace toolkit::scene
