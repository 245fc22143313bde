/*
 * Small lookups that find a resource sprite or a marker component from a scene object, with a null
 * object giving null, false or no action. Resource sprites are searched for among the children,
 * inactive ones included, while markers are asked of the object itself.
 */
#include "project/fight/sprite_kinds/sprite_parts.h"

#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "project/fight/sprite_components/sprite_markers.h"
#include "project/fight/sprite_kinds/sprite_resource.h"

namespace project {

// No value means that the sprite is not a resource, which keeps it apart from a resource whose tid
// is 0.
std::optional<Tid> ResourceTidOfSprite(Ptr<RefCounted> sprite) {
  const Ptr<SpriteResource> resource = As<SpriteResource>(sprite);
  return resource ? std::optional(resource->resourceTid) : std::nullopt;
}

Ptr<Component> ResourceSpriteUnder(Ptr<SceneObject> object) {
  return object ? object->FindInChildren<SpriteResource>(Inactive::Include) : nullptr;
}

void SetResourceOfFly(Ptr<SceneObject> fly, Tid resourceTid) {
  if (const Ptr<SpriteResource> sprite = fly ? fly->FindInChildren<SpriteResource>(Inactive::Include) : nullptr)
    sprite->SetResource(resourceTid);
}

// Null covers both a missing marker and a marker without a point.
Ptr<Transform> FlyTextPointOf(Ptr<SceneObject> object) {
  const Ptr<SpriteFightFlyTextPoint> marker = object ? object->FindComponent<SpriteFightFlyTextPoint>() : nullptr;
  return marker ? marker->flyTextPoint.Get() : nullptr;
}

Ptr<Transform> TalkPointOf(Ptr<SceneObject> object) {
  const Ptr<SpriteTalkPoint> marker = object ? object->FindComponent<SpriteTalkPoint>() : nullptr;
  return marker ? marker->talkPoint.Get() : nullptr;
}

bool HasUnarmedOutput(Ptr<SceneObject> object) { return object && object->FindComponent<SpriteUnarmedOutput>(); }

}  // namespace project
