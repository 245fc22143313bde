#include "project/ui/resource_icon.h"

#include "base/system/fresh_start.h"

namespace project {

ON_FRESH_START(ResourceIconChain) { ResourceIcon::Reset(); }

void ResourceIcon::Reset() {
  s_Instance = nullptr;
  s_CreatorList.clear();
}

void ResourceIcon::OnCreated() {
  if (s_Instance) return;
  s_Instance = this;
  s_CreatorList.clear();
  for (const Ptr<ResourceIconCreator>& creator : Owner()->FindComponents<ResourceIconCreator>())
    s_CreatorList.emplace_back(creator);
  // TODO(ui): the default creator, the tool ball's, and the icon controllers that load the picture and its stars.
}

namespace {

template <class Request>
Ptr<SceneObject> Ask(const std::vector<Weak<ResourceIconCreator>>& creators, const Request& request,
                     const ResourceIconCreator::LoadDone& onLoadDone) {
  // A creator may add or remove others while it builds.
  const std::vector<Weak<ResourceIconCreator>> snapshot = creators;
  for (const Weak<ResourceIconCreator>& creator : snapshot) {
    if (!creator) continue;
    Ptr<SceneObject> icon;
    if (creator->CreateIconObject(request, onLoadDone, icon)) return icon;
  }
  return nullptr;
}

}  // namespace

Ptr<SceneObject> ResourceIcon::CreateIconObject(Ptr<Resource> resource, ResourceIconCreator::LoadDone onLoadDone) {
  return Ask(s_CreatorList, resource, onLoadDone);
}

Ptr<SceneObject> ResourceIcon::CreateIconObject(Tid resourceTid, ResourceIconCreator::LoadDone onLoadDone) {
  return Ask(s_CreatorList, resourceTid, onLoadDone);
}

DESCRIBE(ResourceIconCreator, "Project.Runtime").Field(FIELD(sceneIconTemplateGuid));
DESCRIBE(ResourceIcon, "Project.Runtime");

}  // namespace project
