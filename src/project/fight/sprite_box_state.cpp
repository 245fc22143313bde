// Tells animator states about the sprite boxes below them.
#include "engine/scene/scene_object.h"
#include "project/animator/state_behaviours.h"
#include "project/fight/sprite/sprite_fight.h"

namespace project {
namespace {

std::optional<bool> FirstSpriteBoxActive(Ptr<SceneObject> object) {
  static const TypeInfo* const kBox = TypeRegistry::Find("Project.Fight.Sprite.SpriteBox");
  if (!kBox || !object) return std::nullopt;
  for (const Ptr<SpriteFight>& sprite : object->FindAllInChildren<SpriteFight>(Inactive::Include))
    if (sprite->GetTypeInfo().IsA(*kBox)) return sprite->Active();
  return std::nullopt;
}

// The hook is declared before this in the same file, so it is initialised first.
[[maybe_unused]] const bool kSpriteBoxActiveInstalled = (SpriteBoxActive = &FirstSpriteBoxActive, true);

}  // namespace
}  // namespace project
