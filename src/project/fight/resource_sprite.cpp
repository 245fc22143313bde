#include "project/fight/resource_sprite.h"

namespace project {

std::optional<Tid> ResourceTidOfSprite(Ptr<RefCounted> sprite) {
  // TODO(fight): read SpriteResource::resourceTid directly once the resource sprite is in the sprite folder.
  const TypeInfo* type = TypeRegistry::Find("Project.Fight.Sprite.SpriteResource");
  const Ptr<Reflected> object = As<Reflected>(sprite);
  if (!type || !object || !type->IsInstance(object.Get())) return std::nullopt;
  const FieldInfo* field = type->FindField("resourceTid");
  if (!field) return std::nullopt;
  return field->Type().GetInteger(field->In(*object));
}

}  // namespace project
