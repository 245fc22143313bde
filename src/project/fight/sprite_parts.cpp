/*
 * Reaches sprite components through the type registry, by the names of their types and fields,
 * without including their headers. The two point getters share one helper that finds a marker
 * component on an object and reads a transform from it. A type, field or component that is not
 * found gives an empty result, or no write, instead of an error, so a renamed type or field goes
 * unnoticed here.
 */
#include "project/fight/sprite_parts.h"

#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace project {

// TODO(fight): read SpriteResource, SpriteFightFlyTextPoint and SpriteUnarmedOutput directly once they are in the
// sprite folder.

namespace {

const FieldInfo* FieldOf(const TypeInfo* type, std::string_view name) { return type ? type->FindField(name) : nullptr; }

}  // namespace

std::optional<Tid> ResourceTidOfSprite(Ptr<RefCounted> sprite) {
  const TypeInfo* type = TypeRegistry::Find("Project.Fight.Sprite.SpriteResource");
  const Ptr<Reflected> object = As<Reflected>(sprite);
  const FieldInfo* field = FieldOf(type, "resourceTid");
  // The instance check must come before the read, as the field may only be applied to an object of
  // the type that declares it.
  if (!field || !object || !type->IsInstance(object.Get())) return std::nullopt;
  return field->Type().GetInteger(field->In(*object));
}

// Searches the object and its children, inactive ones too, and returns the first match.
Ptr<Component> ResourceSpriteUnder(Ptr<SceneObject> object) {
  const TypeInfo* type = TypeRegistry::Find("Project.Fight.Sprite.SpriteResource");
  if (!type || !object) return nullptr;
  for (const Ptr<Component>& each : object->FindAllInChildren<Component>(Inactive::Include))
    if (type->IsInstance(each.Get())) return each;
  return nullptr;
}

void SetResourceOfFly(Ptr<SceneObject> fly, Tid resourceTid) {
  const Ptr<Component> sprite = ResourceSpriteUnder(fly);
  // Looks the field up on the sprite's actual type, which may derive from the one searched for.
  const FieldInfo* field = sprite ? FieldOf(&sprite->GetTypeInfo(), "resourceTid") : nullptr;
  // TODO(fight): the resource sprite's SetResource, which also shows the resource.
  if (field) field->Type().SetInteger(field->In(*sprite), resourceTid);
}

/// A transform field of a marker on the object.
Ptr<Transform> PointOf(Ptr<SceneObject> object, std::string_view marker, std::string_view name) {
  // An unregistered marker type gives null here, which FieldOf accepts and the next line tests
  // before searching.
  const TypeInfo* type = TypeRegistry::Find(marker);
  const FieldInfo* field = FieldOf(type, name);
  const Ptr<Component> found = type && object ? object->FindComponent(*type) : nullptr;
  if (!field || !found) return nullptr;
  return As<Transform>(Ptr<RefCounted>(field->Type().GetPointer(field->In(*found))));
}

Ptr<Transform> FlyTextPointOf(Ptr<SceneObject> object) {
  return PointOf(object, "Project.Fight.Sprite.Extension.SpriteFightFlyTextPoint", "flyTextPoint");
}

Ptr<Transform> TalkPointOf(Ptr<SceneObject> object) {
  return PointOf(object, "Project.Fight.Sprite.Extension.SpriteTalkPoint", "talkPoint");
}

bool HasUnarmedOutput(Ptr<SceneObject> object) {
  const TypeInfo* type = TypeRegistry::Find("Project.Fight.Sprite.Extension.SpriteUnarmedOutput");
  return type && object && object->FindComponent(*type);
}

}  // namespace project
