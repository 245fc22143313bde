#include "toolkit/scene/reference.h"

#include "toolkit/drawer/attributes.h"

namespace toolkit::scene {

DESCRIBE(Reference, "Core.Scene")
    .Field(FIELD(guid), AssetGuidAttribute())
    .Field(FIELD(uid), UidInSceneAttribute{&TypeOf<Reference>});
DESCRIBE(Reference::Ref, "Core.Scene.Reference").Field(FIELD(guid)).Field(FIELD(uid));

Ptr<Reference> Reference::GetReference(const Ref& ref) {
  const auto found = s_ReferenceMap.find(ref);
  return found == s_ReferenceMap.end() ? nullptr : found->second;
}

void Reference::OnFirstFrame() {
  const auto [entry, added] = s_ReferenceMap.try_emplace({guid, uid}, this);
  if (!added) throw KeyError(Format("{0}: reference {1} of {2} belongs to {3}", this, uid, guid, entry->second));
}

void Reference::OnDestroyed() {
  if (Same(GetReference({guid, uid}), this)) s_ReferenceMap.erase({guid, uid});
}

}  // namespace toolkit::scene
