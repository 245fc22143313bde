/*
 * Opens boxes into counts by tid, through handlers registered by resource type. Open finds the
 * handler and RunInto runs it; the handler's Run reports each content to AddResource, which counts
 * it or opens it in turn. The map being filled travels between them in a thread-local pointer, so
 * AddResource works only inside RunInto.
 */
#include "orvanta/resource/resource_box.h"

#include "orvanta/resource/resource_manager.h"

namespace orvanta {

DESCRIBE(ResourceBox, "Orvanta.Resource");

namespace {

/// By resource type.
OrderedMap<Tid, Ref<ResourceBox>> s_BoxHandlers;
/// The result of the opening in progress. The main thread opens boxes too, to show what a package holds.
thread_local CountMap* s_ResourceTidCountMap = nullptr;

}  // namespace

void ResourceBox::InitializeHandler() {
  s_BoxHandlers.Clear();
  for (const TypeInfo* type : TypeRegistry::SubclassesOf(TypeOf<ResourceBox>())) {
    if (type->IsAbstract()) continue;
    const Ref<ResourceBox> handler = Cast<ResourceBox>(type->Create());
    s_BoxHandlers.Set(handler->ResourceType(), handler);
  }
}

Ptr<ResourceBox> ResourceBox::HandlerOf(Tid resourceTid) {
  const auto rules = ResourceManager::ExternalAction();
  for (const auto& [resourceType, handler] : s_BoxHandlers) {
    // The first type that the rules match decides; without rules no box has a handler.
    if (rules && rules->IsResourceType(resourceTid, resourceType)) return handler;
  }
  return nullptr;
}

bool ResourceBox::Open(Tid resourceTid, const Any& param, CountMap& map) {
  const Ptr<ResourceBox> handler = HandlerOf(resourceTid);
  return handler && handler->RunInto(map, resourceTid, 0, param);
}

bool ResourceBox::RunInto(CountMap& map, Tid resourceTid, int level, const Any& param) {
  // The outermost box has level 0, so level 256 still opens and 257 throws.
  if (level > kMaxLevel) throw Error(Format("Box {0} is nested more than {1} deep", resourceTid, kMaxLevel));
  s_ResourceTidCountMap = &map;
  return Run(resourceTid, level, param);
}

void ResourceBox::AddResource(Tid resourceTid, int64_t count, int level, const Any& param) {
  CountMap& map = *s_ResourceTidCountMap;
  const auto rules = ResourceManager::ExternalAction();
  const Ptr<ResourceBox> handler = rules && rules->IsBox(resourceTid) ? HandlerOf(resourceTid) : nullptr;
  // Plain items end here, and so do boxes that have no handler.
  if (!handler) {
    map[resourceTid] += count;
    return;
  }
  for (int64_t opened = 0; opened < count; ++opened) {
    // Boxes are opened one by one, so each refusal counts alone: of 3 boxes with one refused, two
    // are opened and the box's own tid goes up by 1.
    if (!handler->RunInto(map, resourceTid, level + 1, param)) ++map[resourceTid];
  }
}

}  // namespace orvanta
